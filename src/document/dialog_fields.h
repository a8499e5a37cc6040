// A numeric field of the document's dialogs: a range edit with a spin of the same range, each
// following the other's accepted values.
#pragma once

#include <QString>

class QSpinBox;
class QWidget;

namespace mirabel {

class CRangeEdit;

struct RangeField {
    CRangeEdit* edit = nullptr;
    QSpinBox* spin = nullptr;
};

RangeField MakeRangeField(QWidget* parent, int id, int minimum, int maximum, int value);
// Shows a value in both without reporting it again.
void SetFieldValue(const RangeField& field, int value);
// The value typed into the edit when it parses and lies in range, else the spin's value.
int FieldValue(const RangeField& field);

}  // namespace mirabel

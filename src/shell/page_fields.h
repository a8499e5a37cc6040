// The numeric fields of the tool option pages: a digits-only edit beside spin arrows of the same
// range. Typing a value and stepping the arrows both report it at once; each shows the other's.
#pragma once

#include <cstdint>
#include <functional>

class QGridLayout;
class QSpinBox;
class QString;
class QWidget;

namespace mirabel {

class CDigitEdit;

struct DigitField {
    CDigitEdit* edit = nullptr;
    QSpinBox* spin = nullptr;
};

// name names the edit ("<name>") and the arrows ("<name>Spin") for finding them.
DigitField MakeDigitField(QWidget* parent, const char* name, int minimum, int maximum, int value,
                          std::function<void(int)> write);

// A field for a setting on row `row` of grid: the label, the edit and the arrows, writing the
// setting as it changes.
DigitField AddSettingRow(QGridLayout* grid, int row, QWidget* parent, const QString& label,
                         const char* name, int minimum, int maximum, std::int32_t& setting);

}  // namespace mirabel

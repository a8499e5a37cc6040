// The numeric fields of the tool option pages: a digits-only edit beside spin arrows of the same
// range. Typing a value and stepping the arrows both report it at once; each shows the other's.
#pragma once

#include <functional>

class QSpinBox;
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

}  // namespace mirabel

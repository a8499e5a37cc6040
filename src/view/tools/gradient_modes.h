// The five gradient modes as the shape page and the banner's fill dialog offer them: a picture
// of each mode's own gradient for its button, and the words of its tip.
#pragma once

#include <QIcon>

namespace mirabel {

// Mode 1..5 drawn black to white over a 20 x 20 square.
QIcon GradientModeIcon(int mode);

// "Left to right", "Top to bottom", ... for modes 1..5 (index mode - 1).
extern const char* const kGradientModeTips[5];

}  // namespace mirabel

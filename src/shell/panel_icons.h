// The panel icon strip: eighteen 16 x 16 icons side by side, shared by every CImageButton of
// the panels (0 new object, 1 duplicate, 2 delete, 3 object commands, 4 eye, 5 padlock,
// 6 properties, 7 to 10 the order commands, 11 to 17 the align and centre commands).
#pragma once

#include <QPixmap>

namespace mirabel {

inline constexpr int kPanelIconCount = 18;

// The cells the objects panel draws.
enum class PanelIcon {
    NewObject = 0,
    Duplicate = 1,
    Delete = 2,
    Commands = 3,
    Eye = 4,
    Padlock = 5,
    Properties = 6,
};

// The strip drawn from the program's own icons; a cell whose icon is missing stays transparent.
QPixmap PanelIconStrip();
// One 16 x 16 cell of the strip, drawn once (the panel's rows paint them on every repaint).
QPixmap PanelIconCell(int index);
// Hands the strip to CImageButton, once.
void InstallPanelIconStrip();

}  // namespace mirabel

// The panel icon strip: 16 x 16 icons side by side, shared by the objects panel's buttons and
// rows and the layout page. Cells: 0 new object, 1 duplicate, 2 delete, 3 object commands,
// 4 eye, 5 padlock, 6 properties, 7 to 10 the ordering commands, 11 to 17 align and centre.
#pragma once

#include <QPixmap>

namespace mirabel {

inline constexpr int kPanelIconCount = 18;

enum class PanelIcon {
    NewObject = 0,
    Duplicate = 1,
    Delete = 2,
    Commands = 3,
    Eye = 4,
    Padlock = 5,
    Properties = 6,
};

// The strip, drawn once; cells without an icon of their own stay transparent.
const QPixmap& PanelIconStrip();
// One 16 x 16 cell of the strip.
QPixmap PanelIconCell(int index);
// Installs the strip for CImageButton.
void InstallPanelIconStrip();

}  // namespace mirabel

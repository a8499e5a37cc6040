// The program's own icons, drawn as SVG and compiled into the program. Standard commands take
// the desktop's icon theme first when one is installed, with ours as the fallback.
#pragma once

#include <QIcon>
#include <QString>

namespace mirabel {

QIcon AppIcon();
// The icon of a command's toolbar button and menu item; null when the command has none.
QIcon CommandIcon(int id);
// The resource path of a command's own icon; empty when it has none.
QString CommandIconPath(int id);

}  // namespace mirabel

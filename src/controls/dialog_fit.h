// Dialogs as large as their contents: a window manager cuts a title that is wider than the
// window's title bar, so every dialog opens at least as wide as its title needs, and tall enough
// for its wrapped text.
#pragma once

class QCoreApplication;
class QWidget;

namespace mirabel {

// The width a window needs for its whole title in its title bar: the text in bold with room for
// the window icon and the bar's buttons.
int TitleBarWidth(const QWidget& window);

// From now on every dialog that shows for the first time and is narrower than TitleBarWidth is
// widened to it, and one whose wrapped text needs more height at its width is made taller.
void InstallDialogFitting(QCoreApplication* app);

}  // namespace mirabel

// The browse dialogs' notification of the selected file: the file dialog's current file, and the
// selection a name typed into the name field makes (which does not change the current file).
#pragma once

#include <QString>

#include <functional>

class QFileDialog;

namespace mirabel {

// Calls changed with the selected file's path whenever it changes (an empty path when a folder
// or nothing is current).
void FollowSelection(QFileDialog& dialog, std::function<void(const QString&)> changed);

}  // namespace mirabel

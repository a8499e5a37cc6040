// The editor's window start-up: runs the program with its main window until the user quits.
#pragma once

#include <QString>

namespace mirabel {

// argv[1], when given, is the file to open as the only document.
int RunGui(int argc, char** argv);

// The organisation, program name and version the settings and window captions use.
void NameApplication();

// Where the program's shared files (user guide, link targets) are: "share/mirabel" beside or
// above the program's folder. Empty when neither exists.
QString FindDataDir(const QString& programDir);

}  // namespace mirabel

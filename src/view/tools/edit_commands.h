// Delete, Cut, Copy, Copy Merged and Paste on the active view's picture and selected area.
#pragma once

#include "view/view_commands.h"

namespace mirabel {

inline constexpr char kClearQuestion[] = "Are you sure clear the selection?";
inline constexpr char kEmptyAreaMessage[] = "Your selected  proportion is empty or transparent!";
inline constexpr char kOutOfMemoryMessage[] = "Out of memory!";

void RegisterEditCommands(CommandTable& commands, ActiveView active);

}  // namespace mirabel

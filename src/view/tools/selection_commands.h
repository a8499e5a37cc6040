// Select All, Unselect All and Invert on the active view's selected area.
#pragma once

#include "view/view_commands.h"

namespace mirabel {

void RegisterSelectionCommands(CommandTable& commands, ActiveView active);

}  // namespace mirabel

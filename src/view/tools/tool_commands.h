// The tool commands in the command table: each sets its mode and tool in the active view and is
// marked while its mode is current there. Only modes whose tool exists get their command.
#pragma once

#include "view/view_commands.h"

namespace mirabel {

void RegisterToolCommands(CommandTable& commands, ActiveView active);

}  // namespace mirabel

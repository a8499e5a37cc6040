// The view's menu commands in the command table: zoom steps and printing, each working on the
// active view and disabled while there is none.
#pragma once

#include <functional>

namespace mirabel {

class CommandTable;
class CMirabelView;

using ActiveView = std::function<CMirabelView*()>;

void RegisterViewCommands(CommandTable& commands, ActiveView active);

}  // namespace mirabel

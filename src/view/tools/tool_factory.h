// The tool of each mode, for the application to install in a view together with its mode.
#pragma once

#include <memory>

#include "view/tool_mode.h"
#include "view/view_tool.h"

namespace mirabel {

// Null for a mode whose tool is not built yet.
std::unique_ptr<CViewTool> CreateTool(ToolMode mode);

}  // namespace mirabel

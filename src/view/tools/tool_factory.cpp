/*
 * Maps a mode to a new tool owned by the caller, with null for unlisted modes.
 */
#include "view/tools/tool_factory.h"

#include "view/tools/default_tool.h"

namespace mirabel {

std::unique_ptr<CViewTool> CreateTool(ToolMode mode) {
    switch (mode) {
        case ToolMode::Default:
            return std::make_unique<DefaultTool>();
        default:
            return nullptr;
    }
}

}  // namespace mirabel

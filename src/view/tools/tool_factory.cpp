/*
 * Turns a tool mode into a newly allocated tool that the caller owns. Each call builds a separate
 * object, so no state passes from one tool to the next through here. RegisterToolCommands also
 * calls it just to see whether a mode has a tool, so the constructors run at registration, before
 * any view needs the tool.
 */
#include "view/tools/tool_factory.h"

#include "view/tools/default_tool.h"
#include "view/tools/drag_shape_tool.h"
#include "view/tools/ellipse_select_tool.h"
#include "view/tools/eraser_tool.h"
#include "view/tools/flood_fill_tool.h"
#include "view/tools/lasso_select_tool.h"
#include "view/tools/magic_wand_tool.h"
#include "view/tools/pencil_tool.h"
#include "view/tools/pick_color_tool.h"
#include "view/tools/polygon_shape_tool.h"
#include "view/tools/rect_select_tool.h"
#include "view/tools/text_tool.h"

namespace mirabel {

std::unique_ptr<CViewTool> CreateTool(ToolMode mode) {
    switch (mode) {
        case ToolMode::Default:
            return std::make_unique<DefaultTool>();
        case ToolMode::Pencil:
            return std::make_unique<PencilTool>();
        case ToolMode::Erase:
            return std::make_unique<EraserTool>();
        case ToolMode::FloodFill:
            return std::make_unique<FloodFillTool>();
        case ToolMode::PickColor:
            return std::make_unique<PickColorTool>();
        case ToolMode::RectSelect:
            return std::make_unique<RectSelectTool>();
        case ToolMode::EllipseSelect:
            return std::make_unique<EllipseSelectTool>();
        case ToolMode::LassoSelect:
            return std::make_unique<LassoSelectTool>();
        case ToolMode::MagicWand:
            return std::make_unique<MagicWandTool>();
        case ToolMode::Text:
            return std::make_unique<TextTool>();
        // Rectangle and ellipse share one class and differ only in the kind given to the
        // constructor.
        case ToolMode::RectangleShape:
            return std::make_unique<DragShapeTool>(ShapeKind::Rectangle);
        case ToolMode::EllipseShape:
            return std::make_unique<DragShapeTool>(ShapeKind::Ellipse);
        case ToolMode::PolygonShape:
            return std::make_unique<PolygonShapeTool>();
        // Null keeps a mode out of the command table. This default also silences the usual
        // compiler warning for a missing enumerator, so a new tool needs its case here as well as
        // a row in kRows.
        default:
            return nullptr;
    }
}

}  // namespace mirabel

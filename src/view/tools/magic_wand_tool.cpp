/*
 * Turns a press on the canvas into a new selected area. The press is offered to the base class
 * first as the start of a move, then checked against the canvas, and only then does WandRegion
 * search the picture. The result is merged by the Shift and Ctrl rule and swapped in as one
 * undoable step.
 */
#include "view/tools/magic_wand_tool.h"

#include <algorithm>

#include "platform/settings/settings.h"
#include "view/tools/wand_fill.h"

namespace mirabel {

void MagicWandTool::OnMouseDown(ToolContext& context, const ToolEvent& event) {
    CPicture* picture = context.picture();
    if (!picture || moving()) return;
    if (StartMoveIfInside(context, event)) return;
    const Point p = event.picture;
    if (p.x < 0 || p.y < 0 || p.x >= picture->canvasWidth || p.y >= picture->canvasHeight) {
        if (context.selectedArea()) ReplaceSelectedArea(context, nullptr, SelectionKind::MagicWand);
        return;
    }
    const AppSettings* settings = context.settings();
    // A stored value of 300 counts as 255; without settings the search uses 32 and connected
    // pixels.
    const int tolerance = std::clamp(settings ? settings->Similarity : 32, 0, 255);
    const bool connected = settings ? settings->ConnectedPixelsMagicWand != 0 : true;
    SelectionRegion region;
    try {
        region = WandRegion(*picture, {picture->canvasWidth, picture->canvasHeight}, p, tolerance,
                            connected);
    } catch (const std::bad_alloc&) {
        return;  // the partial region is dropped and nothing changes
    }
    // Returning here keeps the current area and adds no entry to the history.
    if (region.IsEmpty()) return;
    auto area = CombineWithSelectedArea(std::make_unique<SelectionRegion>(std::move(region)),
                                        context.selectedArea(), event.modifiers);
    ReplaceSelectedArea(context, std::move(area), SelectionKind::MagicWand);
}

}  // namespace mirabel

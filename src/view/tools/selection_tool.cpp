/*
 * Holds what the selection tools share: combining a new shape with the current area, replacing the
 * area as one recorded step, and dragging it. A drag runs from StartMoveIfInside through DragMove
 * to EndMove, with moving_ marking it; DragMove shifts only the drawn outline, and the area itself
 * changes once, in EndMove.
 */
#include "view/tools/selection_tool.h"

#include <utility>

namespace mirabel {

std::unique_ptr<SelectionRegion> CombineWithSelectedArea(std::unique_ptr<SelectionRegion> shape,
                                                         const SelectionRegion* current,
                                                         Qt::KeyboardModifiers modifiers,
                                                         bool shiftWinsOverCtrl) {
    if (!current || !shape) return shape;
    const bool shift = modifiers & Qt::ShiftModifier;
    const bool ctrl = (modifiers & Qt::ControlModifier) && !(shift && shiftWinsOverCtrl);
    // Shift joins the shape to the current area, and Ctrl keeps just what lies outside the current
    // area. With both acting, the union loses the current area again, which leaves the same as
    // Ctrl alone.
    if (shift) *shape = current->United(*shape);
    if (ctrl) *shape = shape->Subtracted(*current);
    return shape;
}

void ReplaceSelectedArea(ToolContext& context, std::unique_ptr<SelectionRegion> area,
                         SelectionKind kind) {
    auto action = std::make_unique<CSelectionAction>(kind);
    // The exchange hands back the former area, which the action keeps for undo.
    action->region = context.ExchangeSelectedArea(std::move(area));
    context.RecordSelectionAction(std::move(action));
    context.RepaintAll();
}

// At zoom 4, 10 view pixels are 2 picture pixels, the rest being dropped; at zoom -4 they are 40.
Point ViewToPictureOffset(Point v, int zoom) {
    if (zoom > 1) return {v.x / zoom, v.y / zoom};
    if (zoom < -1) return {v.x * -zoom, v.y * -zoom};
    return v;
}

bool SelectionTool::StartMoveIfInside(ToolContext& context, const ToolEvent& event) {
    const SelectionRegion* area = context.selectedArea();
    if (!area || !area->Contains(event.picture)) return false;
    moving_ = true;
    press_ = lastMove_ = event.view;
    return true;
}

void SelectionTool::DragMove(ToolContext& context, const ToolEvent& event) {
    if (!moving_) return;
    if (!(event.buttons & Qt::LeftButton)) {
        // The button came up elsewhere: the move ends where it was last seen.
        EndMove(context, lastMove_);
        return;
    }
    lastMove_ = event.view;
    Point d{event.view.x - press_.x, event.view.y - press_.y};
    const int z = context.zoom();
    // Rounds to whole picture pixels so that the outline stops where EndMove will put the area: at
    // zoom 4 a drag of 10 shows as 8, or 2 picture pixels.
    if (z > 1) d = {d.x / z * z, d.y / z * z};
    context.SetSelectionFigureOffset(d);
}

void SelectionTool::EndMove(ToolContext& context, Point releaseView) {
    if (!moving_) return;
    moving_ = false;
    const Point d =
        ViewToPictureOffset({releaseView.x - press_.x, releaseView.y - press_.y}, context.zoom());
    if (d.x == 0 && d.y == 0) {
        context.SetSelectionFigureOffset({0, 0});
        return;
    }
    context.RecordAction(std::make_unique<CMoveSelectionAction>(d.x, d.y));
    // The view's own offset rebuilds the outline at the moved area.
    if (const SelectionRegion* area = context.selectedArea()) {
        auto moved = std::make_unique<SelectionRegion>(*area);
        moved->Offset(d.x, d.y);
        context.ExchangeSelectedArea(std::move(moved));
    }
    context.RepaintAll();
}

}  // namespace mirabel

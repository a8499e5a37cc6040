/*
 * Gathers a polygon from clicks and freehand drags and makes it the selected area. Vertices
 * collect in view coordinates over any number of presses; a double click on more than two sets
 * closed_, and the next release runs Finish. A press with no lasso under way may instead start
 * moving the existing area, and moves and the release then serve that move.
 */
#include "view/tools/lasso_select_tool.h"

#include <algorithm>
#include <cstdlib>

#include <QPainter>

#include "view/tools/rubber_band.h"

namespace mirabel {

void LassoSelectTool::OnMouseDown(ToolContext& context, const ToolEvent& event) {
    if (closed_ || moving() || !context.picture()) return;
    // A move starts only between lassos, so that a vertex laid over the area stays a vertex.
    if (vertices_.empty() && StartMoveIfInside(context, event)) return;
    const Point p = context.ClampViewPoint(event.view);
    vertices_.push_back(p);
    press_ = last_ = p;
    active_ = true;
    context.RepaintAll();
}

void LassoSelectTool::OnMouseMove(ToolContext& context, const ToolEvent& event) {
    if (closed_) return;
    if (moving()) {
        DragMove(context, event);
        return;
    }
    if (!active_ || vertices_.empty()) return;
    const Point p = context.ClampViewPoint(event.view);
    if (event.buttons & Qt::LeftButton) {
        // Freehand: every pointer position becomes a vertex of the chain.
        if (p == vertices_.back()) return;
        vertices_.push_back(p);
        press_ = last_ = p;
    } else {
        // With the button up only the loose end follows the pointer; the next press turns it into
        // a vertex.
        last_ = p;
    }
    context.RepaintAll();
}

void LassoSelectTool::OnDoubleClick(ToolContext&, const ToolEvent&) {
    // Two vertices enclose no area, so the lasso then stays open. Closing waits for the release,
    // whose modifiers decide how the areas combine.
    if (vertices_.size() > 2) closed_ = true;
}

void LassoSelectTool::OnMouseUp(ToolContext& context, const ToolEvent& event) {
    if (moving()) {
        EndMove(context, event.view);
        return;
    }
    if (closed_) Finish(context, event.modifiers);
}

void LassoSelectTool::Finish(ToolContext& context, Qt::KeyboardModifiers modifiers) {
    active_ = closed_ = false;
    std::vector<Point> picture;
    picture.reserve(vertices_.size());
    for (const Point& v : vertices_) picture.push_back(context.ViewPointToPicture(v));
    // Swapping with an empty vector also frees the storage, which clear() would not. It comes
    // after the conversion, which still reads the vertices, and before the repaint, so that the
    // chain disappears.
    std::vector<Point>().swap(vertices_);
    context.RepaintAll();
    SelectionRegion polygon = SelectionRegion::FromPolygon(picture);
    auto area = CombineWithSelectedArea(std::make_unique<SelectionRegion>(std::move(polygon)),
                                        context.selectedArea(), modifiers,
                                        /*shiftWinsOverCtrl=*/true);
    ReplaceSelectedArea(context, std::move(area), SelectionKind::Lasso);
}

void LassoSelectTool::OnDeactivate(ToolContext& context) {
    SelectionTool::OnDeactivate(context);
    if (!vertices_.empty()) context.RepaintAll();
    std::vector<Point>().swap(vertices_);
    active_ = closed_ = false;
}

void LassoSelectTool::PaintOverlay(ToolContext& context, QPainter& painter) {
    InvertChain(context, painter, vertices_, press_, last_);
}

}  // namespace mirabel

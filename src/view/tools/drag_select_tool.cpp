/*
 * Handles the rubber band shared by the shape selection tools. The press and the pointer are kept
 * in view coordinates while dragging, and only the release converts the band to picture pixels,
 * asks the subclass for the shape and combines it with the existing area. A press that
 * StartMoveIfInside accepts becomes a move instead, and later events go to that move while
 * moving() holds.
 */
#include "view/tools/drag_select_tool.h"

#include <algorithm>

#include "view/tools/rubber_band.h"

namespace mirabel {

// QRect includes its second corner, hence the -1: from 10 to 14 covers 10 to 13, and equal
// coordinates give an empty band.
QRect DragSelectTool::Band() const {
    return QRect(QPoint(std::min(press_.x, last_.x), std::min(press_.y, last_.y)),
                 QPoint(std::max(press_.x, last_.x) - 1, std::max(press_.y, last_.y) - 1));
}

void DragSelectTool::OnMouseDown(ToolContext& context, const ToolEvent& event) {
    if (!context.picture() || moving()) return;
    if (StartMoveIfInside(context, event)) return;
    press_ = last_ = context.ClampViewPoint(event.view);
    active_ = true;
    // Stays false until the first move, which is how the release recognises a plain click.
    shown_ = false;
}

void DragSelectTool::OnMouseMove(ToolContext& context, const ToolEvent& event) {
    if (moving()) {
        DragMove(context, event);
        return;
    }
    if (!active_ || !(event.buttons & Qt::LeftButton)) return;
    last_ = context.ClampViewPoint(event.view);
    shown_ = true;
    context.RepaintAll();
}

void DragSelectTool::OnMouseUp(ToolContext& context, const ToolEvent& event) {
    if (moving()) {
        EndMove(context, event.view);
        return;
    }
    if (!active_) return;
    const bool shown = shown_;
    // Cleared before the repaint so that PaintOverlay no longer draws the band. The end point is
    // the one from the last move, not the release position.
    active_ = shown_ = false;
    if (!shown) return;
    context.RepaintAll();
    if (press_ == last_) return;
    const QRect band = Band();
    std::unique_ptr<SelectionRegion> area;
    if (!band.isEmpty()) {
        // Corner by corner into picture pixels.
        const Point tl = context.ViewPointToPicture({band.left(), band.top()});
        const Point br = context.ViewPointToPicture({band.right() + 1, band.bottom() + 1});
        // The exclusive far corner is converted and then made inclusive again. If both corners
        // fall on the same picture column, say 5, the rectangle runs from 5 to 4, is empty, and
        // the area stays null.
        const QRect picture(QPoint(tl.x, tl.y), QPoint(br.x - 1, br.y - 1));
        if (!picture.isEmpty()) {
            area = std::make_unique<SelectionRegion>(Shape(picture));
            area =
                CombineWithSelectedArea(std::move(area), context.selectedArea(), event.modifiers);
        }
    }
    ReplaceSelectedArea(context, std::move(area), kind());
}

void DragSelectTool::OnDeactivate(ToolContext& context) {
    SelectionTool::OnDeactivate(context);
    if (active_ && shown_) context.RepaintAll();
    active_ = shown_ = false;
}

void DragSelectTool::PaintOverlay(ToolContext& context, QPainter& painter) {
    if (!active_ || !shown_ || press_ == last_) return;
    const QRect band = Band();
    // Band() is empty here, so the line takes both end points inclusively: (10, 5) to (14, 5) is
    // five pixels wide and one high.
    if (band.isEmpty()) {
        // A band along one line is that line.
        const QRect line(QPoint(std::min(press_.x, last_.x), std::min(press_.y, last_.y)),
                         QPoint(std::max(press_.x, last_.x), std::max(press_.y, last_.y)));
        InvertEdge(context, painter, QRegion(line));
        return;
    }
    InvertEdge(context, painter, Shape(band));
}

}  // namespace mirabel

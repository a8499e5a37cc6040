/*
 * Builds a polygon in view coordinates across several mouse events and turns it into a selected
 * area. Button-down and dragging append to vertices_, and moving without the button shifts only
 * last_, the loose end of the rubber line. A double-click merely sets closed_; the button-up that
 * follows calls Finish, which converts the chain, empties it and replaces the selected area. Until
 * then a button-up leaves the chain open for the next click.
 */
#include "view/tools/lasso_select_tool.h"

#include <algorithm>
#include <cstdlib>

#include <QPainter>

namespace mirabel {
namespace {

// The pixels of a one-pixel line from a to b, both ends included.
void LinePixels(Point a, Point b, std::vector<QPoint>& out) {
    // Bresenham's line with dy kept negative, so err weighs both axes at once and either or both
    // may step. From (0, 0) to (3, 1) it gives (0, 0), (1, 0), (2, 1) and (3, 1). Equal ends give
    // one pixel.
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    for (Point p = a;;) {
        out.emplace_back(p.x, p.y);
        if (p == b) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
    }
}

}  // namespace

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
        last_ = p;
    }
    context.RepaintAll();
}

void LassoSelectTool::OnDoubleClick(ToolContext&, const ToolEvent&) {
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
    // The vertices are converted only now, and before the swap that empties the chain and frees
    // its memory.
    for (const Point& v : vertices_) picture.push_back(context.ViewPointToPicture(v));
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
    if (vertices_.empty()) return;
    std::vector<QPoint> pixels;
    for (std::size_t i = 1; i < vertices_.size(); ++i)
        LinePixels(vertices_[i - 1], vertices_[i], pixels);
    // press_ equals last_ after every laid vertex, so the rubber line appears only once the
    // pointer has moved away from it.
    if (last_ != press_) LinePixels(press_, last_, pixels);
    // A lone first vertex has no line through it, so its pixel is added by hand to make the click
    // visible.
    if (vertices_.size() == 1 && last_ == press_) pixels.emplace_back(press_.x, press_.y);
    // Each pixel once, so that crossings are inverted like the rest of the chain.
    std::sort(pixels.begin(), pixels.end(), [](const QPoint& a, const QPoint& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    const Point origin = context.ViewPointToClient({0, 0});
    painter.save();
    // This mode inverts what is already drawn and ignores the brush colour, so a pixel painted
    // twice would look untouched.
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const QPoint& p : pixels)
        painter.fillRect(QRect(p.x() + origin.x, p.y() + origin.y, 1, 1), Qt::black);
    painter.restore();
}

}  // namespace mirabel

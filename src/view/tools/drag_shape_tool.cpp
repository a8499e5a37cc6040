/*
 * Turns a press, drag and release into a new shape object. Moves with the left button held stretch
 * a band in view coordinates; the release converts both ends to picture coordinates, builds the
 * image and adds it. The band is painted only while active_ and shown_ are both set, so release
 * and deactivation clear them together.
 */
#include "view/tools/drag_shape_tool.h"

#include <algorithm>
#include <new>

#include "platform/services/ui_services.h"
#include "platform/settings/settings.h"
#include "view/tools/edit_commands.h"
#include "view/tools/rubber_band.h"

namespace mirabel {

void DragShapeTool::OnMouseDown(ToolContext& context, const ToolEvent& event) {
    if (!context.picture()) return;
    // Both ends start at the press, so a release without a move hands over two equal points.
    press_ = last_ = event.view;
    active_ = true;
    shown_ = false;
}

void DragShapeTool::OnMouseMove(ToolContext& context, const ToolEvent& event) {
    if (!active_ || !(event.buttons & Qt::LeftButton)) return;
    last_ = event.view;
    shown_ = true;
    context.RepaintAll();
}

void DragShapeTool::OnMouseUp(ToolContext& context, const ToolEvent&) {
    if (!active_) return;
    // Cleared before the build, so that a repaint while the message box is open draws no band.
    active_ = shown_ = false;
    const Point a = context.ViewPointToPicture(press_);
    const Point b = context.ViewPointToPicture(last_);
    const AppSettings fallback;
    const AppSettings& settings = context.settings() ? *context.settings() : fallback;
    try {
        std::optional<ShapeObjectImage> image =
            BuildShapeObjectImage(kind_, a, b, settings, context.colors());
        if (image) AddShapeObject(context, kind_, std::move(*image));
    } catch (const std::bad_alloc&) {
        if (UiServices* ui = context.ui())
            ui->MessageBox(kOutOfMemoryMessage, "", MessageIcon::Information, MessageButtons::Ok);
    }
    context.RepaintAll();
}

void DragShapeTool::OnDeactivate(ToolContext& context) {
    if (active_ && shown_) context.RepaintAll();
    active_ = shown_ = false;
}

void DragShapeTool::PaintOverlay(ToolContext& context, QPainter& painter) {
    if (!active_ || !shown_ || press_ == last_) return;
    // QRect's two corners are inclusive, hence the 1 taken off: a drag from x 10 to x 30 covers
    // 10..29, a width of 20. Equal coordinates give a width or height of 0, which isEmpty()
    // reports below.
    const QRect band(QPoint(std::min(press_.x, last_.x), std::min(press_.y, last_.y)),
                     QPoint(std::max(press_.x, last_.x) - 1, std::max(press_.y, last_.y) - 1));
    if (band.isEmpty()) {
        // A band along one line is that line.
        const QRect line(QPoint(std::min(press_.x, last_.x), std::min(press_.y, last_.y)),
                         QPoint(std::max(press_.x, last_.x), std::max(press_.y, last_.y)));
        InvertEdge(context, painter, QRegion(line));
        return;
    }
    InvertEdge(context, painter,
               kind_ == ShapeKind::Ellipse ? QRegion(band, QRegion::Ellipse) : QRegion(band));
}

}  // namespace mirabel

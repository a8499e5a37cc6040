/*
 * Collects a polygon in view coordinates and turns it into a picture object. Presses and drags
 * append to vertices_, press_ and last_ hold the ends of the rubber line that PaintOverlay hands
 * to InvertChain, and closed_ carries a double-click over to the button-up, which calls Finish.
 * Finishing or deactivating empties the chain and lets a new one begin.
 */
#include "view/tools/polygon_shape_tool.h"

#include <new>

#include "platform/services/ui_services.h"
#include "platform/settings/settings.h"
#include "view/tools/edit_commands.h"
#include "view/tools/rubber_band.h"
#include "view/tools/shape_object.h"

namespace mirabel {

void PolygonShapeTool::OnMouseDown(ToolContext& context, const ToolEvent& event) {
    if (closed_ || !context.picture()) return;
    vertices_.push_back(event.view);
    press_ = last_ = event.view;
    context.RepaintAll();
}

void PolygonShapeTool::OnMouseMove(ToolContext& context, const ToolEvent& event) {
    if (closed_ || vertices_.empty()) return;
    const Point p = event.view;
    if (event.buttons & Qt::LeftButton) {
        // Freehand: every new pointer position becomes a vertex.
        if (p == vertices_.back()) return;
        vertices_.push_back(p);
        // Both ends coincide, so no rubber line shows until the pointer moves with the button up.
        press_ = last_ = p;
    } else {
        if (p == last_) return;
        last_ = p;
    }
    context.RepaintAll();
}

// Adds no vertex and builds nothing itself: two vertices leave the chain open, three close it for
// OnMouseUp.
void PolygonShapeTool::OnDoubleClick(ToolContext&, const ToolEvent&) {
    if (vertices_.size() > 2) closed_ = true;
}

void PolygonShapeTool::OnMouseUp(ToolContext& context, const ToolEvent&) {
    if (closed_) Finish(context);
}

void PolygonShapeTool::Finish(ToolContext& context) {
    std::vector<Point> picture;
    picture.reserve(vertices_.size());
    for (const Point& v : vertices_) picture.push_back(context.ViewPointToPicture(v));
    std::vector<Point>().swap(vertices_);
    const AppSettings fallback;
    const AppSettings& settings = context.settings() ? *context.settings() : fallback;
    try {
        std::optional<ShapeObjectImage> image =
            BuildPolygonObjectImage(picture, settings, context.colors());
        if (image) AddShapeObject(context, ShapeKind::Polygon, std::move(*image));
    } catch (const std::bad_alloc&) {
        if (UiServices* ui = context.ui())
            ui->MessageBox(kOutOfMemoryMessage, "", MessageIcon::Information, MessageButtons::Ok);
    }
    // Cleared only after the message box, so that a press arriving while it is up adds no vertex.
    closed_ = false;
    context.RepaintAll();
}

void PolygonShapeTool::OnDeactivate(ToolContext& context) {
    if (!vertices_.empty()) context.RepaintAll();
    std::vector<Point>().swap(vertices_);
    closed_ = false;
}

void PolygonShapeTool::PaintOverlay(ToolContext& context, QPainter& painter) {
    InvertChain(context, painter, vertices_, press_, last_);
}

}  // namespace mirabel

// The polygon tool (Y): vertices laid by clicks or by dragging freehand, with a rubber line from
// the last vertex to the pointer; a double-click on a chain of more than two vertices closes it
// and the button-up adds the polygon (outline, even-odd interior) as a new object on top. The
// vertices are not kept inside the picture.
#pragma once

#include <vector>

#include "view/view_tool.h"

namespace mirabel {

class PolygonShapeTool : public CViewTool {
public:
    void OnMouseDown(ToolContext& context, const ToolEvent& event) override;
    void OnMouseMove(ToolContext& context, const ToolEvent& event) override;
    void OnMouseUp(ToolContext& context, const ToolEvent& event) override;
    void OnDoubleClick(ToolContext& context, const ToolEvent& event) override;
    void OnDeactivate(ToolContext& context) override;
    void OnCancel(ToolContext& context) override { OnDeactivate(context); }
    void PaintOverlay(ToolContext& context, QPainter& painter) override;

    PointerShape Pointer(const PointerQuery&) const override { return PointerShape::CrossHair; }
    bool autoScrolls() const override { return !vertices_.empty(); }
    OptionsPageRequest optionsPage() const override { return {OptionsPage::Shape, 0}; }

    const std::vector<Point>& vertices() const { return vertices_; }
    bool closed() const { return closed_; }

private:
    void Finish(ToolContext& context);

    std::vector<Point> vertices_;  // view coordinates
    bool closed_ = false;
    Point press_, last_;  // the last vertex and the rubber line's end
};

}  // namespace mirabel

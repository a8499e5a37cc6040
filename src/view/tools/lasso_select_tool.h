// The lasso (L): a polygon whose vertices are laid by clicks or by dragging freehand, with a
// rubber line from the last vertex to the pointer; a double-click on a chain of more than two
// vertices closes it and the button-up selects the polygon's pixels (even-odd rule). With
// both Shift and Ctrl held only Shift's rule applies.
#pragma once

#include <vector>

#include "view/tools/selection_tool.h"

namespace mirabel {

class LassoSelectTool : public SelectionTool {
public:
    void OnMouseDown(ToolContext& context, const ToolEvent& event) override;
    void OnMouseMove(ToolContext& context, const ToolEvent& event) override;
    void OnMouseUp(ToolContext& context, const ToolEvent& event) override;
    void OnDoubleClick(ToolContext& context, const ToolEvent& event) override;
    void OnDeactivate(ToolContext& context) override;
    void OnCancel(ToolContext& context) override { OnDeactivate(context); }
    void PaintOverlay(ToolContext& context, QPainter& painter) override;
    bool autoScrolls() const override { return moving() || !vertices_.empty(); }

    const std::vector<Point>& vertices() const { return vertices_; }
    bool closed() const { return closed_; }

protected:
    PointerShape OwnPointer() const override { return PointerShape::LassoSelect; }

private:
    void Finish(ToolContext& context, Qt::KeyboardModifiers modifiers);

    std::vector<Point> vertices_;  // view coordinates
    bool active_ = false;
    bool closed_ = false;
    Point press_, last_;  // the last vertex and the rubber line's end
};

}  // namespace mirabel

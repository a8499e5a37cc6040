// The rectangle (U) and ellipse (Shift+U) tools: press, drag a rubber band (the rectangle or the
// ellipse inscribed in it) spanned by the press point and the pointer, release to add the shape
// as a new object on top. Neither point is kept inside the picture; a click without movement,
// or a drag along one line, adds nothing.
#pragma once

#include "view/tools/shape_object.h"
#include "view/view_tool.h"

namespace mirabel {

class DragShapeTool : public CViewTool {
public:
    explicit DragShapeTool(ShapeKind kind) : kind_(kind) {}

    void OnMouseDown(ToolContext& context, const ToolEvent& event) override;
    void OnMouseMove(ToolContext& context, const ToolEvent& event) override;
    void OnMouseUp(ToolContext& context, const ToolEvent& event) override;
    void OnDeactivate(ToolContext& context) override;
    void OnCancel(ToolContext& context) override { OnDeactivate(context); }
    void PaintOverlay(ToolContext& context, QPainter& painter) override;

    PointerShape Pointer(const PointerQuery&) const override { return PointerShape::CrossHair; }
    bool autoScrolls() const override { return active_; }
    // The round-corner field is offered for the rectangle only.
    OptionsPageRequest optionsPage() const override {
        return {OptionsPage::Shape, kind_ == ShapeKind::Rectangle ? 1 : 0};
    }

    bool bandShown() const { return active_ && shown_; }

private:
    ShapeKind kind_;
    bool active_ = false;
    bool shown_ = false;
    Point press_, last_;  // view coordinates
};

}  // namespace mirabel

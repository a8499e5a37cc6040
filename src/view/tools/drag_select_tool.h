// The rectangle and ellipse selection tools' gesture: press, drag a rubber band spanned by the
// press point and the pointer (both kept inside the picture), release to select the shape.
// A click without movement changes nothing; a drag along one line clears the selected area.
#pragma once

#include <QRegion>

#include "view/tools/selection_tool.h"

namespace mirabel {

class DragSelectTool : public SelectionTool {
public:
    void OnMouseDown(ToolContext& context, const ToolEvent& event) override;
    void OnMouseMove(ToolContext& context, const ToolEvent& event) override;
    void OnMouseUp(ToolContext& context, const ToolEvent& event) override;
    void OnDeactivate(ToolContext& context) override;
    void OnCancel(ToolContext& context) override { OnDeactivate(context); }
    void PaintOverlay(ToolContext& context, QPainter& painter) override;
    bool autoScrolls() const override { return active_ || moving(); }

    bool bandShown() const { return active_ && shown_; }

protected:
    // The shape of a normalised rectangle with area, in the given coordinates.
    virtual QRegion Shape(const QRect& rect) const = 0;
    virtual SelectionKind kind() const = 0;

private:
    QRect Band() const;

    bool active_ = false;
    bool shown_ = false;
    Point press_, last_;  // view coordinates, inside the picture
};

}  // namespace mirabel

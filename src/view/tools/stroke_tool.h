// What the pencil and the eraser share: the choice of the target object on the button-down
// (with the refusal when nothing is visible), the freehand and straight-line gestures, the
// inverted rubber line of a straight line, and the selected area in working-area coordinates.
#pragma once

#include "effects/stroke_mask.h"
#include "model/image_object.h"
#include "model/ref_object.h"
#include "view/view_tool.h"

namespace mirabel {

// The pen as the settings give it at the moment of the stroke.
struct PenSettings {
    std::int32_t width = 8;
    std::int32_t softening = 8;  // s; below 2 means hard edges
    bool roundCap = true;
    bool beeline = false;
};

class StrokeTool : public CViewTool {
public:
    void OnDeactivate(ToolContext& context) override { EndGesture(context); }
    void OnMouseDown(ToolContext& context, const ToolEvent& event) override;
    void OnMouseMove(ToolContext& context, const ToolEvent& event) override;
    void OnMouseUp(ToolContext& context, const ToolEvent& event) override;
    void OnCancel(ToolContext& context) override { EndGesture(context); }
    bool autoScrolls() const override { return drawing_; }
    void PaintOverlay(ToolContext& context, QPainter& painter) override;

    bool drawing() const { return drawing_; }

protected:
    // The message shown when the picture has no visible object.
    virtual const char* RefusalText() const = 0;
    virtual PenSettings Pen(ToolContext& context) const = 0;
    // The first move of a freehand gesture, each freehand segment (picture coordinates), and
    // the end of the gesture: release is where the button came up, last the last point seen
    // while moving, clicked whether no move came.
    virtual void BeginFreehand(ToolContext& context) = 0;
    virtual void Segment(ToolContext& context, Point from, Point to) = 0;
    virtual void Finish(ToolContext& context, Point release, bool clicked) = 0;

    // The selected area taken relative to a working area's top-left corner; null without one.
    const AreaRects* AreaIn(ToolContext& context, Point origin);

    RefPtr<CImageObject> target_;
    Point press_;  // picture coordinates
    Point last_;

private:
    void EndGesture(ToolContext& context);

    bool drawing_ = false;
    bool pending_ = false;  // the first move has not come yet
    bool beeline_ = false;
    bool rubberShown_ = false;
    Point pressView_, lastView_, scroll_;  // view coordinates, and view minus client
    AreaRects area_;
};

}  // namespace mirabel

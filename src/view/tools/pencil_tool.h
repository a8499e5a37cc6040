// The pencil: lines of the foreground colour collected in the view's floating image, shown above
// the target object with its transparency while drawing and merged into the object on the
// button-up as one "Undo paint line" step. With painting on transparent areas allowed the
// strokes may land anywhere on the canvas and the object grows; otherwise only where the object
// already has alpha.
#pragma once

#include "dib/dib.h"
#include "view/tools/stroke_tool.h"

namespace mirabel {

inline constexpr char kPencilRefusal[] = "A  object must be present at least before drawing line!";

class PencilTool : public StrokeTool {
public:
    PointerShape Pointer(const PointerQuery&) const override { return PointerShape::Pencil; }
    OptionsPageRequest optionsPage() const override { return {OptionsPage::FirstPen, 0}; }

protected:
    const char* RefusalText() const override { return kPencilRefusal; }
    PenSettings Pen(ToolContext& context) const override;
    void BeginFreehand(ToolContext& context) override;
    void Segment(ToolContext& context, Point from, Point to) override;
    void Finish(ToolContext& context, Point release, bool clicked) override;

private:
    void Commit(ToolContext& context);

    DibPtr floating_;
    Rect area_;  // the working area in picture coordinates
    bool allowTransparent_ = true;
};

}  // namespace mirabel

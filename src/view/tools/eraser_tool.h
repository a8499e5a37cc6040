// The eraser: lowers the alpha of the target object's pixels along the pen's path, directly in
// the object's image while the pointer moves, as one "Undo erase" step per gesture.
#pragma once

#include <memory>

#include "undo/image_actions.h"
#include "view/tools/stroke_tool.h"

namespace mirabel {

inline constexpr char kEraserRefusal[] = "A  object must be present at least before erasing!";

class EraserTool : public StrokeTool {
public:
    PointerShape Pointer(const PointerQuery&) const override { return PointerShape::Eraser; }
    OptionsPageRequest optionsPage() const override { return {OptionsPage::SecondPen, 0}; }

protected:
    const char* RefusalText() const override { return kEraserRefusal; }
    PenSettings Pen(ToolContext& context) const override;
    void BeginFreehand(ToolContext& context) override;
    void Segment(ToolContext& context, Point from, Point to) override;
    void Finish(ToolContext& context, Point release, bool clicked) override;

private:
    // Masks and subtracts one segment; false when its box was empty.
    bool Erase(ToolContext& context, Point from, Point to);

    bool recorded_ = false;  // the gesture's undo copy exists
};

}  // namespace mirabel

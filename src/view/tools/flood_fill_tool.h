// The flood fill: a click pours the background colour (left button) or the foreground colour
// (right button) into one object, either into the pixels close to the clicked colour or, on a
// transparent spot, into the transparent pixels, which may grow the object over the canvas.
// Each fill is one "Undo flood" step.
#pragma once

#include "view/view_tool.h"

namespace mirabel {

inline constexpr char kFloodNoObject[] = "A  object must be present at least before flooding!";
inline constexpr char kFloodOutsideArea[] = "If you have made a selection area,plese click on it!";
inline constexpr char kFloodTransparentRefused[] =
    "If you want to fill the transparent area,please check \"Allow painting on transparent "
    "areas\" option.";

class FloodFillTool : public CViewTool {
public:
    void OnMouseDown(ToolContext& context, const ToolEvent& event) override {
        Fill(context, event.picture, context.colors().background);
    }
    void OnRightDown(ToolContext& context, const ToolEvent& event) override {
        Fill(context, event.picture, context.colors().foreground);
    }
    PointerShape Pointer(const PointerQuery& query) const override {
        return query.overPicture ? PointerShape::Bucket : PointerShape::Arrow;
    }
    OptionsPageRequest optionsPage() const override { return {OptionsPage::FloodFill, 0}; }

private:
    void Fill(ToolContext& context, Point p, std::uint32_t color);
};

}  // namespace mirabel

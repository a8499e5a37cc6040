// The colour picker: shows the colour the picture shows under the pointer on its options page
// while moving, and on a click makes it the foreground (left button) or background (right
// button) colour. A fully transparent spot changes nothing.
#pragma once

#include <cstdint>

#include "model/picture.h"
#include "view/view_tool.h"

namespace mirabel {

// The colour (0xAARRGGBB) the visible objects show at a canvas point, each with its alpha
// lowered by its transparency, composed front to back with the exact "over" rule.
std::uint32_t SamplePictureColor(const CPicture& picture, Point p);

class PickColorTool : public CViewTool {
public:
    void OnMouseMove(ToolContext& context, const ToolEvent& event) override;
    void OnMouseDown(ToolContext& context, const ToolEvent& event) override {
        Pick(context, event.picture, true);
    }
    void OnRightDown(ToolContext& context, const ToolEvent& event) override {
        Pick(context, event.picture, false);
    }
    PointerShape Pointer(const PointerQuery& query) const override {
        return query.overPicture ? PointerShape::Dropper : PointerShape::Arrow;
    }
    OptionsPageRequest optionsPage() const override { return {OptionsPage::PickColor, 0}; }

private:
    void Pick(ToolContext& context, Point p, bool foreground);
};

}  // namespace mirabel

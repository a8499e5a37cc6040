// The text tool: a click on the canvas opens the "Add Text" dialog; while it is open the banner
// floats above all objects at the clicked point, rendered again after every change. OK adds it
// as a new object on top ("Undo add text") and returns to the default mode; Cancel leaves
// nothing behind. Pointer moves and button-ups do nothing; the tool shows no options page.
#pragma once

#include <vector>

#include "view/tools/banner_choice.h"
#include "view/view_tool.h"

namespace mirabel {

class CAddTextDialog;

// The floating banner of the runs with the choices, coloured, and where its layout box's corner
// lies in it (the point the user clicked); no image when the text renders to none (or memory
// runs out).
struct BannerImage {
    DibPtr image;
    Point origin;
};
BannerImage BuildBannerImage(const std::vector<TextRun>& runs, const BannerChoice& choice);

class TextTool : public CViewTool {
public:
    void OnMouseDown(ToolContext& context, const ToolEvent& event) override;
    // A double-click is a click: it opens the dialog once.
    void OnDoubleClick(ToolContext&, const ToolEvent&) override {}
    void OnDeactivate(ToolContext& context) override;

    PointerShape Pointer(const PointerQuery& query) const override {
        return query.overPicture ? PointerShape::TextInsert : PointerShape::Arrow;
    }

private:
    // SetFloatingBanner: the coloured banner, or none, floats at the clicked point.
    void ShowBanner(ToolContext& context, const std::vector<TextRun>* runs,
                    const BannerChoice& choice);
    void ClearBanner(ToolContext& context);
    // Where the banner image's top-left corner lies on the canvas.
    Point Corner() const { return {position_.x - origin_.x, position_.y - origin_.y}; }
    // OK: the banner, cut to its visible part, becomes the new top object. False when nothing
    // was visible (the tool stays).
    bool AddBanner(ToolContext& context);

    DibPtr banner_;
    Point position_;  // the clicked point
    Point origin_;    // the banner's layout corner, drawn at the clicked point
    std::uint8_t transparency_ = 0;
    bool open_ = false;
};

}  // namespace mirabel

// The default mode: a click picks the object under the pointer (through its transparent pixels),
// Ctrl toggles one object's mark, Shift adds one, and dragging moves every selected visible
// object together as one undoable step. Locked objects refuse the drag before anything moves.
#pragma once

#include <vector>

#include "model/image_object.h"
#include "model/ref_object.h"
#include "view/view_tool.h"

namespace mirabel {

inline constexpr char kLockedObjectsMessage[] =
    "Some objects are locked.If you want to move them,please click the lock icon to unlock "
    "them in the Objects Panel.";

class DefaultTool : public CViewTool {
public:
    void OnDeactivate(ToolContext& context) override { EndDrag(context); }
    void OnMouseDown(ToolContext& context, const ToolEvent& event) override;
    void OnMouseMove(ToolContext& context, const ToolEvent& event) override;
    void OnMouseUp(ToolContext& context, const ToolEvent& event) override;
    void OnCancel(ToolContext& context) override { EndDrag(context); }

    PointerShape Pointer(const PointerQuery&) const override {
        return dragging_ ? PointerShape::DragObjects : PointerShape::Arrow;
    }
    bool autoScrolls() const override { return dragging_; }
    OptionsPageRequest optionsPage() const override { return {OptionsPage::Layout, 0}; }

    // Armed by a press on an object with something selected, until the button comes up.
    bool dragging() const { return dragging_; }

private:
    void Pick(ToolContext& context, CPicture& picture, const ToolEvent& event);
    // The first move of a drag: refuses locked objects, else notes where the objects start.
    bool StartMoving(ToolContext& context, CPicture& picture);
    // Button up, a lost mouse or a change of tool: the moved objects' start positions become
    // one undo step unless they are back where they started.
    void EndDrag(ToolContext& context);

    struct Start {
        RefPtr<CImageObject> object;
        Point position;
    };

    Point last_;             // picture coordinates
    bool dragging_ = false;  // armed or moving
    bool pending_ = false;   // armed: the first move has not come yet
    std::vector<Start> starts_;
};

}  // namespace mirabel

// What the four selection tools share: replacing the selected area through one undoable step,
// the Shift and Ctrl combination with the current area, and moving the area with the mouse in
// whole picture pixels (a press inside the area starts the move).
#pragma once

#include <memory>

#include "undo/view_actions.h"
#include "view/view_tool.h"

namespace mirabel {

// Shift: the new shape joins the current area. Ctrl: only the new shape's pixels that were not
// yet selected. Both apply in that order, unless `shiftWinsOverCtrl` (the lasso's rule).
std::unique_ptr<SelectionRegion> CombineWithSelectedArea(std::unique_ptr<SelectionRegion> shape,
                                                         const SelectionRegion* current,
                                                         Qt::KeyboardModifiers modifiers,
                                                         bool shiftWinsOverCtrl = false);

// The change sequence: the previous area goes into a selection action of `kind` in the
// history, the new one (null: none) into the view, which rebuilds its outline and repaints.
void ReplaceSelectedArea(ToolContext& context, std::unique_ptr<SelectionRegion> area,
                         SelectionKind kind);

// View displacement to picture pixels, truncated toward zero at zoom z >= 1, times n at -n.
Point ViewToPictureOffset(Point viewOffset, int zoom);

class SelectionTool : public CViewTool {
public:
    void OnDeactivate(ToolContext& context) override { EndMove(context, lastMove_); }
    void OnCancel(ToolContext& context) override { EndMove(context, lastMove_); }

    PointerShape Pointer(const PointerQuery& query) const override {
        return moving_ || query.overSelectedArea ? PointerShape::MoveSelection : OwnPointer();
    }
    OptionsPageRequest optionsPage() const override {
        return {OptionsPage::Selection, offersSimilarity() ? 1 : 0};
    }

    bool moving() const { return moving_; }

protected:
    virtual PointerShape OwnPointer() const = 0;
    virtual bool offersSimilarity() const { return false; }

    // A press inside the selected area starts a move and is used up by it.
    bool StartMoveIfInside(ToolContext& context, const ToolEvent& event);
    // With the button held during a move: the outline follows in whole picture pixels.
    void DragMove(ToolContext& context, const ToolEvent& event);
    // The button came up: a move of whole pixels is recorded and the area offset.
    void EndMove(ToolContext& context, Point releaseView);

private:
    bool moving_ = false;
    Point press_;     // view coordinates
    Point lastMove_;  // view coordinates
};

}  // namespace mirabel

// The magic wand (W): a press selects the pixels of the flattened picture similar to the one
// under the pointer (Similarity, connected or anywhere by ConnectedPixelsMagicWand); a press
// outside the canvas clears the selected area; a press inside the area moves it.
#pragma once

#include "view/tools/selection_tool.h"

namespace mirabel {

class MagicWandTool : public SelectionTool {
public:
    void OnMouseDown(ToolContext& context, const ToolEvent& event) override;
    void OnMouseMove(ToolContext& context, const ToolEvent& event) override {
        DragMove(context, event);
    }
    void OnMouseUp(ToolContext& context, const ToolEvent& event) override {
        EndMove(context, event.view);
    }

protected:
    PointerShape OwnPointer() const override { return PointerShape::MagicWand; }
    bool offersSimilarity() const override { return true; }
};

}  // namespace mirabel

// Actions on the view's selected area and on the canvas size.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/region/selection_region.h"
#include "undo/undo_action.h"

namespace mirabel {

enum class SelectionKind : std::uint32_t {
    Rectangular = 0,
    Elliptic = 1,
    Lasso = 2,
    MagicWand = 3,
    SelectAll = 4,
    UnselectAll = 5,
    Invert = 6,
};

// The selection tools and commands: the view's previous selected area, or none.
class CSelectionAction : public CExchangeAction {
public:
    explicit CSelectionAction(SelectionKind kind) : kind_(kind) { InitLabel(); }
    std::string_view Text() const override;
    bool MarksModified() const override { return false; }

    // Set by the command to the area before its change (null: there was none).
    std::unique_ptr<SelectionRegion> region;

protected:
    void Exchange(DocumentObserver& document) override;

private:
    SelectionKind kind_;
};

// Moving the selected area by (dx, dy). Its label reads "Undo Move Selection" in both stacks.
class CMoveSelectionAction : public CUndoAction {
public:
    CMoveSelectionAction(std::int32_t dx = 0, std::int32_t dy = 0) : dx(dx), dy(dy) {
        SetLabel("Undo Move Selection");
    }
    void Undo() override { MoveBack(); }
    void Redo() override { MoveBack(); }

    std::int32_t dx;
    std::int32_t dy;

private:
    // Negating first makes Undo move back and the following Redo move forward again.
    void MoveBack();
};

// Resize Image: the canvas size before the change.
class CCanvasSizeAction : public CExchangeAction {
public:
    CCanvasSizeAction(std::int32_t width = 0, std::int32_t height = 0)
        : width(width), height(height) {
        InitLabel();
    }
    std::string_view Text() const override { return "Resize animation"; }

    std::int32_t width;
    std::int32_t height;

protected:
    void Exchange(DocumentObserver& document) override;
};

}  // namespace mirabel

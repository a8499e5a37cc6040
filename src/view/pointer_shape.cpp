#include "view/pointer_shape.h"

namespace mirabel {

PointerShape ChoosePointer(const PointerState& s) {
    switch (s.mode) {
        case ToolMode::RectSelect:
        case ToolMode::EllipseSelect:
        case ToolMode::LassoSelect:
        case ToolMode::MagicWand:
            if ((s.flags & view_flags::kDragging) || s.overSelectedArea)
                return PointerShape::MoveSelection;
            if (s.mode == ToolMode::RectSelect) return PointerShape::RectSelect;
            if (s.mode == ToolMode::EllipseSelect) return PointerShape::EllipseSelect;
            if (s.mode == ToolMode::LassoSelect) return PointerShape::LassoSelect;
            return PointerShape::MagicWand;
        case ToolMode::Erase:
            return PointerShape::Eraser;
        case ToolMode::FloodFill:
            return s.overPicture ? PointerShape::Bucket : PointerShape::Arrow;
        case ToolMode::PickColor:
            return s.overPicture ? PointerShape::Dropper : PointerShape::Arrow;
        case ToolMode::RectangleShape:
        case ToolMode::EllipseShape:
        case ToolMode::PolygonShape:
            return PointerShape::CrossHair;
        case ToolMode::Pencil:
            return PointerShape::Pencil;
        case ToolMode::Default:
            return (s.flags & view_flags::kDragging) ? PointerShape::DragObjects
                                                     : PointerShape::Arrow;
        case ToolMode::Text:
            return PointerShape::Arrow;
    }
    return PointerShape::Arrow;
}

Point PointerHotSpot(PointerShape shape) {
    switch (shape) {
        case PointerShape::RectSelect:
        case PointerShape::EllipseSelect:
        case PointerShape::LassoSelect:
        case PointerShape::MagicWand:
            return {7, 7};
        case PointerShape::Eraser:
            return {6, 22};
        case PointerShape::Bucket:
            return {8, 22};
        case PointerShape::Dropper:
            return {8, 23};
        case PointerShape::CrossHair:
            return {14, 14};
        case PointerShape::Pencil:
            return {14, 20};
        case PointerShape::Arrow:
        case PointerShape::MoveSelection:
        case PointerShape::DragObjects:
            return {0, 0};
    }
    return {0, 0};
}

bool AutoScrollsInMode(ToolMode mode, std::uint32_t flags) {
    switch (mode) {
        case ToolMode::RectSelect:
        case ToolMode::EllipseSelect:
        case ToolMode::LassoSelect:
        case ToolMode::MagicWand:
        case ToolMode::Pencil:
        case ToolMode::Erase:
        case ToolMode::RectangleShape:
        case ToolMode::EllipseShape:
        case ToolMode::PolygonShape:
            return true;
        case ToolMode::Default:
            return (flags & view_flags::kDragging) != 0;
        default:
            return false;
    }
}

}  // namespace mirabel

/*
 * Gives the pixel of each pointer image that counts as the pointed-at position, in pixels from the
 * image's top-left corner.
 */
#include "view/pointer_shape.h"

namespace mirabel {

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
        case PointerShape::TextInsert:
            return {8, 12};
        case PointerShape::Arrow:
        case PointerShape::MoveSelection:
        case PointerShape::DragObjects:
            return {0, 0};
    }
    // Reached only by a value outside the enumeration. The switch has no default, so a compiler
    // can warn when a new shape is not handled.
    return {0, 0};
}

}  // namespace mirabel

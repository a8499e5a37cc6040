// The pointers the view can show. Each tool says which one it wants (view_tool.h); the images
// are the view's own and the hot spots are part of each shape.
#pragma once

#include "dib/geometry.h"

namespace mirabel {

enum class PointerShape {
    Arrow,
    MoveSelection,  // arrow with a dotted outline below it
    DragObjects,    // arrow with a dotted rectangle
    RectSelect,
    EllipseSelect,
    LassoSelect,
    MagicWand,
    Eraser,
    Bucket,
    Dropper,
    CrossHair,
    Pencil,
    TextInsert,  // an I-beam
};

Point PointerHotSpot(PointerShape shape);

}  // namespace mirabel

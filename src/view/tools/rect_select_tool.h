// The rectangular selection tool (M).
#pragma once

#include "view/tools/drag_select_tool.h"

namespace mirabel {

// Supplies the rectangular case of DragSelectTool: the dragged rectangle becomes the region
// unchanged, and the selection is tagged Rectangular.
class RectSelectTool : public DragSelectTool {
protected:
    PointerShape OwnPointer() const override { return PointerShape::RectSelect; }
    QRegion Shape(const QRect& rect) const override { return QRegion(rect); }
    SelectionKind kind() const override { return SelectionKind::Rectangular; }
};

}  // namespace mirabel

// The elliptical selection tool (Shift+M): the ellipse inscribed in the dragged rectangle.
#pragma once

#include "view/tools/drag_select_tool.h"

namespace mirabel {

class EllipseSelectTool : public DragSelectTool {
protected:
    PointerShape OwnPointer() const override { return PointerShape::EllipseSelect; }
    QRegion Shape(const QRect& rect) const override { return QRegion(rect, QRegion::Ellipse); }
    SelectionKind kind() const override { return SelectionKind::Elliptic; }
};

}  // namespace mirabel

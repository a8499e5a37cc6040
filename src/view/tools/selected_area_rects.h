// The selected area as the pixel tools clip to it: its rectangles in the coordinates of the
// object being changed.
#pragma once

#include "dib/geometry.h"
#include "effects/stroke_mask.h"
#include "view/tool_context.h"

namespace mirabel {

// The selected area's rectangles shifted by -origin into rects; null when there is no area.
inline const AreaRects* SelectedAreaRects(ToolContext& context, Point origin, AreaRects& rects) {
    const SelectionRegion* area = context.selectedArea();
    if (!area || area->IsEmpty()) return nullptr;
    rects = area->Rects();
    for (Rect& r : rects) {
        r.left -= origin.x;
        r.right -= origin.x;
        r.top -= origin.y;
        r.bottom -= origin.y;
    }
    return &rects;
}

}  // namespace mirabel

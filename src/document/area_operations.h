// What Delete, Cut, Copy and Copy Merged do with the selected area's pixels of the picture's
// visible selected objects, free of any window.
#pragma once

#include <optional>
#include <vector>

#include "formats/clipboard_block.h"
#include "model/picture.h"
#include "platform/region/selection_region.h"
#include "undo/image_actions.h"

namespace mirabel {

// Sets alpha 0 under the area in every visible selected object, bottom to top; an object left
// with a transparent margin is cut down to its opaque box and moved by the cut, one cleared
// completely keeps its size and place. The old pixels and positions go into `action`. True
// when at least one object reached the area's bounding box.
bool ClearSelectedArea(CPicture& picture, const SelectionRegion& area, CImageReplaceAction& action);

// The area's pixels of each visible selected object reaching the area's bounding box (the
// intersection of the object and that box; pixels outside the area transparent black), or
// the whole images without an area, bottom to top with the objects' transparencies.
std::vector<ClipboardItem> CopySelectedArea(const CPicture& picture, const SelectionRegion* area);

// The pieces of Copy (the canvas standing in for a missing area) merged bottom to top into
// one image with transparency 0; none when no object reaches the area.
std::optional<ClipboardItem> CopyMergedArea(const CPicture& picture, const SelectionRegion* area);

}  // namespace mirabel

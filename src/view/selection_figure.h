// The outline of the selected area as the view draws it: an image and a mask (black where the
// outline shows) at one zoom, and where their top-left corner lies relative to the picture
// rectangle's top-left corner in window pixels.
#pragma once

#include <cstdint>
#include <optional>

#include "dib/dib.h"
#include "dib/geometry.h"
#include "platform/region/selection_region.h"

namespace mirabel {

struct SelectionFigure {
    DibPtr image;  // null: nothing to draw
    DibPtr mask;
    Point origin;
};

// The region in window pixels at a zoom: each picture pixel covers z x z window pixels above
// 1; at -n a window pixel is covered when any of its n x n picture pixels is, so that thin
// areas stay visible when reduced.
SelectionRegion ZoomRegion(const SelectionRegion& region, int zoom);

// The one-pixel outline along the inner edge of the zoomed region, dashed in black and colour
// (0x00BBGGRR) in runs of four along the diagonals. With a clip (window pixels relative to the
// picture's corner) only the outline inside it is drawn, so that a large area at a high zoom
// costs no more than the window shows. An empty region, or one whose figure would exceed the
// limit, has no figure.
SelectionFigure CreateFigureDIB(const SelectionRegion& region, int zoom, std::uint32_t color,
                                std::uint8_t alpha, std::optional<Rect> clip = std::nullopt);

// Largest figure built, in window pixels of its bounding box.
inline constexpr std::int64_t kMaxFigurePixels = std::int64_t{1} << 27;

}  // namespace mirabel

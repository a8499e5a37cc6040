// The pen strokes of the pencil and the eraser: a segment drawn with a thick pen into a byte
// mask over the segment's box, and that mask applied to an image's alpha, hard or with softened
// edges. Everything works in working-area coordinates (the image the strokes change starts at
// 0, 0); the selected area, when there is one, is given as disjoint rectangles in the same
// coordinates.
#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "dib/geometry.h"

namespace mirabel {

// One byte per pixel, 0 or 255, rows padded to 4 bytes; position is the box's top-left corner.
struct StrokeMask {
    Point position;
    std::int32_t width = 0, height = 0, stride = 0;
    std::vector<std::uint8_t> bits;

    std::uint8_t At(std::int32_t x, std::int32_t y) const {
        return bits[static_cast<std::size_t>(y) * stride + x];
    }
};

// The selected area in working-area coordinates; null for none.
using AreaRects = std::vector<Rect>;

// Softening size from a degree in percent of the pen width (truncated); below 2 means none.
inline std::int32_t SofteningSize(std::int32_t degree, std::int32_t width) {
    return degree * width / 100;
}

// The segment p0 -> p1 drawn with a pen of the given width (round caps, or square caps reaching
// half the width past each end) inside the working area of the given size and the selected
// area; a zero-length segment draws the cap alone. Nothing when the box is empty.
std::optional<StrokeMask> BuildStrokeMask(Size area, Point p0, Point p1, std::int32_t width,
                                          std::int32_t s, bool roundCap, const AreaRects* region);

// Raises (add) or lowers (subtract) the alpha of a 32-bit image under the mask by amount,
// clamped to 0..255. With s >= 2 the change at each pixel of the mask's box is
// floor(n * amount / k^2), n the covered pixels of the k x k window around it, k = min(s, mask
// width, mask height). Only pixels inside the selected area change; with a guide (a 32-bit image
// of the same size) only pixels whose guide alpha is above 0.
void AddMaskAlpha(std::uint8_t* dib32, const StrokeMask& mask, std::int32_t amount, std::int32_t s,
                  const AreaRects* region, const std::uint8_t* guide);
void SubtractMaskAlpha(std::uint8_t* dib32, const StrokeMask& mask, std::int32_t amount,
                       std::int32_t s, const AreaRects* region);

}  // namespace mirabel

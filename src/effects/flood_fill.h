// The seed fills of the flood fill tool on a 32-bit image: a colour fill of the pixels close to
// the seed's colour, and a fill of transparent pixels. Both fill either the area 4-connected to
// the seed or every qualifying pixel, and stay inside the selected area when there is one
// (disjoint rectangles in the image's own coordinates).
#pragma once

#include <cstdint>

#include "dib/geometry.h"
#include "effects/stroke_mask.h"

namespace mirabel {

// Pixels with alpha above 0 whose red, green and blue each lie within tolerance of the seed's
// get the colour (0x00BBGGRR) at alpha composed over them with the exact "over" rule; the seed
// itself is always filled. Returns the number of pixels filled.
std::int64_t FloodFillColor(std::uint8_t* dib32, Point seed, std::int32_t tolerance, bool connected,
                            std::uint32_t color, std::uint8_t alpha, const AreaRects* region);

// Pixels with alpha 0 are set to the colour (0x00BBGGRR) at alpha, replaced. The seed must be
// transparent. Returns the number of pixels filled.
std::int64_t FloodFillTransparent(std::uint8_t* dib32, Point seed, bool connected,
                                  std::uint32_t color, std::uint8_t alpha, const AreaRects* region);

}  // namespace mirabel

// The magic wand's choice of pixels on a flattened picture: those whose red, green and blue lie
// within the tolerance of the seed's and whose alpha is on the same side of 128 as the seed's,
// either 4-connected to the seed or anywhere in the image.
#pragma once

#include <cstdint>

#include "dib/geometry.h"
#include "model/picture.h"
#include "platform/region/selection_region.h"

namespace mirabel {

// `image` is a 32-bit block; the seed is clamped into it. An empty image gives an empty region.
SelectionRegion WandRegion(const std::uint8_t* image, Point seed, int tolerance, bool connected);

// The same region on the picture's merged image of the given canvas size, merged a row at a
// time so that no copy of the whole picture is made. Throws std::bad_alloc when memory runs out.
SelectionRegion WandRegion(const CPicture& picture, Size canvas, Point seed, int tolerance,
                           bool connected);

}  // namespace mirabel

// Colouring of rasterised shapes and text banners: each pixel of a class image (0 outline or
// text, 1 interior, 2 or more outside) gets a solid colour or a gradient colour, and the edges
// between the classes are smoothed through a 3 x 3 weighted neighbourhood.
#pragma once

#include <cstdint>

#include "dib/dib.h"

namespace mirabel {

// Colours in 0x00BBGGRR. Mode 0 colours class 0 with color1 and class 1 with color2; modes 1..5
// colour both classes with GradientColor(color1, color2, size, mode - 1, position).
struct ShapeColours {
    std::uint32_t color1 = 0;
    std::uint32_t color2 = 0;
    std::uint16_t mode = 0;
    std::uint16_t pad = 0;
};

// The gradient colour at (x, y) of a W x H image, 0x00BBGGRR. Modes: 0 left to right, 1 top to
// bottom, 2 from the top-left corner, 3 from the bottom-left corner, 4 from the edges to the
// centre. Each channel is color1 + trunc((color2 - color1) * t), clamped to 0..255.
std::uint32_t GradientColor(std::uint32_t color1, std::uint32_t color2, std::int32_t width,
                            std::int32_t height, int mode, std::int32_t x, std::int32_t y);

// A 32-bit image of the class image's size (classes: one byte per pixel, top row first, rows of
// exactly width bytes). With smooth, a pixel whose nine neighbours (outside the image counting
// as class 2) share one class is opaque (class 0 or 1) or transparent (class 2); any other pixel
// gets alpha floor(255 * w / 16) and the w-weighted mean of its class 0 and 1 neighbours'
// colours, weights 1 2 1 / 2 4 2 / 1 2 1 and w their total. Without smooth every class 0 or 1
// pixel is opaque in its own colour. Null when memory runs out or the size is not positive.
DibPtr ColourClassImage(const std::uint8_t* classes, std::int32_t width, std::int32_t height,
                        const ShapeColours& colours, bool smooth);

}  // namespace mirabel

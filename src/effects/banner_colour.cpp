/*
 * Unpacks a 1-bit DIB mask into one class byte per pixel, top row first, and has ColourClassImage
 * turn that map into the returned image.
 */
#include "effects/banner_colour.h"

#include <new>
#include <vector>

namespace mirabel {

DibPtr ColourBanner(const std::uint8_t* mask, const ShapeColours& colours, bool smooth) {
    if (!mask || DibBitCount(mask) != 1) return {};
    const std::int32_t w = DibWidth(mask), h = DibHeight(mask);
    if (w <= 0 || h <= 0) return {};
    std::vector<std::uint8_t> classes;
    try {
        classes.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h));
    } catch (const std::bad_alloc&) {
        return {};
    }
    const std::uint8_t* bits = DibBits(mask);
    const std::int64_t stride = DibStride(w, 1);
    for (std::int32_t y = 0; y < h; ++y) {
        // DIB rows lie bottom up, so with h = 3 the top row, y = 0, is read from stored row 2.
        const std::uint8_t* row = bits + stride * (h - 1 - y);
        std::uint8_t* out = classes.data() + static_cast<std::size_t>(y) * w;
        // The leftmost pixel is the highest bit: x = 10 reads byte 1 shifted right by 5.
        for (std::int32_t x = 0; x < w; ++x) {
            // Text (bit 0) is class 0, coloured with color1 in mode 0; background is class 2.
            out[x] = ((row[x >> 3] >> (7 - (x & 7))) & 1) ? 2 : 0;
        }
    }
    return ColourClassImage(classes.data(), w, h, colours, smooth);
}

}  // namespace mirabel

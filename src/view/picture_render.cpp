#include "view/picture_render.h"

#include <cstring>
#include <vector>

namespace mirabel {

void FillOpaqueCheckerboard(std::uint8_t* target, Point phase) {
    const Dib32View v = View32(target);
    if (v.width <= 0 || v.height <= 0) return;
    constexpr std::uint32_t kWhite = 0xFFFFFFFFu, kGrey = 0xFFD4D4D4u;
    // One row for each band parity, then every row is a copy of one of the two. Bands divide
    // truncating toward zero, as the canvas-fixed phase of FillCheckerboard does.
    std::vector<std::uint32_t> rows(std::size_t(v.width) * 2);
    std::uint32_t* even = rows.data();
    std::uint32_t* odd = even + v.width;
    for (std::int32_t x = 0; x < v.width; ++x) {
        const bool oddBand = (((std::int64_t{x} + phase.x) / 8) & 1) != 0;
        even[x] = oddBand ? kGrey : kWhite;
        odd[x] = oddBand ? kWhite : kGrey;
    }
    const std::size_t bytes = std::size_t(v.width) * 4;
    for (std::int32_t y = 0; y < v.height; ++y) {
        const bool oddRow = (((std::int64_t{y} + phase.y) / 8) & 1) != 0;
        std::memcpy(v.Row(y), oddRow ? odd : even, bytes);
    }
}

void RenderPictureArea(const CPicture& picture, int zoom, Point offset,
                       const FloatingImage& floating, std::uint8_t* target) {
    if (!target || DibBitCount(target) != 32) return;
    // The view shows opaque pixels: the checkerboard is written with full alpha.
    FillOpaqueCheckerboard(target, offset);
    picture.DrawWithFloating(target, offset, zoom, floating.target, floating.image,
                             floating.position, floating.transparency);
    picture.DrawSelectionFrames(target, offset, zoom);
}

}  // namespace mirabel

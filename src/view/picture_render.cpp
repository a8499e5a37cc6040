#include "view/picture_render.h"

namespace mirabel {

void FillOpaqueCheckerboard(std::uint8_t* target, Point phase) {
    FillCheckerboardOpaque(target, 255, 255, 255, 212, 212, 212, phase.x, phase.y);
}

void RenderPictureArea(const CPicture& picture, int zoom, Point offset,
                       const FloatingImage& floating, std::uint8_t* target) {
    if (!target || DibBitCount(target) != 32) return;
    RenderPictureArea(picture, zoom, offset, floating, RowsOf(target));
}

void RenderPictureArea(const CPicture& picture, int zoom, Point offset,
                       const FloatingImage& floating, const PixelRows& target) {
    if (!target.first) return;
    // About 200 KB of a 1600-pixel-wide view: a band stays in the second-level cache.
    constexpr std::int32_t kBandRows = 32;
    for (std::int32_t y = 0; y < target.height; y += kBandRows) {
        const PixelRows band = target.Band(y, kBandRows);
        const Point at{offset.x, offset.y + y};
        // The view shows opaque pixels: the checkerboard is written with full alpha.
        FillCheckerboardOpaque(band, 255, 255, 255, 212, 212, 212, at.x, at.y);
        picture.DrawWithFloating(band, at, zoom, floating.target, floating.image, floating.position,
                                 floating.transparency);
    }
    picture.DrawSelectionFrames(target, offset, zoom);
}

}  // namespace mirabel

#include "view/picture_render.h"

#include "platform/threads/parallel_rows.h"

namespace mirabel {

void FillOpaqueCheckerboard(const PixelRows& target, Point phase) {
    FillCheckerboardOpaque(target, 255, 255, 255, 212, 212, 212, phase.x, phase.y);
}

void FillOpaqueCheckerboard(std::uint8_t* target, Point phase) {
    FillOpaqueCheckerboard(RowsOf(target), phase);
}

void RenderPictureArea(const CPicture& picture, int zoom, Point offset,
                       const FloatingImage& floating, std::uint8_t* target) {
    RenderPictureArea(picture, zoom, offset, floating, RowsOf(target));
}

void RenderPictureArea(const CPicture& picture, int zoom, Point offset,
                       const FloatingImage& floating, const PixelRows& target) {
    if (!target.first) return;
    // About 200 KB of a 1600-pixel-wide view: a band stays in the second-level cache. The
    // bands are independent, so they are drawn across the cores with the same pixels.
    constexpr std::int32_t kBandRows = 32;
    const std::int32_t bands = (target.height + kBandRows - 1) / kBandRows;
    ParallelRows(bands, std::int64_t{target.width} * kBandRows * 4,
                 [&](std::int32_t first, std::int32_t last) {
                     for (std::int32_t i = first; i < last; ++i) {
                         const std::int32_t y = i * kBandRows;
                         const PixelRows band = target.Band(y, kBandRows);
                         const Point at{offset.x, offset.y + y};
                         // The view shows opaque pixels: the checkerboard has full alpha.
                         FillOpaqueCheckerboard(band, at);
                         picture.DrawWithFloating(band, at, zoom, floating.target, floating.image,
                                                  floating.position, floating.transparency);
                     }
                 });
    picture.DrawSelectionFrames(target, offset, zoom);
}

}  // namespace mirabel

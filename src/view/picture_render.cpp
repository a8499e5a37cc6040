#include "view/picture_render.h"

namespace mirabel {

void RenderPictureArea(const CPicture& picture, int zoom, Point offset,
                       const FloatingImage& floating, std::uint8_t* target) {
    if (!target || DibBitCount(target) != 32) return;
    FillCheckerboard(target, 255, 255, 255, 212, 212, 212, offset.x, offset.y);
    // The checkerboard leaves alpha alone; the view shows opaque pixels.
    const Dib32View v = View32(target);
    for (std::size_t i = 0, n = std::size_t(v.width) * v.height; i < n; ++i) v.bits[i] |= 0xFF000000u;
    picture.DrawWithFloating(target, offset, zoom, floating.target, floating.image,
                             floating.position, floating.transparency);
    picture.DrawSelectionFrames(target, offset, zoom);
}

}  // namespace mirabel

#include "view/picture_render.h"

namespace mirabel {

void FillOpaqueCheckerboard(std::uint8_t* target, Point phase) {
    FillCheckerboardOpaque(target, 255, 255, 255, 212, 212, 212, phase.x, phase.y);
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

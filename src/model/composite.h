// Compositing of 32-bit images: the fixed-point drawing blend at every zoom, thumbnails, and the
// exact "over" used for merging.
#pragma once

#include <cstdint>

#include "dib/dib.h"
#include "dib/geometry.h"

namespace mirabel {

// The drawing blend of one source pixel over one destination pixel, with the object's
// transparency t subtracted from the source alpha. This scalar rule is the reference every
// vectorised path must match byte for byte.
inline std::uint32_t BlendPixelReference(std::uint32_t dst, std::uint32_t src, std::uint32_t t) {
    const std::uint32_t raw = src >> 24;
    if (raw <= t) return dst;
    const std::uint32_t a = raw - t;
    if (a == 255) return src;
    const std::uint32_t w = a * 32768 / 255;
    std::uint32_t out = 0;
    for (int shift = 0; shift < 32; shift += 8) {
        const std::uint32_t d = (dst >> shift) & 0xFF, s = (src >> shift) & 0xFF;
        out |= (2 * ((d * (32768 - w)) >> 16) + 2 * ((s * w) >> 16)) << shift;
    }
    return out;
}

// Blends n contiguous source pixels onto n destination pixels with the rule above.
void BlendSpan(std::uint32_t* dst, const std::uint32_t* src, std::int32_t n, std::uint32_t t);

// Which instruction set BlendSpan uses; tests force each one that the processor has.
enum class BlendIsa { Scalar, Sse2, Avx2 };
BlendIsa ActiveBlendIsa();
bool BlendIsaAvailable(BlendIsa isa);
void SetBlendIsa(BlendIsa isa);

// Zoom 1: the source placed at sourcePos in canvas pixels onto the target whose top-left pixel
// is at targetPos.
void CompositeImage(std::uint8_t* target, Point targetPos, const std::uint8_t* source,
                    Point sourcePos, std::uint32_t t);
// Magnification z >= 2: targetPos is in magnified pixels, sourcePos in canvas pixels.
void CompositeImageZoomIn(std::uint8_t* target, Point targetPos, const std::uint8_t* source,
                          Point sourcePos, std::int32_t z, std::uint32_t t);
// Reduction f >= 2: one pixel of every f x f block is sampled.
void CompositeImageZoomOut(std::uint8_t* target, Point targetPos, const std::uint8_t* source,
                           Point sourcePos, std::int32_t f, std::uint32_t t);
// Picks one of the three by zoom (1, z >= 2 or -f); 0 and -1 draw at actual size.
void CompositeZoomed(std::uint8_t* target, Point targetOrigin, const std::uint8_t* source,
                     Point sourcePos, int zoom, std::uint32_t t);
// The same four onto rows anywhere in memory (a band of a target, a window's image).
void CompositeImage(const PixelRows& target, Point targetPos, const std::uint8_t* source,
                    Point sourcePos, std::uint32_t t);
void CompositeImageZoomIn(const PixelRows& target, Point targetPos, const std::uint8_t* source,
                          Point sourcePos, std::int32_t z, std::uint32_t t);
void CompositeImageZoomOut(const PixelRows& target, Point targetPos, const std::uint8_t* source,
                           Point sourcePos, std::int32_t f, std::uint32_t t);
void CompositeZoomed(const PixelRows& target, Point targetOrigin, const std::uint8_t* source,
                     Point sourcePos, int zoom, std::uint32_t t);

// Draws source into a small target at scale/32768 (at most 65535), for thumbnails, with the
// object's transparency t (0: as stored).
void DrawScaled(std::uint8_t* target, const std::uint8_t* source, Point offset, std::int32_t scale,
                std::uint32_t t = 0);

// Exact "over" of an upper pixel (colour c2, alpha a2) onto a lower one (c1, a1).
std::uint32_t OverExact(std::uint32_t lower, std::uint32_t upper);

struct MergedImage {
    DibPtr dib;
    Point position;
};
// The union of both rectangles, the upper image merged over the lower with exact "over".
MergedImage MergeTwo(const std::uint8_t* lower, Point lowerPosition,
                     std::uint32_t lowerTransparency, const std::uint8_t* upper,
                     Point upperPosition, std::uint32_t upperTransparency);

// A 32-bit image whose every pixel is colour (0x00BBGGRR) with the given alpha.
DibPtr CreateFilledDib(std::int32_t width, std::int32_t height, std::uint32_t color,
                       std::uint8_t alpha);

}  // namespace mirabel

/*
 * Draws 32-bit images over 32-bit pixel rows at 1:1, at whole-number zooms or at a fixed-point
 * scale, and merges two images into a new one. Each drawing routine places source and target in
 * one coordinate system, clips them by rectangle intersection in 64-bit arithmetic, and passes the
 * surviving rows to BlendSpan. Routines that resample first copy the chosen source pixels into a
 * small stack buffer, because BlendSpan reads its source contiguously. MergeTwo goes another way:
 * it works out each pixel with OverExact, which computes the alpha of the result as well as its
 * colours.
 */
#include "model/composite.h"

#include <algorithm>

namespace mirabel {

namespace {

// Source pixels of a zoomed span are gathered into this many at a time, on the stack, so that
// drawing never allocates and the vectorised blend still sees contiguous input.
constexpr std::int32_t kGather = 256;

// Null counts as not 32-bit, so callers that test this return early for a missing image as well as
// for one of another depth.
bool Is32(const std::uint8_t* dib) { return dib && DibBitCount(dib) == 32; }

// Canvas (or zoomed) rectangle of an image placed at pos.
Rect PlacedRect(const ConstDib32View& v, std::int64_t x, std::int64_t y) {
    // The sums are 64-bit, so an image placed near the 32-bit limit gets a right or bottom edge
    // past it instead of wrapping negative.
    return {x, y, x + v.width, y + v.height};
}

}  // namespace

void CompositeImage(const PixelRows& dst, Point targetPos, const std::uint8_t* source,
                    Point sourcePos, std::uint32_t t) {
    // Effective alpha is the pixel's alpha less t, at most 255 - t, so from t = 255 on nothing
    // could show.
    if (!dst.first || !Is32(source) || t >= 255) return;
    const ConstDib32View src = ConstView32(source);
    const Rect tr{targetPos.x, targetPos.y, std::int64_t{targetPos.x} + dst.width,
                  std::int64_t{targetPos.y} + dst.height};
    // Both rectangles are in canvas coordinates. With a target 100 wide at x = 10 and a source 50
    // wide at x = -5, the overlap is 10 to 45: 35 pixels, starting at target column 0 and source
    // column 15.
    const Rect r = tr.Intersect(PlacedRect(src, sourcePos.x, sourcePos.y));
    if (r.IsEmpty()) return;
    const auto n = static_cast<std::int32_t>(r.Width());
    for (std::int64_t y = r.top; y < r.bottom; ++y) {
        std::uint32_t* d =
            dst.Row(static_cast<std::int32_t>(y - targetPos.y)) + (r.left - targetPos.x);
        const std::uint32_t* s =
            src.Row(static_cast<std::int32_t>(y - sourcePos.y)) + (r.left - sourcePos.x);
        BlendSpan(d, s, n, t);
    }
}

// targetPos is in zoomed pixels while sourcePos is in unzoomed ones, so only the source position
// and size are multiplied by z. Each source pixel becomes a z by z square, clipped to the target.
void CompositeImageZoomIn(const PixelRows& dst, Point targetPos, const std::uint8_t* source,
                          Point sourcePos, std::int32_t z, std::uint32_t t) {
    if (!dst.first || !Is32(source) || t >= 255 || z < 1) return;
    const ConstDib32View src = ConstView32(source);
    const std::int64_t sx = std::int64_t{sourcePos.x} * z, sy = std::int64_t{sourcePos.y} * z;
    const Rect placed{sx, sy, (std::int64_t{sourcePos.x} + src.width) * z,
                      (std::int64_t{sourcePos.y} + src.height) * z};
    const Rect tr{targetPos.x, targetPos.y, std::int64_t{targetPos.x} + dst.width,
                  std::int64_t{targetPos.y} + dst.height};
    const Rect r = tr.Intersect(placed);
    if (r.IsEmpty()) return;
    std::uint32_t gather[kGather];
    for (std::int64_t y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* srow = src.Row(static_cast<std::int32_t>((y - sy) / z));
        std::uint32_t* drow = dst.Row(static_cast<std::int32_t>(y - targetPos.y));
        for (std::int64_t x0 = r.left; x0 < r.right; x0 += kGather) {
            const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(kGather, r.right - x0));
            std::int64_t rel = x0 - sx;
            // Clipping can start in the middle of an enlarged pixel, and so can every later chunk,
            // so the phase is recomputed here. For z = 3 and rel = 7, sxIdx is 2 and phase is 1:
            // source pixel 2 is used twice more before pixel 3 begins. The loop then steps without
            // dividing.
            std::int64_t sxIdx = rel / z, phase = rel % z;
            for (std::int32_t i = 0; i < n; ++i) {
                gather[i] = srow[sxIdx];
                if (++phase == z) {
                    phase = 0;
                    ++sxIdx;
                }
            }
            BlendSpan(drow + (x0 - targetPos.x), gather, n, t);
        }
    }
}

// Nearest sampling: one source pixel is taken out of every f in each direction, with no averaging.
// targetPos is in reduced pixels, sourcePos in full-size ones.
void CompositeImageZoomOut(const PixelRows& dst, Point targetPos, const std::uint8_t* source,
                           Point sourcePos, std::int32_t f, std::uint32_t t) {
    if (!dst.first || !Is32(source) || t >= 255 || f < 1) return;
    const ConstDib32View src = ConstView32(source);
    // Divisions truncate toward zero, as the placement rule asks.
    const std::int64_t left = sourcePos.x / f, top = sourcePos.y / f;
    // Both edges are divided, not the size, so the drawn width depends on the position. A source 3
    // wide at f = 2 covers 0 to 1 when placed at x = 0, but 0 to 2 at x = 1, reading columns 0 and
    // 2. The last column read stays inside the source, and an image narrower than f can vanish.
    const Rect placed{left, top, (std::int64_t{sourcePos.x} + src.width) / f,
                      (std::int64_t{sourcePos.y} + src.height) / f};
    const Rect tr{targetPos.x, targetPos.y, std::int64_t{targetPos.x} + dst.width,
                  std::int64_t{targetPos.y} + dst.height};
    const Rect r = tr.Intersect(placed);
    if (r.IsEmpty()) return;
    std::uint32_t gather[kGather];
    for (std::int64_t y = r.top; y < r.bottom; ++y) {
        const std::uint32_t* srow = src.Row(static_cast<std::int32_t>((y - top) * f));
        std::uint32_t* drow = dst.Row(static_cast<std::int32_t>(y - targetPos.y));
        for (std::int64_t x0 = r.left; x0 < r.right; x0 += kGather) {
            const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(kGather, r.right - x0));
            const std::uint32_t* s = srow + (x0 - left) * f;
            for (std::int32_t i = 0; i < n; ++i) gather[i] = s[static_cast<std::ptrdiff_t>(i) * f];
            BlendSpan(drow + (x0 - targetPos.x), gather, n, t);
        }
    }
}

void CompositeImage(std::uint8_t* target, Point targetPos, const std::uint8_t* source,
                    Point sourcePos, std::uint32_t t) {
    CompositeImage(RowsOf(target), targetPos, source, sourcePos, t);
}

void CompositeImageZoomIn(std::uint8_t* target, Point targetPos, const std::uint8_t* source,
                          Point sourcePos, std::int32_t z, std::uint32_t t) {
    CompositeImageZoomIn(RowsOf(target), targetPos, source, sourcePos, z, t);
}

void CompositeImageZoomOut(std::uint8_t* target, Point targetPos, const std::uint8_t* source,
                           Point sourcePos, std::int32_t f, std::uint32_t t) {
    CompositeImageZoomOut(RowsOf(target), targetPos, source, sourcePos, f, t);
}

void CompositeZoomed(std::uint8_t* target, Point targetOrigin, const std::uint8_t* source,
                     Point sourcePos, int zoom, std::uint32_t t) {
    CompositeZoomed(RowsOf(target), targetOrigin, source, sourcePos, zoom, t);
}

void CompositeZoomed(const PixelRows& target, Point targetOrigin, const std::uint8_t* source,
                     Point sourcePos, int zoom, std::uint32_t t) {
    // Zooms of -1, 0 and 1 all draw at 1:1. A zoom of 3 enlarges three times and -3 keeps every
    // third pixel.
    if (zoom >= 2)
        CompositeImageZoomIn(target, targetOrigin, source, sourcePos, zoom, t);
    else if (zoom <= -2)
        CompositeImageZoomOut(target, targetOrigin, source, sourcePos, -zoom, t);
    else
        CompositeImage(target, targetOrigin, source, sourcePos, t);
}

// scale is a fixed-point factor with 32768 meaning 1:1, and the accepted range ends just below
// double size. offset is in unscaled source pixels, so it is scaled together with the image.
void DrawScaled(std::uint8_t* target, const std::uint8_t* source, Point offset, std::int32_t scale,
                std::uint32_t t) {
    if (!Is32(target) || !Is32(source) || scale <= 0 || scale > 65535) return;
    const Dib32View dst = View32(target);
    const ConstDib32View src = ConstView32(source);
    const std::int64_t s = scale;
    // Arithmetic shifts floor, also for negative offsets.
    const Rect placed{(std::int64_t{offset.x} * s) >> 15, (std::int64_t{offset.y} * s) >> 15,
                      ((std::int64_t{offset.x} + src.width) * s) >> 15,
                      ((std::int64_t{offset.y} + src.height) * s) >> 15};
    const Rect r = placed.Intersect(Rect{0, 0, dst.width, dst.height});
    if (r.IsEmpty()) return;
    std::uint32_t gather[kGather];
    for (std::int64_t y = r.top; y < r.bottom; ++y) {
        // Maps a target row back to its source row. With s = 16384 and offset 10, row 5 gives 10 -
        // 10 = 0. The clamp matters because the placed edge was floored: with s = 20000 and offset
        // 1 the image starts at row 0, which maps back to -1 and must be raised to 0.
        const std::int64_t sy =
            std::clamp<std::int64_t>(y * 32768 / s - offset.y, 0, src.height - 1);
        const std::uint32_t* srow = src.Row(static_cast<std::int32_t>(sy));
        std::uint32_t* drow = dst.Row(static_cast<std::int32_t>(y));
        for (std::int64_t x0 = r.left; x0 < r.right; x0 += kGather) {
            const auto n = static_cast<std::int32_t>(std::min<std::int64_t>(kGather, r.right - x0));
            for (std::int32_t i = 0; i < n; ++i) {
                const std::int64_t sx =
                    std::clamp<std::int64_t>((x0 + i) * 32768 / s - offset.x, 0, src.width - 1);
                gather[i] = srow[sx];
            }
            BlendSpan(drow + x0, gather, n, t);
        }
    }
}

namespace {

// floor(n / a) for n < 2^17 and 1 <= a <= 255 as a multiply: with m = ceil(2^40 / a) the error
// n (m - 2^40 / a) / 2^40 stays below 2^-23, less than the gap 1/a between n / a and the next
// integer, so the quotient is exact.
struct Reciprocals {
    // Entry 0 stays 0, so a divisor must be at least 1. Entries reach 2^40, and with n below 2^17
    // the product fits in 64 bits.
    std::uint64_t m[256] = {};
    constexpr Reciprocals() {
        for (std::uint64_t a = 1; a < 256; ++a) m[a] = ((std::uint64_t{1} << 40) + a - 1) / a;
    }
};
constexpr Reciprocals kReciprocals;

inline std::uint32_t DivideBy(std::uint32_t n, std::uint32_t a) {
    return static_cast<std::uint32_t>((n * kReciprocals.m[a]) >> 40);
}

}  // namespace

// Puts upper over lower, with colours not premultiplied by alpha on input or output.
std::uint32_t OverExact(std::uint32_t lower, std::uint32_t upper) {
    const std::uint32_t a1 = lower >> 24, a2 = upper >> 24;
    // Shortcuts that the rule itself yields exactly: two transparent pixels give 0, a
    // transparent upper pixel keeps the lower one, an opaque upper pixel or a transparent lower
    // one gives the upper pixel.
    if (a1 == 0 && a2 == 0) return 0;
    if (a2 == 0) return lower;
    if (a2 == 255 || a1 == 0) return upper;
    // Past the shortcuts both alphas are at least 1, so a cannot be 0 as a divisor. Two alphas of
    // 128 give 255 - 127 * 127 / 255 = 255 - 63 = 192.
    const std::uint32_t a = 255 - (255 - a1) * (255 - a2) / 255;
    std::uint32_t out = a << 24;
    for (int shift = 0; shift < 24; shift += 8) {
        const std::uint32_t c1 = (lower >> shift) & 0xFF, c2 = (upper >> shift) & 0xFF;
        // The dividend is at most 255 * 255 = 65025, within the range DivideBy is exact for. With
        // both alphas 128, lower 0 and upper 255, it is 128 * 255 = 32640, and dividing by 192
        // gives 170.
        std::uint32_t c = DivideBy((255 - a2) * a1 * c1 / 255 + a2 * c2, a);
        if (c > 255) c = 255;
        out |= c << shift;
    }
    return out;
}

namespace {

// The pixel with its alpha reduced by t (0 when not above t).
inline std::uint32_t WithTransparency(std::uint32_t px, std::uint32_t t) {
    const std::uint32_t a = px >> 24;
    return (px & 0x00FFFFFFu) | ((a > t ? a - t : 0) << 24);
}

}  // namespace

// The result covers the union of both images and carries the canvas position of its top-left
// corner. It is empty if either input is not 32-bit, the union exceeds 32-bit sizes or the
// allocation fails.
MergedImage MergeTwo(const std::uint8_t* lower, Point lowerPosition,
                     std::uint32_t lowerTransparency, const std::uint8_t* upper,
                     Point upperPosition, std::uint32_t upperTransparency) {
    if (!Is32(lower) || !Is32(upper)) return {};
    const ConstDib32View lo = ConstView32(lower), up = ConstView32(upper);
    const Rect lr = PlacedRect(lo, lowerPosition.x, lowerPosition.y);
    const Rect ur = PlacedRect(up, upperPosition.x, upperPosition.y);
    // The union may hold areas that neither image covers; they become 0. A lower image 20 wide at
    // x = 10 and an upper one 10 wide at x = -5 give a width of 35, with columns 10 to 14 empty.
    const Rect u = lr.Union(ur);
    if (u.Width() > INT32_MAX || u.Height() > INT32_MAX) return {};
    DibPtr out = CreateDib(static_cast<std::int32_t>(u.Width()),
                           static_cast<std::int32_t>(u.Height()), 32, 0);
    if (!out) return {};
    const Dib32View o = View32(out.get());
    for (std::int64_t y = u.top; y < u.bottom; ++y) {
        std::uint32_t* orow = o.Row(static_cast<std::int32_t>(y - u.top));
        const bool inLowY = y >= lr.top && y < lr.bottom;
        const bool inUpY = y >= ur.top && y < ur.bottom;
        const std::uint32_t* lrow =
            inLowY ? lo.Row(static_cast<std::int32_t>(y - lr.top)) : nullptr;
        const std::uint32_t* urow = inUpY ? up.Row(static_cast<std::int32_t>(y - ur.top)) : nullptr;
        for (std::int64_t x = u.left; x < u.right; ++x) {
            const bool hasLow = lrow && x >= lr.left && x < lr.right;
            const bool hasUp = urow && x >= ur.left && x < ur.right;
            const std::uint32_t l =
                hasLow ? WithTransparency(lrow[x - lr.left], lowerTransparency) : 0;
            std::uint32_t px = l;
            // Where only the lower image lies, its pixel bypasses OverExact and keeps its colour
            // bits even at alpha 0. Where the upper one lies, two transparent pixels become plain
            // 0.
            if (hasUp) px = OverExact(l, WithTransparency(urow[x - ur.left], upperTransparency));
            orow[x - u.left] = px;
        }
    }
    return {std::move(out), {static_cast<std::int32_t>(u.left), static_cast<std::int32_t>(u.top)}};
}

DibPtr CreateFilledDib(std::int32_t width, std::int32_t height, std::uint32_t color,
                       std::uint8_t alpha) {
    DibPtr out = CreateDib(width, height, 32, 0);
    if (!out) return nullptr;
    // color holds red in its low byte, while the pixel holds blue there, so the outer bytes swap:
    // 0x112233 with alpha 255 becomes 0xFF332211. The top byte of color is ignored.
    const std::uint32_t px = (std::uint32_t{alpha} << 24) | ((color & 0xFF) << 16) |
                             (color & 0xFF00) | ((color >> 16) & 0xFF);
    const Dib32View v = View32(out.get());
    // One fill covers the whole image because 32-bit rows need no padding between them.
    std::fill_n(v.bits, static_cast<std::size_t>(v.width) * v.height, px);
    return out;
}

}  // namespace mirabel

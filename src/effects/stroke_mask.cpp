/*
 * Draws a thick pen segment into a byte mask and changes an image's alpha under such a mask.
 * BuildStrokeMask sizes a clipped box around the segment and tests each pixel centre against the
 * pen shape. The add and subtract functions share ApplyMask, which turns the mask into a per-pixel
 * change, filters it by selected area and image bounds, and hands each remaining pixel to a small
 * callback that does the arithmetic. The softening size should be the same in both steps, because
 * the box margin is derived from it.
 */
#include "effects/stroke_mask.h"

#include <algorithm>
#include <cmath>

#include "dib/dib.h"

namespace mirabel {

namespace {

// Which pixels of a box lie in the selected area: one byte per pixel, 1 inside.
std::vector<std::uint8_t> AreaCoverage(const Rect& box, const AreaRects& region) {
    const std::int64_t w = box.Width(), h = box.Height();
    std::vector<std::uint8_t> inside(static_cast<std::size_t>(w * h), 0);
    for (const Rect& r : region) {
        // Rectangles may reach outside the box, so each is clipped first; the row offsets below
        // are then valid indices into inside.
        const Rect c = r.Intersect(box);
        if (c.IsEmpty()) continue;
        for (std::int64_t y = c.top; y < c.bottom; ++y) {
            std::uint8_t* row = inside.data() + (y - box.top) * w;
            std::fill(row + (c.left - box.left), row + (c.right - box.left), std::uint8_t{1});
        }
    }
    return inside;
}

// Used to shrink the stroke's box before the mask is allocated. It may also span gaps between the
// rectangles, so AreaCoverage still decides pixel by pixel.
Rect BoundsOf(const AreaRects& region) {
    Rect b;
    for (const Rect& r : region) b = b.Union(r);
    return b;
}

// Per-pixel change of the mask's box: amount where covered (hard), or the window average.
std::vector<std::int32_t> Changes(const StrokeMask& mask, std::int32_t amount, std::int32_t s) {
    const std::int32_t w = mask.width, h = mask.height;
    std::vector<std::int32_t> change(static_cast<std::size_t>(w) * h, 0);
    if (s < 2) {
        for (std::int32_t y = 0; y < h; ++y)
            for (std::int32_t x = 0; x < w; ++x)
                if (mask.At(x, y) == 255) change[static_cast<std::size_t>(y) * w + x] = amount;
        return change;
    }
    // The window never exceeds the mask's box: s = 9 on a 20 x 5 mask gives k = 5.
    const std::int32_t k = std::min({s, w, h});
    const std::int64_t k2 = std::int64_t{k} * k;
    // Summed counts over the rectangle [0, x) x [0, y): each window sum costs four look-ups, so
    // the cost per pixel does not grow with k.
    const std::int32_t sw = w + 1;
    // The extra first row and column stay zero, so windows touching the top or left edge need no
    // special case.
    std::vector<std::int32_t> sum(static_cast<std::size_t>(sw) * (h + 1), 0);
    for (std::int32_t y = 0; y < h; ++y) {
        std::int32_t rowCount = 0;
        for (std::int32_t x = 0; x < w; ++x) {
            rowCount += mask.At(x, y) == 255;
            sum[static_cast<std::size_t>(y + 1) * sw + x + 1] =
                sum[static_cast<std::size_t>(y) * sw + x + 1] + rowCount;
        }
    }
    // Window edges clamped to the mask, per column and per row, computed once.
    const std::int32_t half = k / 2;
    std::vector<std::int32_t> left(w), right(w);
    for (std::int32_t x = 0; x < w; ++x) {
        // For an even k the window reaches one pixel further left: k = 4 at x = 5 covers columns 3
        // to 6. Clamping cuts the window at the edge while the divisor stays k^2, so places beyond
        // the mask count as uncovered.
        left[x] = std::clamp(x - half, 0, w);
        right[x] = std::clamp(x - half + k, 0, w);
    }
    // floor(n * amount / k^2) for every possible count n, exactly.
    std::vector<std::int32_t> byCount(static_cast<std::size_t>(k2) + 1);
    // The product is formed in 64 bits before dividing. With k = 3, amount 100 and n = 4 the
    // change is 400 / 9 = 44.
    for (std::int64_t n = 0; n <= k2; ++n)
        byCount[static_cast<std::size_t>(n)] = static_cast<std::int32_t>(n * amount / k2);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::int32_t* top =
            sum.data() + static_cast<std::size_t>(std::clamp(y - half, 0, h)) * sw;
        const std::int32_t* bottom =
            sum.data() + static_cast<std::size_t>(std::clamp(y - half + k, 0, h)) * sw;
        std::int32_t* out = change.data() + static_cast<std::size_t>(y) * w;
        for (std::int32_t x = 0; x < w; ++x) {
            const std::int32_t x0 = left[x], x1 = right[x];
            // The top-left rectangle is subtracted twice, once with each strip, so it is added
            // back. The count lies in 0..k^2, which keeps the table index in range.
            out[x] = byCount[static_cast<std::size_t>(bottom[x1] - bottom[x0] - top[x1] + top[x0])];
        }
    }
    return change;
}

// apply receives the pixel, its nonzero change and its image coordinates. A null region means no
// restriction, whereas an empty one lets no pixel through.
template <typename Apply>
void ApplyMask(std::uint8_t* dib32, const StrokeMask& mask, std::int32_t amount, std::int32_t s,
               const AreaRects* region, Apply apply) {
    if (mask.width <= 0 || mask.height <= 0 || amount <= 0) return;
    const Dib32View v = View32(dib32);
    const Rect box{mask.position.x, mask.position.y, std::int64_t{mask.position.x} + mask.width,
                   std::int64_t{mask.position.y} + mask.height};
    std::vector<std::uint8_t> inside;
    if (region) inside = AreaCoverage(box, *region);
    const std::vector<std::int32_t> change = Changes(mask, amount, s);
    for (std::int32_t y = 0; y < mask.height; ++y) {
        const std::int32_t ty = mask.position.y + y;
        // The mask may hang over the image's edges; such rows, and below such columns, are skipped
        // before a pixel is touched.
        if (ty < 0 || ty >= v.height) continue;
        std::uint32_t* row = v.Row(ty);
        for (std::int32_t x = 0; x < mask.width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * mask.width + x;
            const std::int32_t c = change[i];
            if (c == 0 || (region && !inside[i])) continue;
            const std::int32_t tx = mask.position.x + x;
            if (tx < 0 || tx >= v.width) continue;
            apply(row[tx], c, tx, ty);
        }
    }
}

}  // namespace

std::optional<StrokeMask> BuildStrokeMask(Size area, Point p0, Point p1, std::int32_t width,
                                          std::int32_t s, bool roundCap, const AreaRects* region) {
    width = std::max(width, 1);
    // The margin is half the pen plus half the softening window, so that the softened fringe fits
    // in the box. Width 5 and s = 3 give 3 + 2 = 5; the extra 1 below makes the right and bottom
    // edges exclusive.
    const std::int64_t m = (width + 1) / 2 + std::max((s + 1) / 2, 2);
    Rect box{std::int64_t{std::min(p0.x, p1.x)} - m, std::int64_t{std::min(p0.y, p1.y)} - m,
             std::int64_t{std::max(p0.x, p1.x)} + m + 1,
             std::int64_t{std::max(p0.y, p1.y)} + m + 1};
    if (region) box = box.Intersect(BoundsOf(*region));
    box = box.Intersect(Rect{0, 0, area.width, area.height});
    if (box.IsEmpty()) return std::nullopt;

    StrokeMask mask;
    mask.position = {static_cast<std::int32_t>(box.left), static_cast<std::int32_t>(box.top)};
    mask.width = static_cast<std::int32_t>(box.Width());
    mask.height = static_cast<std::int32_t>(box.Height());
    mask.stride = (mask.width + 3) & ~3;
    mask.bits.assign(static_cast<std::size_t>(mask.stride) * mask.height, 0);
    std::vector<std::uint8_t> inside;
    if (region) inside = AreaCoverage(box, *region);

    // The pen's centre lies on a pixel corner for even widths and on a pixel centre for odd
    // ones, so that a dot covers exactly width pixels across.
    const double offset = (width % 2) ? 0.5 : 0.0;
    // A dot at x = 10 covers columns 9 and 10 with width 2 (centre 10.0), and columns 9 to 11 with
    // width 3 (centre 10.5).
    const double ax = p0.x + offset, ay = p0.y + offset;
    const double dx = double(p1.x) - p0.x, dy = double(p1.y) - p0.y;
    const double length = std::sqrt(dx * dx + dy * dy);
    // A zero-length segment has no direction; the x axis stands in, which avoids dividing by zero
    // and leaves a square cap upright.
    const double ux = length > 0 ? dx / length : 1.0, uy = length > 0 ? dy / length : 0.0;
    const double r = width / 2.0, r2 = r * r;
    for (std::int32_t y = 0; y < mask.height; ++y) {
        std::uint8_t* row = mask.bits.data() + static_cast<std::size_t>(y) * mask.stride;
        const double py = box.top + y + 0.5 - ay;
        for (std::int32_t x = 0; x < mask.width; ++x) {
            // Pixels outside the area stay 0, so they also add nothing to the softening windows of
            // their neighbours.
            if (region && !inside[static_cast<std::size_t>(y) * mask.width + x]) continue;
            const double px = box.left + x + 0.5 - ax;
            // The pixel centre relative to p0 is split into a distance along the segment and a
            // signed distance to its side.
            const double along = px * ux + py * uy;
            const double across = -px * uy + py * ux;
            bool covered;
            if (roundCap) {
                const double t = std::clamp(along, 0.0, length);
                // Clamping t picks the nearest point of the segment, so the ends come out round.
                // Squared distances avoid a root per pixel.
                const double ex = px - t * ux, ey = py - t * uy;
                covered = ex * ex + ey * ey <= r2;
            } else {
                covered = along >= -r && along <= length + r && std::abs(across) <= r;
            }
            if (covered) row[x] = 255;
        }
    }
    return mask;
}

void AddMaskAlpha(std::uint8_t* dib32, const StrokeMask& mask, std::int32_t amount, std::int32_t s,
                  const AreaRects* region, const std::uint8_t* guide) {
    const ConstDib32View g = guide ? ConstView32(guide) : ConstDib32View{};
    ApplyMask(dib32, mask, amount, s, region,
              [&](std::uint32_t& px, std::int32_t c, std::int32_t x, std::int32_t y) {
                  // The guide is checked per pixel, and a position outside it counts as
                  // transparent.
                  if (guide && (!g.Contains(x, y) || AlphaOf(g.Row(y)[x]) == 0)) return;
                  const std::uint32_t a = std::min<std::uint32_t>(AlphaOf(px) + c, 255);
                  px = (px & 0x00FFFFFFu) | (a << 24);
              });
}

void SubtractMaskAlpha(std::uint8_t* dib32, const StrokeMask& mask, std::int32_t amount,
                       std::int32_t s, const AreaRects* region) {
    ApplyMask(dib32, mask, amount, s, region,
              [](std::uint32_t& px, std::int32_t c, std::int32_t, std::int32_t) {
                  // The signed type lets a negative result reach max: alpha 30 less 50 is -20 and
                  // becomes 0. The colour bits are kept.
                  const std::int32_t a = std::max<std::int32_t>(AlphaOf(px) - c, 0);
                  px = (px & 0x00FFFFFFu) | (static_cast<std::uint32_t>(a) << 24);
              });
}

}  // namespace mirabel

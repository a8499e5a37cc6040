/*
 * Computes the outline of a selected area for one zoom. ZoomRegion turns picture pixels into
 * window pixels, and CreateFigureDIB cuts the result to the clip, takes away everything but the
 * border pixels and paints these into an image and a mask of the same size. Sizes are worked out
 * in 64 bits and held against kMaxFigurePixels before pixel memory is requested; what exceeds it
 * yields an empty result.
 */
#include "view/selection_figure.h"

#include <algorithm>
#include <vector>

#include <QRegion>

#include "model/composite.h"

namespace mirabel {
namespace {

// Rounds towards minus infinity, where plain division rounds towards zero: -5 by 4 gives -((5 + 3)
// / 4) = -2, not -1. Areas left of or above the picture's corner need this. The divisor must be
// positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t n) {
    return a >= 0 ? a / n : -((-a + n - 1) / n);
}
// Rounds up by mirroring: 5 by 4 is -FloorDiv(-5, 4) = 2.
std::int64_t CeilDiv(std::int64_t a, std::int64_t n) { return -FloorDiv(-a, n); }

}  // namespace

SelectionRegion ZoomRegion(const SelectionRegion& region, int zoom) {
    if (zoom >= -1 && zoom <= 1) return region;
    if (zoom > 1) {
        // Scaling keeps the rectangles disjoint and banded.
        std::vector<QRect> rects;
        // Right and bottom are exclusive, so x 2 with width 4 at zoom 3 becomes 6 to 18. The
        // products are formed in 64 bits because they may not fit an int.
        for (const QRect& r : region.ToQRegion()) {
            const SelectionRegion one =
                SelectionRegion::FromRect({std::int64_t{r.x()} * zoom, std::int64_t{r.y()} * zoom,
                                           (std::int64_t{r.x()} + r.width()) * zoom,
                                           (std::int64_t{r.y()} + r.height()) * zoom});
            if (!one.IsEmpty()) rects.push_back(one.ToQRegion().boundingRect());
        }
        QRegion out;
        out.setRects(rects.data(), static_cast<int>(rects.size()));
        return SelectionRegion(out);
    }
    // Reduced: mark the covered window pixels, then read the marks back as runs row by row.
    const std::int64_t n = -zoom;
    const Rect b = region.Bounds();
    // The bounds are rounded outwards: at n = 4, columns 3 to 9 (exclusive) give left 0 and width
    // 3.
    const std::int64_t left = FloorDiv(b.left, n), top = FloorDiv(b.top, n);
    const std::int64_t w = CeilDiv(b.right, n) - left, h = CeilDiv(b.bottom, n) - top;
    if (w <= 0 || h <= 0 || w * h > kMaxFigurePixels) return {};
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(w * h), 0);
    // Several rectangles may touch the same window pixel, which is why marks are set first instead
    // of collecting reduced rectangles that could overlap. At n = 4, a rectangle at x 3 with width
    // 2 marks window pixels 0 and 1.
    for (const QRect& r : region.ToQRegion()) {
        const std::int64_t l = FloorDiv(r.x(), n) - left, t = FloorDiv(r.y(), n) - top;
        const std::int64_t rr = CeilDiv(std::int64_t{r.x()} + r.width(), n) - left;
        const std::int64_t bb = CeilDiv(std::int64_t{r.y()} + r.height(), n) - top;
        for (std::int64_t y = t; y < bb; ++y)
            std::fill(covered.begin() + y * w + l, covered.begin() + y * w + rr, 1);
    }
    std::vector<QRect> rects;
    for (std::int64_t y = 0; y < h; ++y) {
        const std::uint8_t* row = covered.data() + y * w;
        for (std::int64_t x = 0; x < w;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            std::int64_t e = x;
            while (e < w && row[e]) ++e;
            // Each run is as long as possible and one row high, and runs are added left to right
            // and top to bottom. That gives setRects the sorted, disjoint list it requires.
            rects.emplace_back(int(left + x), int(top + y), int(e - x), 1);
            x = e;
        }
    }
    QRegion out;
    out.setRects(rects.data(), static_cast<int>(rects.size()));
    return SelectionRegion(out);
}

SelectionFigure CreateFigureDIB(const SelectionRegion& region, int zoom, std::uint32_t color,
                                std::uint8_t alpha, std::optional<Rect> clip) {
    SelectionFigure figure;
    if (region.IsEmpty()) return figure;
    QRegion z = ZoomRegion(region, zoom).ToQRegion();
    QRect keep;
    // Without the extra pixel, cutting at the clip would create a false border. With a clip of 0
    // to 9 inside a larger area, the cut region spans -1 to 10, its border falls on -1 and 10, and
    // the second intersection below removes it.
    if (clip) {
        keep = SelectionRegion::FromRect(*clip).ToQRegion().boundingRect();
        if (keep.isEmpty()) return figure;
        // One pixel more, so that the edge inside the clip is found as without it.
        z = z.intersected(keep.adjusted(-1, -1, 1, 1));
    }
    // The inner edge: the pixels of the region with a 4-neighbour outside it.
    const QRegion inner = z.intersected(z.translated(1, 0))
                              .intersected(z.translated(-1, 0))
                              .intersected(z.translated(0, 1))
                              .intersected(z.translated(0, -1));
    // Shifting by one pixel each way and intersecting keeps only pixels with all four neighbours.
    // A 5 x 5 block has a 3 x 3 inner part and so an edge of 16 pixels.
    QRegion edge = z.subtracted(inner);
    if (clip) edge = edge.intersected(keep);
    const QRect box = edge.boundingRect();
    if (box.isEmpty()) return figure;
    if (std::int64_t{box.width()} * box.height() > kMaxFigurePixels) return figure;
    figure.image = CreateFilledDib(box.width(), box.height(), 0, 255);
    figure.mask = CreateFilledDib(box.width(), box.height(), 0xFFFFFF, 255);
    // If either allocation fails, both are dropped, so an image never comes without its mask.
    if (!figure.image || !figure.mask) return {};
    const Dib32View image = View32(figure.image.get());
    const Dib32View mask = View32(figure.mask.get());
    // With its colour bits zero, this value is also the complete pixel of the black dashes.
    const std::uint32_t a = std::uint32_t{alpha} << 24;
    // The colour comes as 0x00BBGGRR; pixels are stored 0xAARRGGBB.
    const std::uint32_t light =
        a | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    for (const QRect& r : edge) {
        for (int y = r.y(); y < r.y() + r.height(); ++y) {
            std::uint32_t* out = image.Row(y - box.y());
            std::uint32_t* m = mask.Row(y - box.y());
            for (int x = r.x(); x < r.x() + r.width(); ++x) {
                // Sums 0 to 3 are black, 4 to 7 coloured, and so on. The sum uses coordinates
                // relative to the picture, not to the box, so the dashes stay in place when
                // another clip moves the box.
                out[x - box.x()] = ((x + y) & 4) ? light : a;
                m[x - box.x()] = 0xFF000000u;
            }
        }
    }
    figure.origin = {box.x(), box.y()};
    return figure;
}

}  // namespace mirabel

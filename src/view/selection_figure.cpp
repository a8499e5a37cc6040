/*
 * Computes what a selected area looks like in window pixels. ZoomRegion returns the scaled area as
 * a region, while CreateFigureDIB paints the scaled area into a Raster, finds the pixels on its
 * inner edge and writes them into an image and a mask. Both round outwards when reducing, through
 * FloorDiv and CeilDiv, so a partly covered window pixel counts as covered. CreateFigureDIB passes
 * over the edge twice: once to find its bounding box, then again to draw into bitmaps of just that
 * size.
 */
#include "view/selection_figure.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include <QRegion>

#include "model/composite.h"

namespace mirabel {
namespace {

// Rounds towards minus infinity, where plain division rounds towards zero: FloorDiv(-1, 4) is -((1
// + 3) / 4) = -1, not 0. The divisor must be positive.
std::int64_t FloorDiv(std::int64_t a, std::int64_t n) {
    return a >= 0 ? a / n : -((-a + n - 1) / n);
}
// Rounds up by flooring the negated value: CeilDiv(5, 4) is -FloorDiv(-5, 4) = 2.
std::int64_t CeilDiv(std::int64_t a, std::int64_t n) { return -FloorDiv(-a, n); }

}  // namespace

SelectionRegion ZoomRegion(const SelectionRegion& region, int zoom) {
    if (zoom >= -1 && zoom <= 1) return region;
    if (zoom > 1) {
        // Scaling keeps the rectangles disjoint and banded.
        std::vector<QRect> rects;
        // The products are formed in 64 bits because a coordinate times the zoom can exceed an
        // int.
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
    // The window box that holds the reduced area. At zoom -4 a span from 3 to 9 becomes
    // FloorDiv(3, 4) = 0 to CeilDiv(9, 4) = 3, that is window pixels 0, 1 and 2.
    const Rect b = region.Bounds();
    const std::int64_t left = FloorDiv(b.left, n), top = FloorDiv(b.top, n);
    const std::int64_t w = CeilDiv(b.right, n) - left, h = CeilDiv(b.bottom, n) - top;
    if (w <= 0 || h <= 0 || w * h > kMaxFigurePixels) return {};
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(w * h), 0);
    // Neighbouring rectangles can round onto the same window pixel, so their reduced forms may
    // overlap. Marking bytes merges them, which QRegion::setRects needs because it accepts only
    // disjoint rectangles.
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
            // Extends the run to the first unmarked pixel. Runs come out one pixel high, ordered
            // by row and then by column, with a gap between runs of a row, as setRects requires.
            std::int64_t e = x;
            while (e < w && row[e]) ++e;
            rects.emplace_back(int(left + x), int(top + y), int(e - x), 1);
            x = e;
        }
    }
    QRegion out;
    out.setRects(rects.data(), static_cast<int>(rects.size()));
    return SelectionRegion(out);
}

namespace {

// The zoomed region painted into a byte raster over a box of window pixels, with a one-pixel
// border of zeros around it so that every pixel of the box has four neighbours to look at.
class Raster {
public:
    Raster(const Rect& box) : box_(box), w_(box.Width() + 2) {
        bits_.assign(static_cast<std::size_t>(w_) * (box.Height() + 2), 0);
    }
    void Fill(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
        // Clipping to the box keeps the zero border intact and the writes inside the buffer.
        l = std::max(l, box_.left), t = std::max(t, box_.top);
        r = std::min(r, box_.right), b = std::min(b, box_.bottom);
        if (l >= r || t >= b) return;
        for (std::int64_t y = t; y < b; ++y)
            std::memset(Row(y) + (l - box_.left), 1, static_cast<std::size_t>(r - l));
    }
    // Pointer to column box.left of window row y (rows y - 1 and y + 1 are w() apart).
    std::uint8_t* Row(std::int64_t y) {
        return bits_.data() + static_cast<std::size_t>(y - box_.top + 1) * w_ + 1;
    }
    std::int64_t w() const { return w_; }

    // Edge flags of window row y over columns [l, r): inside pixels with a 4-neighbour outside.
    void EdgeRow(std::int64_t y, std::int64_t l, std::int64_t r, std::uint8_t* out) {
        // A flag is 1 when the pixel is 1 and at least one of its four neighbours is 0. The caller
        // keeps [l, r) and y inside the box, so the reads at x - 1, x + 1 and the rows above and
        // below end at the border.
        const std::uint8_t* c = Row(y) + (l - box_.left);
        const std::uint8_t* up = c - w_;
        const std::uint8_t* down = c + w_;
        const std::int64_t n = r - l;
        for (std::int64_t x = 0; x < n; ++x)
            out[x] = c[x] & ~(c[x - 1] & c[x + 1] & up[x] & down[x]) & 1;
    }

private:
    Rect box_;
    std::int64_t w_;
    std::vector<std::uint8_t> bits_;
};

}  // namespace

SelectionFigure CreateFigureDIB(const SelectionRegion& region, int zoom, std::uint32_t color,
                                std::uint8_t alpha, std::optional<Rect> clip) {
    SelectionFigure figure;
    if (region.IsEmpty()) return figure;
    // At most one of the two factors differs from 1: zoom 3 gives m = 3 and n = 1, zoom -4 gives m
    // = 1 and n = 4, and -1 to 1 leave the area as it is.
    const std::int64_t n = zoom < -1 ? -zoom : 1, m = zoom > 1 ? zoom : 1;
    const auto low = [&](std::int64_t v) { return FloorDiv(v * m, n); };
    const auto high = [&](std::int64_t v) { return CeilDiv(v * m, n); };
    const Rect b = region.Bounds();
    const Rect zoomed{low(b.left), low(b.top), high(b.right), high(b.bottom)};
    Rect keep = zoomed;
    if (clip) {
        keep = *clip;
        if (keep.right <= keep.left || keep.bottom <= keep.top) return figure;
    }
    // The edge is searched inside keep; its neighbours reach one pixel further.
    const Rect search = zoomed.Intersect(keep);
    if (search.right <= search.left || search.bottom <= search.top) return figure;
    if (search.Width() * search.Height() > kMaxFigurePixels) return figure;
    // Where the clip cuts through the area, the extra pixel holds the real neighbour, so no false
    // outline appears along the clip. Where the area itself ends, the raster's zero border makes
    // the edge.
    const Rect box =
        zoomed.Intersect({keep.left - 1, keep.top - 1, keep.right + 1, keep.bottom + 1});
    std::optional<Raster> raster;
    std::vector<std::uint8_t> edge;
    try {
        raster.emplace(box);
        edge.resize(static_cast<std::size_t>(search.Width()));
    } catch (const std::bad_alloc&) {
        return figure;
    }
    for (const QRect& r : region.ToQRegion())
        raster->Fill(low(r.x()), low(r.y()), high(std::int64_t{r.x()} + r.width()),
                     high(std::int64_t{r.y()} + r.height()));

    // The edge's bounding box first, then the two images over it.
    std::int64_t left = search.right, right = search.left, top = search.bottom, bottom = search.top;
    for (std::int64_t y = search.top; y < search.bottom; ++y) {
        raster->EdgeRow(y, search.left, search.right, edge.data());
        const auto first = std::find(edge.begin(), edge.end(), 1);
        if (first == edge.end()) continue;
        const auto last = std::find(edge.rbegin(), edge.rend(), 1);
        left = std::min<std::int64_t>(left, search.left + (first - edge.begin()));
        right = std::max<std::int64_t>(right, search.right - (last - edge.rbegin()));
        top = std::min(top, y);
        bottom = y + 1;
    }
    if (left >= right || top >= bottom) return figure;
    const auto w = static_cast<std::int32_t>(right - left),
               h = static_cast<std::int32_t>(bottom - top);
    figure.image = CreateDib(w, h, 32, 0);
    figure.mask = CreateDib(w, h, 32, 0);
    // One of the two may have been created, so an empty figure is returned instead of a
    // half-filled one.
    if (!figure.image || !figure.mask) return {};
    const Dib32View image = View32(figure.image.get());
    const Dib32View mask = View32(figure.mask.get());
    const std::uint32_t a = std::uint32_t{alpha} << 24;
    // The colour comes as 0x00BBGGRR; pixels are stored 0xAARRGGBB.
    const std::uint32_t light =
        a | ((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF);
    for (std::int64_t y = top; y < bottom; ++y) {
        raster->EdgeRow(y, left, right, edge.data());
        std::uint32_t* out = image.Row(static_cast<std::int32_t>(y - top));
        std::uint32_t* mk = mask.Row(static_cast<std::int32_t>(y - top));
        std::fill(out, out + w, 0xFF000000u);
        std::fill(mk, mk + w, 0xFFFFFFFFu);
        // Most of a row is away from the outline: skip eight flags at a time.
        for (std::int32_t i = 0; i < w; ++i) {
            // The test keeps the eight-byte read within this row's flags, as the buffer may hold
            // older ones beyond w. Adding 7 here and 1 in the loop header advances by eight; a
            // shorter tail is tested one flag at a time.
            if (i + 8 <= w) {
                std::uint64_t chunk;
                std::memcpy(&chunk, edge.data() + i, 8);
                if (chunk == 0) {
                    i += 7;
                    continue;
                }
            }
            if (!edge[i]) continue;
            // The dash depends on window column plus row: sums 0 to 3 are black, 4 to 7 coloured,
            // and so on. Using left and y instead of image coordinates keeps the dashes in place
            // when the clip changes the bounding box.
            out[i] = ((left + i + y) & 4) ? light : a;
            mk[i] = 0xFF000000u;
        }
    }
    figure.origin = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)};
    return figure;
}

}  // namespace mirabel

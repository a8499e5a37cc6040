#include "effects/flood_fill.h"

#include <vector>

#include "dib/dib.h"
#include "model/composite.h"

namespace mirabel {

namespace {

std::uint32_t PixelOf(std::uint32_t colorRef, std::uint8_t alpha) {
    const std::uint32_t r = colorRef & 0xFF, g = (colorRef >> 8) & 0xFF,
                        b = (colorRef >> 16) & 0xFF;
    return (std::uint32_t{alpha} << 24) | (r << 16) | (g << 8) | b;
}

// Which pixels of the image lie in the selected area (all of them without one).
class AreaTest {
public:
    AreaTest(std::int32_t w, std::int32_t h, const AreaRects* region) : w_(w) {
        if (!region) return;
        inside_.assign(static_cast<std::size_t>(w) * h, 0);
        const Rect image{0, 0, w, h};
        for (const Rect& r : *region) {
            const Rect c = r.Intersect(image);
            for (std::int64_t y = c.top; y < c.bottom; ++y)
                for (std::int64_t x = c.left; x < c.right; ++x) inside_[y * w + x] = 1;
        }
    }
    bool limited() const { return !inside_.empty(); }
    bool operator()(std::int32_t x, std::int32_t y) const {
        return inside_.empty() || inside_[static_cast<std::size_t>(y) * w_ + x];
    }

private:
    std::int32_t w_;
    std::vector<std::uint8_t> inside_;
};

// Fills the 4-connected area of qualifying pixels around the seed (the seed itself is filled
// without a test). Which pixels qualify depends only on their original values, so one pass marks
// them all first (one byte a pixel, cleared once a pixel is reached); the walk then reads only
// those marks. The area is found span by span: each span of a row is filled at once and seeds the
// runs above and below it, so the result is that of any other walk over the area.
template <typename Matches, typename Fill>
std::int64_t ConnectedFill(const Dib32View& v, Point seed, const AreaTest& inArea, Matches matches,
                           Fill fill) {
    const std::int32_t w = v.width;
    std::vector<std::uint8_t> open(static_cast<std::size_t>(w) * v.height);
    const bool anyArea = inArea.limited();
    for (std::int32_t y = 0; y < v.height; ++y) {
        const std::uint32_t* row = v.Row(y);
        std::uint8_t* o = open.data() + static_cast<std::size_t>(y) * w;
        for (std::int32_t x = 0; x < w; ++x)
            o[x] = matches(row[x]) && (!anyArea || inArea(x, y)) ? 1 : 0;
    }
    open[static_cast<std::size_t>(seed.y) * w + seed.x] = 1;
    std::vector<Point> stack;
    stack.reserve(100);
    std::int64_t filled = 0;
    stack.push_back(seed);
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        std::uint8_t* o = open.data() + static_cast<std::size_t>(p.y) * w;
        if (!o[p.x]) continue;
        std::int32_t left = p.x, right = p.x;
        o[p.x] = 0;
        while (left > 0 && o[left - 1]) o[--left] = 0;
        while (right + 1 < w && o[right + 1]) o[++right] = 0;
        std::uint32_t* row = v.Row(p.y);
        for (std::int32_t x = left; x <= right; ++x) fill(row[x]);
        filled += right - left + 1;
        for (const std::int32_t y : {p.y + 1, p.y - 1}) {
            if (y < 0 || y >= v.height) continue;
            const std::uint8_t* next = open.data() + static_cast<std::size_t>(y) * w;
            bool inRun = false;
            for (std::int32_t x = left; x <= right; ++x) {
                const bool good = next[x] != 0;
                if (good && !inRun) stack.push_back({x, y});
                inRun = good;
            }
        }
    }
    return filled;
}

template <typename Matches, typename Fill>
std::int64_t GlobalFill(const Dib32View& v, const AreaTest& inArea, Matches matches, Fill fill) {
    std::int64_t filled = 0;
    for (std::int32_t y = 0; y < v.height; ++y) {
        std::uint32_t* row = v.Row(y);
        for (std::int32_t x = 0; x < v.width; ++x) {
            if (!matches(row[x]) || !inArea(x, y)) continue;
            fill(row[x]);
            ++filled;
        }
    }
    return filled;
}

}  // namespace

std::int64_t FloodFillColor(std::uint8_t* dib32, Point seed, std::int32_t tolerance, bool connected,
                            std::uint32_t color, std::uint8_t alpha, const AreaRects* region) {
    const Dib32View v = View32(dib32);
    if (!v.Contains(seed.x, seed.y)) return 0;
    const std::uint32_t s = v.Row(seed.y)[seed.x];
    auto range = [tolerance](std::int32_t c, std::int32_t& lo, std::int32_t& hi) {
        lo = std::max(c - tolerance, 0);
        hi = std::min(c + tolerance, 255);
    };
    std::int32_t rl, rh, gl, gh, bl, bh;
    range((s >> 16) & 0xFF, rl, rh);
    range((s >> 8) & 0xFF, gl, gh);
    range(s & 0xFF, bl, bh);
    auto matches = [=](std::uint32_t px) {
        const std::int32_t r = (px >> 16) & 0xFF, g = (px >> 8) & 0xFF, b = px & 0xFF;
        return AlphaOf(px) > 0 && r >= rl && r <= rh && g >= gl && g <= gh && b >= bl && b <= bh;
    };
    const std::uint32_t upper = PixelOf(color, alpha);
    // Full opacity simply replaces the pixel, as the exact "over" would.
    auto fill = [upper, alpha](std::uint32_t& px) {
        px = alpha == 255 ? upper : OverExact(px, upper);
    };
    const AreaTest inArea(v.width, v.height, region);
    return connected ? ConnectedFill(v, seed, inArea, matches, fill)
                     : GlobalFill(v, inArea, matches, fill);
}

std::int64_t FloodFillTransparent(std::uint8_t* dib32, Point seed, bool connected,
                                  std::uint32_t color, std::uint8_t alpha,
                                  const AreaRects* region) {
    const Dib32View v = View32(dib32);
    if (!v.Contains(seed.x, seed.y)) return 0;
    auto matches = [](std::uint32_t px) { return AlphaOf(px) == 0; };
    const std::uint32_t pixel = PixelOf(color, alpha);
    auto fill = [pixel](std::uint32_t& px) { px = pixel; };
    const AreaTest inArea(v.width, v.height, region);
    return connected ? ConnectedFill(v, seed, inArea, matches, fill)
                     : GlobalFill(v, inArea, matches, fill);
}

}  // namespace mirabel

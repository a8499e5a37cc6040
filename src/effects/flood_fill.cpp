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
    bool operator()(std::int32_t x, std::int32_t y) const {
        return inside_.empty() || inside_[static_cast<std::size_t>(y) * w_ + x];
    }

private:
    std::int32_t w_;
    std::vector<std::uint8_t> inside_;
};

// Depth-first fill over 4-connected pixels (below, right, above, left), one visited bit per
// pixel, a stack grown in steps of 100 points. The seed is filled without a test.
template <typename Matches, typename Fill>
std::int64_t ConnectedFill(const Dib32View& v, Point seed, const AreaTest& inArea, Matches matches,
                           Fill fill) {
    const std::size_t n = static_cast<std::size_t>(v.width) * v.height;
    std::vector<std::uint64_t> visited((n + 63) / 64, 0);
    auto visit = [&](std::int32_t x, std::int32_t y) {
        const std::size_t i = static_cast<std::size_t>(y) * v.width + x;
        const std::uint64_t bit = std::uint64_t{1} << (i & 63);
        if (visited[i >> 6] & bit) return false;
        visited[i >> 6] |= bit;
        return true;
    };
    std::vector<Point> stack;
    stack.reserve(100);
    visit(seed.x, seed.y);
    stack.push_back(seed);
    std::int64_t filled = 0;
    static constexpr Point kSteps[] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        fill(v.Row(p.y)[p.x]);
        ++filled;
        for (const Point d : kSteps) {
            const std::int32_t x = p.x + d.x, y = p.y + d.y;
            if (!v.Contains(x, y) || !inArea(x, y) || !visit(x, y)) continue;
            if (!matches(v.Row(y)[x])) continue;
            if (stack.size() == stack.capacity()) stack.reserve(stack.capacity() + 100);
            stack.push_back({x, y});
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
    auto fill = [upper](std::uint32_t& px) { px = OverExact(px, upper); };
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

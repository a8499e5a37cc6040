#include "view/tools/wand_fill.h"

#include <algorithm>
#include <vector>

#include <QRegion>

#include "dib/dib.h"

namespace mirabel {
namespace {

struct Matcher {
    int lo[3], hi[3];
    bool opaque;
    bool operator()(std::uint32_t px) const {
        const int c[3] = {int(px >> 16 & 0xFF), int(px >> 8 & 0xFF), int(px & 0xFF)};
        for (int i = 0; i < 3; ++i)
            if (c[i] < lo[i] || c[i] > hi[i]) return false;
        return (AlphaOf(px) >= 128) == opaque;
    }
};

// The marked pixels as one-row runs, top row first: already banded and disjoint, so the region
// takes them in one step instead of one union per pixel.
SelectionRegion FromMarks(const std::vector<std::uint8_t>& marks, int w, int h) {
    std::vector<QRect> runs;
    for (int y = 0; y < h; ++y) {
        const std::uint8_t* row = marks.data() + std::size_t(y) * w;
        for (int x = 0; x < w;) {
            if (!row[x]) {
                ++x;
                continue;
            }
            int e = x;
            while (e < w && row[e]) ++e;
            runs.emplace_back(x, y, e - x, 1);
            x = e;
        }
    }
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return SelectionRegion(region);
}

}  // namespace

SelectionRegion WandRegion(const std::uint8_t* image, Point seed, int tolerance, bool connected) {
    const ConstDib32View v = ConstView32(image);
    const int w = v.width, h = v.height;
    if (w <= 0 || h <= 0) return {};
    seed = {std::clamp(seed.x, 0, w - 1), std::clamp(seed.y, 0, h - 1)};
    const std::uint32_t s = v.Row(seed.y)[seed.x];
    const int sc[3] = {int(s >> 16 & 0xFF), int(s >> 8 & 0xFF), int(s & 0xFF)};
    Matcher match{};
    for (int i = 0; i < 3; ++i) {
        match.lo[i] = std::max(sc[i] - tolerance, 0);
        match.hi[i] = std::min(sc[i] + tolerance, 255);
    }
    match.opaque = AlphaOf(s) >= 128;

    // 1 = selected; with the connected fill, 2 = examined and not matching.
    std::vector<std::uint8_t> marks(std::size_t(w) * h, 0);
    if (!connected) {
        for (int y = 0; y < h; ++y) {
            const std::uint32_t* row = v.Row(y);
            std::uint8_t* m = marks.data() + std::size_t(y) * w;
            for (int x = 0; x < w; ++x) m[x] = match(row[x]) ? 1 : 0;
        }
        return FromMarks(marks, w, h);
    }
    // Depth-first from the seed, which always belongs; a pixel is marked when first examined,
    // and only matching pixels are pushed. Neighbours: below, right, above, left.
    std::vector<Point> stack;
    stack.reserve(100);
    marks[std::size_t(seed.y) * w + seed.x] = 1;
    stack.push_back(seed);
    auto visit = [&](int x, int y) {
        if (x < 0 || y < 0 || x >= w || y >= h) return;
        std::uint8_t& m = marks[std::size_t(y) * w + x];
        if (m) return;
        if (match(v.Row(y)[x])) {
            m = 1;
            stack.push_back({x, y});
        } else {
            m = 2;
        }
    };
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        visit(p.x, p.y + 1);
        visit(p.x + 1, p.y);
        visit(p.x, p.y - 1);
        visit(p.x - 1, p.y);
    }
    for (std::uint8_t& m : marks) m = m == 1;
    return FromMarks(marks, w, h);
}

}  // namespace mirabel

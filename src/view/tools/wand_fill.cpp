#include "view/tools/wand_fill.h"

#include <algorithm>
#include <vector>

#include <QRegion>

#include "dib/dib.h"

namespace mirabel {
namespace {

struct Matcher {
    unsigned lo[3], span[3];
    bool opaque;
    // One unsigned comparison per channel: c - lo wraps above span when c < lo.
    bool operator()(std::uint32_t px) const {
        return ((px >> 16 & 0xFF) - lo[0]) <= span[0] && ((px >> 8 & 0xFF) - lo[1]) <= span[1] &&
               ((px & 0xFF) - lo[2]) <= span[2] && (AlphaOf(px) >= 128) == opaque;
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
        const int lo = std::max(sc[i] - tolerance, 0), hi = std::min(sc[i] + tolerance, 255);
        match.lo[i] = unsigned(lo);
        match.span[i] = unsigned(hi - lo);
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
    // The 4-connected matching pixels around the seed (which always belongs), filled a span at
    // a time: the same pixels as a pixel-by-pixel depth-first fill, with one stack entry per
    // run instead of one per pixel.
    auto matches = [&](int x, int y) {
        std::uint8_t& m = marks[std::size_t(y) * w + x];
        if (m) return false;  // already selected or already refused
        if (match(v.Row(y)[x])) return true;
        m = 2;  // examined, not matching
        return false;
    };
    std::vector<Point> stack;
    stack.reserve(100);
    stack.push_back(seed);
    bool first = true;
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        std::uint8_t* row = marks.data() + std::size_t(p.y) * w;
        if (row[p.x] == 1) continue;
        if (!first && !matches(p.x, p.y)) continue;
        first = false;
        int l = p.x, r = p.x;
        while (l > 0 && matches(l - 1, p.y)) --l;
        while (r + 1 < w && matches(r + 1, p.y)) ++r;
        std::fill(row + l, row + r + 1, std::uint8_t{1});
        for (const int ny : {p.y + 1, p.y - 1}) {
            if (ny < 0 || ny >= h) continue;
            for (int x = l; x <= r; ++x) {
                if (!matches(x, ny)) continue;
                stack.push_back({x, ny});
                // One entry per run of the neighbouring row.
                while (x + 1 <= r && matches(x + 1, ny)) ++x;
            }
        }
    }
    for (std::uint8_t& m : marks) m = m == 1;
    return FromMarks(marks, w, h);
}

}  // namespace mirabel

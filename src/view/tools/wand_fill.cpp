#include "view/tools/wand_fill.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include <QRegion>

#include "dib/dib.h"

namespace mirabel {
namespace {

struct Matcher {
    unsigned lo[3], span[3];
    unsigned opaque;  // 1 when the seed's alpha is 128 or more

    explicit Matcher(std::uint32_t seed, int tolerance) {
        const int sc[3] = {int(seed >> 16 & 0xFF), int(seed >> 8 & 0xFF), int(seed & 0xFF)};
        for (int i = 0; i < 3; ++i) {
            const int l = std::max(sc[i] - tolerance, 0), h = std::min(sc[i] + tolerance, 255);
            lo[i] = unsigned(l);
            span[i] = unsigned(h - l);
        }
        opaque = AlphaOf(seed) >= 128 ? 1 : 0;
    }
    // 1 for a matching pixel, else 0; one unsigned comparison per channel (c - lo wraps above
    // span when c < lo), without branches so that rows vectorise.
    void Row(const std::uint32_t* px, std::int32_t w, std::uint8_t* out) const {
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t p = px[x];
            const unsigned ok = (((p >> 16 & 0xFF) - lo[0]) <= span[0]) &
                                (((p >> 8 & 0xFF) - lo[1]) <= span[1]) &
                                (((p & 0xFF) - lo[2]) <= span[2]) & ((p >> 31) == opaque);
            out[x] = static_cast<std::uint8_t>(ok);
        }
    }
};

// First index at or after x (below end) whose byte is (equal == true) or is not (false) v.
std::int32_t Scan(const std::uint8_t* row, std::int32_t x, std::int32_t end, std::uint8_t v,
                  bool equal) {
    const std::uint64_t pattern = 0x0101010101010101ull * v;
    while (x + 8 <= end) {
        std::uint64_t chunk;
        std::memcpy(&chunk, row + x, 8);
        const std::uint64_t diff = chunk ^ pattern;  // zero bytes where equal to v
        const std::uint64_t zeroBytes =
            (diff - 0x0101010101010101ull) & ~diff & 0x8080808080808080ull;
        if (equal ? zeroBytes != 0 : diff != 0) break;
        x += 8;
    }
    while (x < end && (row[x] == v) != equal) ++x;
    return x;
}

// Start of the run of 1s that ends at x (row[x] is 1).
std::int32_t ScanBack(const std::uint8_t* row, std::int32_t x) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    while (x >= 8) {
        std::uint64_t chunk;
        std::memcpy(&chunk, row + x - 8, 8);
        if (chunk != kOnes) break;
        x -= 8;
    }
    while (x > 0 && row[x - 1] == 1) --x;
    return x;
}

// The pixels marked v as one-row runs, top row first: already banded and disjoint, so the
// region takes them in one step instead of one union per pixel.
SelectionRegion FromMarks(const std::vector<std::uint8_t>& marks, std::int32_t w, std::int32_t h,
                          std::uint8_t v) {
    std::vector<QRect> runs;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = marks.data() + std::size_t(y) * w;
        for (std::int32_t x = Scan(row, 0, w, v, true); x < w; x = Scan(row, x, w, v, true)) {
            const std::int32_t e = Scan(row, x, w, v, false);
            runs.emplace_back(x, y, e - x, 1);
            x = e;
        }
    }
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return SelectionRegion(region);
}

// Marks 2 on the pixels marked 1 that are 4-connected to the seed through pixels marked 1,
// filled a span at a time with one stack entry per run: the same pixels as a pixel-by-pixel
// depth-first fill.
void FillConnected(std::vector<std::uint8_t>& marks, std::int32_t w, std::int32_t h, Point seed) {
    std::vector<Point> stack;
    stack.reserve(256);
    stack.push_back(seed);
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        std::uint8_t* row = marks.data() + std::size_t(p.y) * w;
        if (row[p.x] != 1) continue;
        const std::int32_t l = ScanBack(row, p.x);
        const std::int32_t r = Scan(row, p.x, w, 1, false);  // exclusive
        std::fill(row + l, row + r, std::uint8_t{2});
        for (const std::int32_t ny : {p.y + 1, p.y - 1}) {
            if (ny < 0 || ny >= h) continue;
            const std::uint8_t* next = marks.data() + std::size_t(ny) * w;
            // One entry per run of the neighbouring row.
            for (std::int32_t x = Scan(next, l, r, 1, true); x < r; x = Scan(next, x, r, 1, true)) {
                stack.push_back({x, ny});
                x = Scan(next, x, r, 1, false);
            }
        }
    }
}

template <typename RowSource>
SelectionRegion Wand(std::int32_t w, std::int32_t h, Point seed, int tolerance, bool connected,
                     RowSource&& rowOf) {
    if (w <= 0 || h <= 0) return {};
    seed = {std::clamp(seed.x, 0, w - 1), std::clamp(seed.y, 0, h - 1)};
    const Matcher match(rowOf(seed.y)[seed.x], tolerance);
    std::vector<std::uint8_t> marks(std::size_t(w) * h);
    for (std::int32_t y = 0; y < h; ++y) match.Row(rowOf(y), w, marks.data() + std::size_t(y) * w);
    if (!connected) return FromMarks(marks, w, h, 1);
    FillConnected(marks, w, h, seed);
    return FromMarks(marks, w, h, 2);
}

}  // namespace

SelectionRegion WandRegion(const std::uint8_t* image, Point seed, int tolerance, bool connected) {
    const ConstDib32View v = ConstView32(image);
    return Wand(v.width, v.height, seed, tolerance, connected,
                [&](std::int32_t y) { return v.Row(y); });
}

SelectionRegion WandRegion(const CPicture& picture, Size canvas, Point seed, int tolerance,
                           bool connected) {
    std::vector<std::uint32_t> row(static_cast<std::size_t>(std::max(canvas.width, 0)));
    return Wand(canvas.width, canvas.height, seed, tolerance, connected,
                [&](std::int32_t y) -> const std::uint32_t* {
                    picture.FlattenRow(y, canvas.width, row.data());
                    return row.data();
                });
}

}  // namespace mirabel

// A small popularity quantiser standing in for the transform library's colour reduction in the
// GIF writer tests: the most frequent colours form the table, every pixel takes the nearest.
#pragma once

#include <algorithm>
#include <cstdint>
#include <map>
#include <vector>

#include "dib/dib.h"
#include "platform/transform/pixel_rgb.h"

namespace mirabel::test {

// One list shared by the whole test program: calls append to it and nothing here empties it, so a
// test that inspects it has to allow for entries from earlier calls.
struct ReducerLog {
    static inline std::vector<int> maxColorsAsked;
};

// Works in two passes. The first unpacks the pixels to 0xRRGGBB and counts the colours, the second
// maps each pixel to a table index. Indices are written as one byte per pixel, the layout of an
// 8-bit DIB.
inline DibPtr PopularityReduce(const std::uint8_t* dib, int bitCount, int maxColors) {
    ReducerLog::maxColorsAsked.push_back(maxColors);
    const BitmapInfoHeader h = DibHeader(dib);
    const int w = h.biWidth, ht = DibHeight(dib);
    const auto stride = static_cast<std::size_t>(DibStride(w, h.biBitCount));
    const std::uint8_t* bits = DibBits(dib);
    const std::uint8_t* table = DibColorTable(dib);
    const std::uint32_t entries = DibTableEntries(h);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(w) * ht);
    std::map<std::uint32_t, int> count;
    for (int y = 0; y < ht; ++y)
        for (int x = 0; x < w; ++x) {
            std::uint8_t r, g, b;
            GetPixelRGB(bits + static_cast<std::size_t>(y) * stride, x, h.biBitCount, table,
                        entries, r, g, b);
            const std::uint32_t c = (std::uint32_t{r} << 16) | (g << 8) | b;
            px[static_cast<std::size_t>(y) * w + x] = c;
            ++count[c];
        }
    std::vector<std::pair<int, std::uint32_t>> byFreq;
    // Negated counts make an ascending sort put the most frequent colour first: counts of 5 and 3
    // sort as -5, -3. Equal counts fall back to the smaller colour value, so the table is the same
    // on every run.
    for (auto [c, n] : count) byFreq.push_back({-n, c});
    std::sort(byFreq.begin(), byFreq.end());
    // An image with fewer colours than allowed gets a table of just that size.
    const int n = std::min<int>(maxColors, static_cast<int>(byFreq.size()));
    DibPtr out = CreateDib(w, ht, bitCount, n);
    std::uint8_t* ct = DibColorTable(out.get());
    std::vector<std::uint32_t> pal;
    for (int i = 0; i < n; ++i) {
        const std::uint32_t c = byFreq[static_cast<std::size_t>(i)].second;
        pal.push_back(c);
        // Colour table entries are stored as blue, green, red and a reserved byte.
        ct[4 * i] = c & 0xFF;
        ct[4 * i + 1] = (c >> 8) & 0xFF;
        ct[4 * i + 2] = (c >> 16) & 0xFF;
    }
    const auto ostride = static_cast<std::size_t>(DibStride(w, bitCount));
    std::uint8_t* obits = DibBits(out.get());
    // Remembers the index found for each colour, so the table is searched once per distinct colour
    // rather than once per pixel.
    std::map<std::uint32_t, int> nearest;
    for (std::size_t i = 0; i < px.size(); ++i) {
        const std::uint32_t c = px[i];
        auto it = nearest.find(c);
        int best = 0;
        if (it != nearest.end()) {
            best = it->second;
        } else {
            long bestD = -1;
            for (int k = 0; k < n; ++k) {
                const long dr = long((c >> 16) & 0xFF) - long((pal[k] >> 16) & 0xFF);
                const long dg = long((c >> 8) & 0xFF) - long((pal[k] >> 8) & 0xFF);
                const long db = long(c & 0xFF) - long(pal[k] & 0xFF);
                const long d = dr * dr + dg * dg + db * db;
                // A negative bestD means nothing has been compared yet. The strict comparison
                // keeps the earlier, more frequent entry on a tie, and a colour present in the
                // table matches itself at distance 0.
                if (bestD < 0 || d < bestD) bestD = d, best = k;
            }
            nearest[c] = best;
        }
        // px has no row padding but the output rows do, so the flat index is split into row and
        // column before the stride is applied.
        const std::size_t y = i / static_cast<std::size_t>(w), x = i % static_cast<std::size_t>(w);
        obits[y * ostride + x] = static_cast<std::uint8_t>(best);
    }
    return out;
}

}  // namespace mirabel::test

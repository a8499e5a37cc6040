// Error-diffused mapping onto a palette: exact where the palette has the colours, the average
// colour kept where it has not, and the same indices for any thread count.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "platform/threads/parallel_rows.h"
#include "platform/transform/palette_remap.h"
#include "support/thread_count.h"

namespace mirabel {
namespace {

// Feeds RemapDithered pixel buffers of four bytes each and turns the indices it writes back into
// palette colours to judge them. The generators have fixed seeds, so each run sees the same
// palettes and pixels. A random palette may hold one colour twice, which is why the exact test
// compares colours and not indices.
std::vector<PaletteColour> RandomPalette(std::mt19937& rng, int count) {
    std::vector<PaletteColour> p(static_cast<std::size_t>(count));
    for (auto& c : p) c = {std::uint8_t(rng()), std::uint8_t(rng()), std::uint8_t(rng())};
    return p;
}

TEST(RemapDithered, PixelsWhoseColoursAreAllInThePaletteMapExactly) {
    std::mt19937 rng(4);
    for (int count : {2, 16, 256}) {
        const auto palette = RandomPalette(rng, count);
        const std::int32_t w = 131, h = 150;
        std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
        // Alpha keeps the 0 the vector was filled with; only the thread count test gives it other
        // values.
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
            const PaletteColour& c = palette[rng() % std::size_t(count)];
            rgba[4 * i] = c.r;
            rgba[4 * i + 1] = c.g;
            rgba[4 * i + 2] = c.b;
        }
        std::vector<std::uint8_t> indices(std::size_t(w) * h);
        RemapDithered(rgba.data(), w, h, palette.data(), count, indices.data());
        for (std::size_t i = 0; i < indices.size(); ++i) {
            // Stops before an index past the palette is used as a subscript below; with 256
            // entries no byte can fail it.
            ASSERT_LT(indices[i], count);
            const PaletteColour& got = palette[indices[i]];
            ASSERT_EQ(got.r, rgba[4 * i]);
            ASSERT_EQ(got.g, rgba[4 * i + 1]);
            ASSERT_EQ(got.b, rgba[4 * i + 2]);
        }
    }
}

TEST(RemapDithered, AFlatColourBetweenEntriesKeepsItsAverage) {
    // Grey 100 between black and white, and an orange between red and yellow.
    struct Case {
        std::vector<PaletteColour> palette;
        PaletteColour flat;
    };
    // The grey needs about 39% white pixels (100 / 255), the orange about 38% yellow ones (96 /
    // 255). Blue is there as a wrong choice: if more than one pixel in 255 took it, the blue mean
    // would leave the tolerance.
    for (const Case& c : {Case{{{0, 0, 0}, {255, 255, 255}}, {100, 100, 100}},
                          Case{{{255, 0, 0}, {255, 255, 0}, {0, 0, 255}}, {255, 96, 0}}}) {
        const std::int32_t w = 200, h = 130;
        std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
        for (std::size_t i = 0; i < std::size_t(w) * h; ++i) {
            rgba[4 * i] = c.flat.r;
            rgba[4 * i + 1] = c.flat.g;
            rgba[4 * i + 2] = c.flat.b;
        }
        std::vector<std::uint8_t> indices(std::size_t(w) * h);
        RemapDithered(rgba.data(), w, h, c.palette.data(), int(c.palette.size()), indices.data());
        double sum[3] = {0, 0, 0};
        for (std::uint8_t index : indices) {
            sum[0] += c.palette[index].r;
            sum[1] += c.palette[index].g;
            sum[2] += c.palette[index].b;
        }
        const double n = double(indices.size());
        // Single pixels are far off by design, as the entries hold only 0 and 255; the mean over
        // all 26000 is what has to match.
        EXPECT_NEAR(sum[0] / n, c.flat.r, 1.0);
        EXPECT_NEAR(sum[1] / n, c.flat.g, 1.0);
        EXPECT_NEAR(sum[2] / n, c.flat.b, 1.0);
    }
}

TEST(RemapDithered, TheIndicesAreTheSameForAnyThreadCount) {
    std::mt19937 rng(9);
    const auto palette = RandomPalette(rng, 200);
    const std::int32_t w = 300, h = 333;
    std::vector<std::uint8_t> rgba(std::size_t(w) * h * 4);
    for (auto& v : rgba) v = std::uint8_t(rng());
    std::vector<std::vector<std::uint8_t>> results;
    for (int threads : {1, 3, 8}) {
        const test::ScopedThreadCount count(threads);
        results.emplace_back(std::size_t(w) * h);
        RemapDithered(rgba.data(), w, h, palette.data(), 200, results.back().data());
    }
    // The single-threaded run is the yardstick. Diffusion passes each pixel's error on to its
    // neighbours, so a division of the image that changed with the thread count would alter
    // indices.
    EXPECT_EQ(results[0], results[1]);
    EXPECT_EQ(results[0], results[2]);
}

}  // namespace
}  // namespace mirabel

/*
 * Checks colour adjustment, scaling and palette reduction on small images whose results can be
 * worked out by hand. Make32 builds a 32-bit image from listed pixels, the function under test
 * returns a new image or null when it refuses the input, and At reads single pixels back. Larger
 * images come from Varied, where the tests compare whole buffers, alpha or header fields instead
 * of single colours.
 */
#include "platform/transform/transform.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace mirabel {
namespace {

// A 32-bit image from top-down 0xAARRGGBB pixels.
DibPtr Make32(std::int32_t w, std::int32_t h, const std::vector<std::uint32_t>& px) {
    DibPtr dib = CreateDib(w, h, 32, 0);
    const Dib32View v = View32(dib.get());
    // The list repeats when it is shorter than the image. It must not be empty, because its size
    // is the divisor.
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x)
            v.Row(y)[x] = px[(static_cast<std::size_t>(y) * w + x) % px.size()];
    return dib;
}
std::uint32_t At(const DibPtr& d, std::int32_t x, std::int32_t y) {
    return ConstView32(d.get()).Row(y)[x];
}

std::vector<std::uint32_t> Varied() {
    std::vector<std::uint32_t> v;
    // Unsigned multiplication wraps, which is well defined and spreads the values over all 32
    // bits, alpha included.
    for (std::uint32_t i = 0; i < 997; ++i) v.push_back((i * 2654435761u) ^ (i << 7));
    return v;
}

TEST(Adjust, ZeroChangesNothingAndAlphaAlwaysStays) {
    DibPtr src = Make32(31, 17, Varied());
    const std::size_t size = DibSize(src.get());
    DibPtr a = AdjustDIBBrightAndConstract(src.get(), 0, 0, nullptr, 0);
    DibPtr b = AdjustDIBRGB(src.get(), 0, 0, 0, nullptr, 0);
    DibPtr c = AdjustDIBHSL(src.get(), 0, 0, 0, nullptr, 0);
    // The comparison spans DibSize bytes from the start of the image, so the header has to match
    // as well as the pixels.
    for (const DibPtr* d : {&a, &b, &c}) {
        ASSERT_TRUE(*d);
        EXPECT_EQ(std::memcmp(d->get(), src.get(), size), 0);
    }
    DibPtr changed[] = {AdjustDIBBrightAndConstract(src.get(), 40, -30, nullptr, 0),
                        AdjustDIBRGB(src.get(), -20, 70, 255, nullptr, 0),
                        AdjustDIBHSL(src.get(), 90, 30, -20, nullptr, 0)};
    for (const DibPtr& d : changed) {
        ASSERT_TRUE(d);
        EXPECT_EQ(DibWidth(d.get()), 31);
        EXPECT_EQ(DibHeight(d.get()), 17);
        EXPECT_EQ(DibBitCount(d.get()), 32);
        for (std::int32_t y = 0; y < 17; ++y)
            for (std::int32_t x = 0; x < 31; ++x) ASSERT_EQ(At(d, x, y) >> 24, At(src, x, y) >> 24);
    }
    // A 24-bit source is refused with a null result.
    DibPtr rgb24 = CreateDib(2, 2, 24, 0);
    EXPECT_FALSE(AdjustDIBRGB(rgb24.get(), 1, 1, 1, nullptr, 0));
}

TEST(Adjust, BrightnessOffsetsAndContrastScalesAboutMidGrey) {
    DibPtr src = Make32(4, 1, {0xFF000000, 0xFF808080, 0xFF406080, 0x10FFFFFF});
    DibPtr bright = AdjustDIBBrightAndConstract(src.get(), 255, 0, nullptr, 0);
    EXPECT_EQ(At(bright, 0, 0), 0xFFFFFFFFu);
    // Subtracts 0x40 from each channel of 0x406080, which gives 0x00, 0x20 and 0x40.
    DibPtr dim = AdjustDIBBrightAndConstract(src.get(), -64, 0, nullptr, 0);
    EXPECT_EQ(At(dim, 2, 0), 0xFF002040u);
    DibPtr flat = AdjustDIBBrightAndConstract(src.get(), 0, -127, nullptr, 0);
    EXPECT_EQ(At(flat, 0, 0), 0xFF7F7F7Fu);  // (0 - 128) / 255 + 128 = 127.498
    DibPtr hard = AdjustDIBBrightAndConstract(src.get(), 0, 127, nullptr, 0);
    EXPECT_EQ(At(hard, 1, 0), 0xFF808080u);  // mid-grey is the fixed point
    EXPECT_EQ(At(hard, 2, 0), 0xFF000080u);  // below mid-grey goes to 0, 128 stays
    EXPECT_EQ(At(hard, 3, 0), 0x10FFFFFFu);
}

TEST(Adjust, RgbShiftsClampPerChannel) {
    DibPtr src = Make32(1, 1, {0x7F10F080});
    // Red 16 + 255 is cut to 255, green 240 - 255 is cut to 0, and blue 128 + 100 = 228 is 0xE4.
    // Alpha 0x7F is not touched.
    DibPtr out = AdjustDIBRGB(src.get(), 255, -255, 100, nullptr, 0);
    EXPECT_EQ(At(out, 0, 0), 0x7FFF00E4u);
}

TEST(Adjust, HslInTheHexconeModel) {
    DibPtr red = Make32(1, 1, {0xFFFF0000});
    // Hue moves in degrees on a circle: red at 0 goes to green at 120, and -120 wraps round to
    // blue at 240.
    EXPECT_EQ(At(AdjustDIBHSL(red.get(), 120, 0, 0, nullptr, 0), 0, 0), 0xFF00FF00u);
    EXPECT_EQ(At(AdjustDIBHSL(red.get(), -120, 0, 0, nullptr, 0), 0, 0), 0xFF0000FFu);
    EXPECT_EQ(At(AdjustDIBHSL(red.get(), 180, 0, 0, nullptr, 0), 0, 0), 0xFF00FFFFu);
    EXPECT_EQ(At(AdjustDIBHSL(red.get(), 0, -100, 0, nullptr, 0), 0, 0), 0xFF808080u);
    EXPECT_EQ(At(AdjustDIBHSL(red.get(), 0, 0, 100, nullptr, 0), 0, 0), 0xFFFFFFFFu);
    EXPECT_EQ(At(AdjustDIBHSL(red.get(), 0, 0, -100, nullptr, 0), 0, 0), 0xFF000000u);
    // The channels are 0.6 and 0.4. Full saturation at the same lightness stretches them to 1 and
    // 0, which is pure red.
    DibPtr dull = Make32(1, 1, {0xFF996666});  // s = 0.2, l = 0.5
    const std::uint32_t vivid = At(AdjustDIBHSL(dull.get(), 0, 100, 0, nullptr, 0), 0, 0);
    EXPECT_EQ(vivid, 0xFFFF0000u);
}

TEST(Scale, SameSizeKeepsOpaquePixels) {
    DibPtr src = Make32(23, 11, Varied());
    // Making each pixel opaque keeps alpha weighting out of this test, so an exact byte comparison
    // is possible.
    for (std::int32_t y = 0; y < 11; ++y)
        for (std::int32_t x = 0; x < 23; ++x) View32(src.get()).Row(y)[x] |= 0xFF000000u;
    DibPtr out = Scale(src.get(), 23, 11, nullptr, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(std::memcmp(DibBits(out.get()), DibBits(src.get()), 23 * 11 * 4), 0);
}

TEST(Scale, ShrinkingAveragesAreas) {
    // 4 x 2 -> 2 x 1: each output pixel is the mean of a 2 x 2 block.
    DibPtr src = Make32(4, 2,
                        {0xFF000000, 0xFF040404, 0xFF102030, 0xFF102030, 0xFF080808, 0xFF0C0C0C,
                         0xFF102030, 0xFF102030});
    DibPtr out = Scale(src.get(), 2, 1, nullptr, 0);
    ASSERT_TRUE(out);
    // The left block holds 0, 4, 8 and 12, whose mean is 6.
    EXPECT_EQ(At(out, 0, 0), 0xFF060606u);
    EXPECT_EQ(At(out, 1, 0), 0xFF102030u);
    // 3 -> 2: the middle source pixel is split between both outputs.
    DibPtr three = Make32(3, 1, {0xFF000000, 0xFF303030, 0xFF606060});
    DibPtr two = Scale(three.get(), 2, 1, nullptr, 0);
    // Each output spans 1.5 source pixels. The left one is (0 + 48 / 2) / 1.5 = 16, or 0x10; the
    // right one is (48 / 2 + 96) / 1.5 = 80, or 0x50.
    EXPECT_EQ(At(two, 0, 0), 0xFF101010u);
    EXPECT_EQ(At(two, 1, 0), 0xFF505050u);
}

TEST(Scale, TransparentPixelsLendNoColour) {
    DibPtr src = Make32(2, 1, {0xFFFF0000, 0x0000FF00});
    DibPtr out = Scale(src.get(), 1, 1, nullptr, 0);
    ASSERT_TRUE(out);
    // Alpha averages to 127.5 and rounds to 0x80, while the colour is weighted by alpha and stays
    // pure red with no green mixed in.
    EXPECT_EQ(At(out, 0, 0), 0x80FF0000u);
    DibPtr up = Scale(src.get(), 4, 1, nullptr, 0);
    // Colour is compared only where alpha is not zero, since a fully transparent pixel has no
    // visible colour. Pixel 2 takes a quarter of the opaque neighbour: 255 / 4 rounds to 0x40.
    for (std::int32_t x = 0; x < 4; ++x)
        if (At(up, x, 0) >> 24) {
            EXPECT_EQ(At(up, x, 0) & 0x00FFFFFFu, 0x00FF0000u) << x;
        }
    EXPECT_EQ(At(up, 2, 0), 0x40FF0000u);
}

TEST(Scale, EnlargingInterpolates) {
    DibPtr src = Make32(2, 1, {0xFF000000, 0xFF808080});
    DibPtr out = Scale(src.get(), 4, 3, nullptr, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(DibWidth(out.get()), 4);
    EXPECT_EQ(DibHeight(out.get()), 3);
    // Centres at -0.25, 0.25, 0.75, 1.25 of the source: held, 1/4, 3/4, held.
    const std::uint32_t expected[] = {0xFF000000u, 0xFF202020u, 0xFF606060u, 0xFF808080u};
    for (std::int32_t y = 0; y < 3; ++y)
        for (std::int32_t x = 0; x < 4; ++x) EXPECT_EQ(At(out, x, y), expected[x]) << x << "," << y;
    EXPECT_FALSE(Scale(src.get(), 0, 3, nullptr, 0));
}

// Columns of rows 0, 10, 20, ... scaled vertically: every output row against the area average
// (shrinking) or the linear interpolation (enlarging) worked out here from the definitions.
TEST(Scale, EveryOutputRowTakesItsOwnSourceRows) {
    // The pairs cover shrinking, equal size and enlarging. The row number times 10 goes into the
    // blue channel, and the largest value, 24 * 10 = 240, still fits in a byte.
    for (const auto& [from, to] :
         std::vector<std::pair<int, int>>{{7, 3}, {25, 4}, {9, 9}, {5, 12}, {3, 40}}) {
        SCOPED_TRACE(std::to_string(from) + " -> " + std::to_string(to));
        std::vector<std::uint32_t> px;
        for (int y = 0; y < from; ++y)
            px.push_back(0xFF000000u | static_cast<std::uint32_t>(y * 10));
        DibPtr src = Make32(1, from, px);
        DibPtr out = Scale(src.get(), 1, to, nullptr, 0);
        ASSERT_TRUE(out);
        const double ratio = static_cast<double>(from) / to;
        for (int y = 0; y < to; ++y) {
            double expected;
            if (to <= from) {
                // Output row y covers the source span from lo to hi, and each source row counts by
                // the length of its overlap. For 7 -> 3 the ratio is 2.333, so row 0 takes rows 0
                // and 1 whole and a third of row 2: (0 + 10 + 6.67) / 2.333 = 7.14.
                const double lo = y * ratio, hi = (y + 1) * ratio;
                double sum = 0;
                for (int s = 0; s < from; ++s) {
                    const double cover =
                        std::max(0.0, std::min(hi, s + 1.0) - std::max(lo, double(s)));
                    sum += cover * s * 10;
                }
                expected = sum / ratio;
            } else {
                // Maps the centre of the output row to source coordinates and holds it at the edge
                // rows. For 5 -> 12, row 1 lands at 1.5 * 0.4167 - 0.5 = 0.125, so 1.25 is
                // expected.
                const double pos = std::clamp((y + 0.5) * ratio - 0.5, 0.0, from - 1.0);
                expected = pos * 10;  // linear in the row number
            }
            // Rounding to a whole byte costs up to 0.5; the extra 0.01 absorbs floating-point
            // error.
            EXPECT_NEAR(static_cast<double>(At(out, 0, y) & 0xFF), expected, 0.51) << y;
        }
    }
}

TEST(ReduceColorQuantity, PalettesAtTheDepthAskedWithTheCountInTheHeader) {
    DibPtr src = Make32(64, 32, Varied());
    for (const auto& [bits, colours] :
         std::vector<std::pair<int, int>>{{4, 16}, {4, 7}, {8, 256}, {8, 50}}) {
        DibPtr out = ReduceColorQuantity(src.get(), bits, colours, nullptr, 0);
        ASSERT_TRUE(out);
        EXPECT_EQ(DibBitCount(out.get()), bits);
        // The header may report fewer colours than were asked for, so the test checks a range and
        // not an exact count.
        const std::uint32_t used = DibHeader(out.get()).biClrUsed;
        EXPECT_GE(used, 2u);
        EXPECT_LE(used, static_cast<std::uint32_t>(colours));
    }
    EXPECT_FALSE(ReduceColorQuantity(src.get(), 2, 4, nullptr, 0));
    EXPECT_FALSE(ReduceColorQuantity(nullptr, 8, 256, nullptr, 0));
}

TEST(ConvertDIBFormat, MapsToTheNearerEntryByGrey) {
    DibPtr src = Make32(4, 1, {0xFF000000, 0xFFFFFFFF, 0xFF0000FF, 0xFFFFFF00});
    const std::uint8_t palette[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    // One bit per pixel, leftmost pixel in the highest bit: black, white, black, white packs to
    // 0101, or 0x50. The mask drops the four low bits, which belong to no pixel.
    DibPtr out = ConvertDIBFormat(src.get(), 1, palette);
    ASSERT_TRUE(out);
    EXPECT_EQ(DibBitCount(out.get()), 1);
    EXPECT_EQ(DibHeader(out.get()).biClrUsed, 2u);
    // Black, white, blue (grey 28) to black, yellow (grey 226) to white.
    EXPECT_EQ(DibBits(out.get())[0] & 0xF0, 0x50);
    EXPECT_FALSE(ConvertDIBFormat(src.get(), 4, palette));
}

}  // namespace
}  // namespace mirabel

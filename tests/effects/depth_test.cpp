/*
 * Checks colour depth conversion on small bitmaps built in memory. Make24 supplies 24-bit sources,
 * and BuildExactPalette turns some of them into the 1-bit and 4-bit inputs of later tests, so a
 * failure there can spread to them. Results are compared in two ways: by decoded colour through
 * Rgb and SamePixels, which works across different depths, and by memcmp where the bytes
 * themselves must match. Null results are the sign of a refused conversion. The byte-swapping
 * helpers are tested at the end.
 */
#include "effects/depth.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "model/dib_convert.h"
#include "platform/transform/pixel_rgb.h"

namespace mirabel {
namespace {

// A 24-bit image whose pixels, top-down and left to right, take the given colours (0xRRGGBB).
DibPtr Make24(std::int32_t w, std::int32_t h, const std::vector<std::uint32_t>& colours) {
    // Rows are stored bottom-up and padded to four bytes, so the offset uses the stride and not 3
    // * w: a row of 37 pixels has 111 bytes of colour but takes 112.
    DibPtr dib = CreateDib(w, h, 24, 0);
    const auto stride = static_cast<std::size_t>(DibStride(w, 24));
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) {
            // The colours repeat across row ends when there are fewer than pixels. The list must
            // not be empty, since its size is the divisor.
            const std::uint32_t c = colours[(static_cast<std::size_t>(y) * w + x) % colours.size()];
            std::uint8_t* p = DibBits(dib.get()) + (h - 1 - y) * stride + 3 * x;
            // Blue comes first in memory, then green and red.
            p[0] = static_cast<std::uint8_t>(c);
            p[1] = static_cast<std::uint8_t>(c >> 8);
            p[2] = static_cast<std::uint8_t>(c >> 16);
        }
    return dib;
}

// Decodes one pixel to 0xRRGGBB at the bitmap's own depth, going through the colour table where
// there is one. y counts from the top, as in Make24.
std::uint32_t Rgb(const std::uint8_t* dib, std::int32_t x, std::int32_t y) {
    const BitmapInfoHeader h = DibHeader(dib);
    const std::uint8_t* row =
        DibBits(dib) + (DibHeight(dib) - 1 - y) * DibStride(h.biWidth, h.biBitCount);
    std::uint8_t r, g, b;
    GetPixelRGB(row, x, h.biBitCount, DibColorTable(dib), DibTableEntries(h), r, g, b);
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

bool SamePixels(const std::uint8_t* a, const std::uint8_t* b) {
    // The sizes must agree first, because the loops use a's dimensions to read b as well.
    if (DibWidth(a) != DibWidth(b) || DibHeight(a) != DibHeight(b)) return false;
    for (std::int32_t y = 0; y < DibHeight(a); ++y)
        for (std::int32_t x = 0; x < DibWidth(a); ++x)
            if (Rgb(a, x, y) != Rgb(b, x, y)) return false;
    return true;
}

std::vector<std::uint32_t> DistinctColours(int n) {
    std::vector<std::uint32_t> c;
    // The step is odd, so it shares no factor with 2^24 and the masked values do not repeat within
    // the counts used here. The first two are 0x102030 and 0x112335.
    for (int i = 0; i < n; ++i)
        c.push_back(static_cast<std::uint32_t>(i * 0x010305 + 0x102030) & 0xFFFFFF);
    return c;
}

TEST(BuildExactPalette, HoldsUpTo256ColoursAndRefusesTheNext) {
    struct Case {
        int colours;
        int bits;
    };
    // The counts sit on both sides of each step in depth: 2 colours still fit 1 bit, 3 need 4
    // bits, and 17 need 8.
    for (const Case c :
         {Case{1, 1}, Case{2, 1}, Case{3, 4}, Case{16, 4}, Case{17, 8}, Case{256, 8}}) {
        SCOPED_TRACE(c.colours);
        // 37 x 9 is 333 pixels, enough for even the 257-colour source below to show each of its
        // colours.
        DibPtr src = Make24(37, 9, DistinctColours(c.colours));
        DibPtr pal = BuildExactPalette(src.get());
        ASSERT_TRUE(pal);
        EXPECT_EQ(DibBitCount(pal.get()), c.bits);
        EXPECT_TRUE(SamePixels(src.get(), pal.get()));
        // Indices in order of first appearance: the top-left pixel's colour is entry 0.
        const std::uint8_t* t = DibColorTable(pal.get());
        // Table entries are stored blue, green, red, so the bytes are put back in Rgb's order.
        EXPECT_EQ((std::uint32_t{t[2]} << 16) | (t[1] << 8) | t[0], Rgb(src.get(), 0, 0));
    }
    EXPECT_FALSE(BuildExactPalette(Make24(37, 9, DistinctColours(257)).get()));
    EXPECT_FALSE(BuildExactPalette(nullptr));
}

TEST(DepthConversion, FiveFiveFiveWords) {
    DibPtr white = Make24(3, 2, {0xFFFFFF});
    DibPtr w16 = ConvertTo16Bit(white.get(), nullptr, 0);
    ASSERT_TRUE(w16);
    EXPECT_EQ(DibBitCount(w16.get()), 16);
    const std::uint8_t* p = DibBits(w16.get());
    // Each channel keeps its top five bits: 0xFF >> 3 is 31, and three such fields fill the low 15
    // bits.
    EXPECT_EQ(p[0] | (p[1] << 8), 0x7FFF);
    DibPtr back = ConvertTo24Bit(w16.get(), nullptr, 0);
    ASSERT_TRUE(back);
    // Expansion shifts back without filling the low bits, so 31 becomes 31 << 3 = 0xF8 and white
    // does not return as 0xFF.
    EXPECT_EQ(Rgb(back.get(), 2, 1), 0xF8F8F8u);
    // Channels land in their own fields: red 10-14, green 5-9, blue 0-4.
    DibPtr mixed = Make24(1, 1, {0x10F808});
    DibPtr m16 = ConvertTo16Bit(mixed.get(), nullptr, 0);
    const std::uint8_t* q = DibBits(m16.get());
    // Three different field values expose swapped channels: 2 << 10, 31 << 5 and 1 combine to
    // 0x0BE1.
    EXPECT_EQ(q[0] | (q[1] << 8), (0x10 >> 3) << 10 | (0xF8 >> 3) << 5 | (0x08 >> 3));
    // 16 bits in, a byte-exact copy out.
    DibPtr again = ConvertTo16Bit(m16.get(), nullptr, 0);
    EXPECT_EQ(std::memcmp(again.get(), m16.get(), DibSize(m16.get())), 0);
}

TEST(DepthConversion, To24BitFromEveryDepth) {
    DibPtr src = Make24(13, 5, DistinctColours(9));
    DibPtr pal = BuildExactPalette(src.get());  // 9 colours: 4 bits
    ASSERT_EQ(DibBitCount(pal.get()), 4);
    DibPtr from4 = ConvertTo24Bit(pal.get(), nullptr, 0);
    ASSERT_TRUE(from4);
    // A 24-bit block is a 40-byte header followed by pixels, hence the subtraction. The comparison
    // includes the one padding byte at the end of each 39-byte row, so that must match too.
    EXPECT_EQ(std::memcmp(DibBits(from4.get()), DibBits(src.get()), DibSize(src.get()) - 40), 0);
    DibPtr bw = BuildExactPalette(Make24(13, 5, {0x123456, 0xABCDEF}).get());
    ASSERT_EQ(DibBitCount(bw.get()), 1);
    DibPtr from1 = ConvertTo24Bit(bw.get(), nullptr, 0);
    EXPECT_EQ(Rgb(from1.get(), 0, 0), 0x123456u);
    EXPECT_EQ(Rgb(from1.get(), 1, 0), 0xABCDEFu);
    // 24 bits: a byte-exact copy of the block; 32 bits: alpha dropped.
    DibPtr copy = ConvertTo24Bit(src.get(), nullptr, 0);
    EXPECT_EQ(std::memcmp(copy.get(), src.get(), DibSize(src.get())), 0);
    DibPtr rgba = ConvertToRgba32(src.get(), nullptr);
    DibPtr from32 = ConvertTo24Bit(rgba.get(), nullptr, 0);
    EXPECT_EQ(std::memcmp(DibBits(from32.get()), DibBits(src.get()), DibSize(src.get()) - 40), 0);
}

// Keeps every reported value in order, so a test can check both the numbers and how often they
// came.
class Recorder : public ProgressSink {
public:
    void ReportProgress(int p) override { values.push_back(p); }
    std::vector<int> values;
};

TEST(DepthConversion, ReportsProgressAfterEachRow) {
    // Three colours give a 4-bit source, so both calls below must really convert instead of
    // copying. Four rows make each row worth 25 %.
    DibPtr pal = BuildExactPalette(Make24(5, 4, DistinctColours(3)).get());
    Recorder rec;
    ASSERT_TRUE(ConvertTo24Bit(pal.get(), &rec, 0));
    EXPECT_EQ(rec.values, (std::vector<int>{25, 50, 75, 100}));
    Recorder shifted;
    ASSERT_TRUE(ConvertTo16Bit(pal.get(), &shifted, -50));
    // The offset is added to each percentage and negative results are reported as 0: 25 - 50 gives
    // 0, and 100 - 50 gives 50.
    EXPECT_EQ(shifted.values, (std::vector<int>{0, 0, 25, 50}));
}

TEST(DepthConversion, RefusesMissingAndUnknownDepths) {
    EXPECT_FALSE(ConvertTo24Bit(nullptr, nullptr, 0));
    DibPtr odd = Make24(4, 4, {0});
    BitmapInfoHeader h = DibHeader(odd.get());
    for (const std::uint16_t bits : {0, 2, 40}) {
        h.biBitCount = bits;
        // Only the header at the start of the block is overwritten; the pixels stay as allocated,
        // so the depth field alone must cause the refusal.
        std::memcpy(odd.get(), &h, sizeof h);
        EXPECT_FALSE(ConvertTo24Bit(odd.get(), nullptr, 0)) << bits;
        EXPECT_FALSE(ConvertTo16Bit(odd.get(), nullptr, 0)) << bits;
        EXPECT_FALSE(ConvertTo256Colors(odd.get(), 256, nullptr, 0)) << bits;
        EXPECT_FALSE(ConvertToBlackWhite(odd.get())) << bits;
    }
}

TEST(DepthConversion, PalettisedExpansionsKeepEveryIndex) {
    DibPtr bw = BuildExactPalette(Make24(11, 3, {0x0000FF, 0xFFFF00}).get());
    ASSERT_EQ(DibBitCount(bw.get()), 1);
    for (int target : {4, 8}) {
        DibPtr out = target == 4 ? ConvertTo16Colors(bw.get(), 16, nullptr, 0)
                                 : ConvertTo256Colors(bw.get(), 256, nullptr, 0);
        ASSERT_TRUE(out);
        EXPECT_EQ(DibBitCount(out.get()), target);
        // The table grows to the full size of the new depth, 16 or 256 entries, although the
        // source has two.
        EXPECT_EQ(DibTableEntries(DibHeader(out.get())), 1u << target);
        EXPECT_TRUE(SamePixels(bw.get(), out.get()));
        const std::uint8_t* t = DibColorTable(out.get());
        // Bytes 8 to 10 are the colour of entry 2, the first one after the two source colours.
        EXPECT_EQ(t[8] | t[9] | t[10], 0);  // entries past the source's are black
    }
    DibPtr four = BuildExactPalette(Make24(11, 3, DistinctColours(7)).get());
    DibPtr eight = ConvertTo256Colors(four.get(), 256, nullptr, 0);
    EXPECT_EQ(DibBitCount(eight.get()), 8);
    EXPECT_TRUE(SamePixels(four.get(), eight.get()));
    DibPtr copy = ConvertTo16Colors(four.get(), 16, nullptr, 0);
    EXPECT_EQ(std::memcmp(copy.get(), four.get(), DibSize(four.get())), 0);
}

TEST(DepthConversion, EightBitsWith256ColoursAreCopiedAsTheyAre) {
    // A table no quantiser would produce (repeated entries) proves that nothing was re-chosen.
    DibPtr src = CreateDib(16, 16, 8, 256);
    std::uint8_t* t = DibColorTable(src.get());
    for (int i = 0; i < 256; ++i)
        t[4 * i] = t[4 * i + 1] = t[4 * i + 2] = static_cast<std::uint8_t>(i / 2);
    // Each index is used once, and pairs such as 255 and 254 share a colour. Merging equal entries
    // would therefore change the bytes even though the picture looked the same.
    for (int i = 0; i < 256; ++i) DibBits(src.get())[i] = static_cast<std::uint8_t>(255 - i);
    DibPtr out = ConvertTo256Colors(src.get(), 256, nullptr, 0);
    ASSERT_TRUE(out);
    EXPECT_EQ(std::memcmp(out.get(), src.get(), DibSize(src.get())), 0);
}

TEST(DepthConversion, GreysKeepIndicesAndGreyTheTable) {
    DibPtr two = BuildExactPalette(Make24(9, 2, {0xFF0000, 0x00FF00}).get());
    ASSERT_EQ(DibBitCount(two.get()), 1);
    DibPtr grey = ConvertTo256Grays(two.get(), 256, nullptr, 0);
    ASSERT_TRUE(grey);
    EXPECT_EQ(DibBitCount(grey.get()), 8);
    const std::uint8_t* t = DibColorTable(grey.get());
    // The casts drop the fraction: red becomes 76 and green 150.
    const auto red = static_cast<std::uint8_t>(255 * 0.3),
               green = static_cast<std::uint8_t>(255 * 0.59);
    EXPECT_EQ(t[0], red);
    EXPECT_EQ(t[1], red);
    EXPECT_EQ(t[2], red);
    EXPECT_EQ(t[4], green);
    for (std::int32_t x = 0; x < 9; ++x) {
        // In 1-bit rows the leftmost pixel is the high bit: x = 7 is bit 0 of byte 0, and x = 8 is
        // bit 7 of byte 1.
        const unsigned index = (DibBits(two.get())[x >> 3] >> (7 - (x & 7))) & 1u;
        EXPECT_EQ(DibBits(grey.get())[x], index) << x;
    }
    // The 18 pixels take 18 different colours, more than the 16 allowed, so a real reduction is
    // needed.
    DibPtr g16 = ConvertTo16Grays(Make24(9, 2, DistinctColours(40)).get(), 16, nullptr, 0);
    ASSERT_TRUE(g16);
    const std::uint8_t* t16 = DibColorTable(g16.get());
    for (std::uint32_t i = 0; i < DibTableEntries(DibHeader(g16.get())); ++i) {
        EXPECT_EQ(t16[4 * i], t16[4 * i + 1]);
        EXPECT_EQ(t16[4 * i], t16[4 * i + 2]);
    }
}

TEST(DepthConversion, ReductionUsesAtMostTheColoursAsked) {
    DibPtr photo = Make24(40, 30, DistinctColours(1000));
    // The last case asks for 5 colours at 8 bits, so the limit must show in the table size and not
    // merely in the depth.
    for (const auto& [colours, bits] :
         std::vector<std::pair<int, int>>{{16, 4}, {256, 8}, {5, 8}}) {
        DibPtr out = bits == 4 ? ConvertTo16Colors(photo.get(), colours, nullptr, 0)
                               : ConvertTo256Colors(photo.get(), colours, nullptr, 0);
        ASSERT_TRUE(out);
        EXPECT_EQ(DibBitCount(out.get()), bits);
        EXPECT_LE(DibTableEntries(DibHeader(out.get())), static_cast<std::uint32_t>(colours));
    }
    // Few colours survive the reduction unchanged.
    DibPtr few = Make24(20, 10, {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF});
    DibPtr out = ConvertTo16Colors(few.get(), 16, nullptr, 0);
    ASSERT_TRUE(out);
    EXPECT_TRUE(SamePixels(few.get(), out.get()));
}

TEST(DepthConversion, BlackAndWhiteByGrey) {
    // Dark and bright greys lie far from the middle, so the test does not fix where the threshold
    // is.
    DibPtr src = Make24(4, 1, {0x000000, 0xFFFFFF, 0x202020, 0xE0E0E0});
    DibPtr bw = ConvertToBlackWhite(src.get());
    ASSERT_TRUE(bw);
    EXPECT_EQ(DibBitCount(bw.get()), 1);
    EXPECT_EQ(Rgb(bw.get(), 0, 0), 0u);
    EXPECT_EQ(Rgb(bw.get(), 1, 0), 0xFFFFFFu);
    EXPECT_EQ(Rgb(bw.get(), 2, 0), 0u);
    EXPECT_EQ(Rgb(bw.get(), 3, 0), 0xFFFFFFu);
}

TEST(SwapBytes, ReverseByteOrder) {
    EXPECT_EQ(SwapBytes16(0x1234), 0x3412);
    EXPECT_EQ(SwapBytes32(0x12345678u), 0x78563412u);
    // Swapping twice must give the value back. 0x80000001 has both end bits set, so a lost or
    // sign-extended top byte would show.
    for (const std::uint32_t v : {0u, 1u, 0xFFFFFFFFu, 0x80000001u, 0xDEADBEEFu})
        EXPECT_EQ(SwapBytes32(SwapBytes32(v)), v);
}

}  // namespace
}  // namespace mirabel

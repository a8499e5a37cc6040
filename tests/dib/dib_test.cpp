/*
 * Checks the functions that build, measure, validate, copy, crop and paint device-independent
 * bitmaps held in one block of memory. Such a block is a 40-byte header, a colour table where the
 * depth has one, and pixel rows padded to four bytes. Tests build blocks with CreateDib, change
 * them through DibHeader, DibBits or a View32, and compare the result with sizes and pixels worked
 * out by hand. Coordinates count from the top row, while the bits of a block with positive height
 * start with the bottom row.
 */
#include <gtest/gtest.h>

#include "dib/dib.h"

using namespace mirabel;

TEST(CreateDib, SizesAndHeaderFields) {
    struct Case {
        int w, h, bits, colors;
        std::size_t size;
        std::uint32_t clrUsed;
    };
    // Each size is 40 + table + rows. 3 x 2 at 32 bits is 40 + 2 * 12 = 64. At 8 bits a row of 5
    // pads to 8 bytes, and 0 colours means the full 256 entries, 1024 bytes. At 24 bits the 16
    // colours are ignored: no table, and biClrUsed stays 0. A 1-bit row of 9 pixels needs 2 bytes
    // and pads to 4.
    const Case cases[] = {
        {3, 2, 32, 0, 64, 0},       {5, 1, 8, 0, 40 + 1024 + 8, 0}, {5, 1, 8, 16, 40 + 64 + 8, 16},
        {5, 1, 24, 16, 40 + 16, 0}, {9, 2, 1, 0, 40 + 8 + 8, 0},    {3, 1, 4, 0, 40 + 64 + 4, 0},
        {3, 3, 16, 0, 40 + 24, 0},
    };
    for (const Case& c : cases) {
        DibPtr d = CreateDib(c.w, c.h, c.bits, c.colors);
        ASSERT_TRUE(d) << c.w << "x" << c.h << "@" << c.bits;
        EXPECT_EQ(DibSize(d.get()), c.size) << c.bits;
        const BitmapInfoHeader h = DibHeader(d.get());
        EXPECT_EQ(h.biSize, 40u);
        EXPECT_EQ(h.biWidth, c.w);
        EXPECT_EQ(h.biHeight, c.h);
        EXPECT_EQ(h.biPlanes, 1);
        EXPECT_EQ(h.biBitCount, c.bits);
        EXPECT_EQ(h.biClrUsed, c.clrUsed);
        for (std::size_t i = 40; i < c.size; ++i) ASSERT_EQ(d.get()[i], 0) << i;
    }
}

namespace {

// A 32-bit block filled from a top-down list of pixels.
DibPtr Make32(std::int32_t w, std::int32_t h, std::initializer_list<std::uint32_t> px) {
    DibPtr d = CreateDib(w, h, 32, 0);
    const Dib32View v = View32(d.get());
    // A list shorter than w * h leaves the remaining pixels at the zero CreateDib gave them.
    auto it = px.begin();
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w && it != px.end(); ++x) v.Row(y)[x] = *it++;
    return d;
}

}  // namespace

TEST(CreateDib, RefusesImpossibleSizes) {
    EXPECT_FALSE(CreateDib(0, 5, 32, 0));
    EXPECT_FALSE(CreateDib(5, -1, 32, 0));
    // 16385 x 16384 is 16384 pixels more than 2^28 and is refused. The last case below has exactly
    // 2^28 pixels and is accepted; its four-byte rows take 1 GiB.
    EXPECT_FALSE(CreateDib(16385, 16384, 32, 0));
    EXPECT_FALSE(CreateDib(4, 4, 3, 0));
    EXPECT_FALSE(CreateDib(4, 4, 64, 0));
    EXPECT_TRUE(CreateDib(1, 1 << 28, 1, 0));
}

TEST(CopyDib, DuplicatesEveryByte) {
    DibPtr d = CreateDib(3, 2, 8, 5);
    // Starts behind the header because DibSize reads it on each pass; overwriting it would change
    // the loop's own bound.
    for (std::size_t i = 40; i < DibSize(d.get()); ++i)
        d.get()[i] = static_cast<std::uint8_t>(i * 7);
    DibPtr c = CopyDib(d.get());
    ASSERT_TRUE(c);
    ASSERT_EQ(DibSize(c.get()), DibSize(d.get()));
    EXPECT_EQ(0, std::memcmp(c.get(), d.get(), DibSize(d.get())));
    EXPECT_FALSE(CopyDib(nullptr));
}

TEST(ValidateDib, ChecksEverySizeAgainstTheLength) {
    DibPtr d = CreateDib(7, 3, 8, 0);
    const std::size_t size = DibSize(d.get());
    EXPECT_EQ(ValidateDib(d.get(), size), size);
    EXPECT_FALSE(ValidateDib(d.get(), size - 1));
    EXPECT_FALSE(ValidateDib(d.get(), 39));

    // Validates a copy with a changed header against the unchanged length, 40 + 1024 + 3 * 8 =
    // 1088 bytes. A header that describes a larger block must fail, one that describes a smaller
    // block may pass.
    auto withHeader = [&](auto edit) {
        DibPtr c = CopyDib(d.get());
        BitmapInfoHeader h = DibHeader(c.get());
        edit(h);
        std::memcpy(c.get(), &h, sizeof h);
        return ValidateDib(c.get(), size).has_value();
    };
    EXPECT_FALSE(withHeader([](BitmapInfoHeader& h) { h.biClrUsed = 257; }));
    EXPECT_FALSE(withHeader([](BitmapInfoHeader& h) { h.biBitCount = 64; }));
    // This and the next two values overflow 32-bit arithmetic: 0x40000000 pixels of 8 bits are
    // 2^33 bits, INT32_MIN has no positive counterpart, and 0xFFFFFFF0 + 1024 wraps to 1008.
    EXPECT_FALSE(withHeader([](BitmapInfoHeader& h) { h.biWidth = 0x40000000; }));
    EXPECT_FALSE(withHeader([](BitmapInfoHeader& h) { h.biHeight = INT32_MIN; }));
    EXPECT_FALSE(withHeader([](BitmapInfoHeader& h) { h.biSize = 0xFFFFFFF0u; }));
    EXPECT_FALSE(withHeader([](BitmapInfoHeader& h) { h.biCompression = 1; }));
    // Top-down rows are acceptable from outside.
    EXPECT_TRUE(withHeader([](BitmapInfoHeader& h) { h.biHeight = -3; }));
    // Fewer table entries shift the bits and shrink the block.
    EXPECT_TRUE(withHeader([](BitmapInfoHeader& h) { h.biClrUsed = 2; }));
}

TEST(PixelAccess, OutsideTheImageReadsNothing) {
    DibPtr d =
        Make32(3, 2, {0xFF000001, 0xFF000002, 0x00000003, 0xFF000004, 0xFF000005, 0xFF000006});
    EXPECT_TRUE(IsOpaqueAt(d.get(), 0, 0));
    EXPECT_FALSE(IsOpaqueAt(d.get(), 2, 0));  // alpha 0
    EXPECT_TRUE(IsOpaqueAt(d.get(), 2, 1));
    // Each point lies one step beyond a different edge of the 3 x 2 image.
    const std::pair<int, int> outside[] = {{-1, 0}, {0, -1}, {3, 0}, {0, 2}};
    for (auto [x, y] : outside) EXPECT_FALSE(IsOpaqueAt(d.get(), x, y)) << x << "," << y;
    // Row 0 is the top row, stored last.
    EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(DibBits(d.get()))[0], 0xFF000004u);
}

TEST(TransparentMargins, FindsAndCropsTheOpaqueBox) {
    DibPtr d = CreateDib(4, 4, 32, 0);
    View32(d.get()).Row(1)[2] = 0x80123456;
    const Margins m = FindTransparentMargins(d.get());
    // The initialiser order is top, left, right, bottom, unlike the argument order of CropDib
    // below. The pixel at x = 2, y = 1 leaves 1 row above, 2 columns left, 1 column right and 2
    // rows below.
    EXPECT_EQ(m, (Margins{1, 2, 1, 2}));
    DibPtr c = CropDib(d.get(), m.left, m.top, m.right, m.bottom);
    ASSERT_TRUE(c);
    EXPECT_EQ(DibWidth(c.get()), 1);
    EXPECT_EQ(DibHeight(c.get()), 1);
    EXPECT_EQ(View32(c.get()).Row(0)[0], 0x80123456u);

    DibPtr empty = CreateDib(5, 3, 32, 0);
    // With no opaque pixel each margin spans the whole image: left + right is 10 on a width of 5,
    // so these margins do not describe a box to crop.
    EXPECT_EQ(FindTransparentMargins(empty.get()), (Margins{3, 5, 5, 3}));

    // An L shape: the side margins are measured below the top margin only, the bottom margin
    // between the side margins only.
    DibPtr l = Make32(3, 3, {0, 0, 0, 0xFF000000, 0, 0, 0xFF000000, 0xFF000000, 0});
    EXPECT_EQ(FindTransparentMargins(l.get()), (Margins{1, 0, 1, 0}));
}

TEST(Checkerboard, SquaresFollowThePhaseAndKeepAlpha) {
    DibPtr d = CreateDib(20, 20, 32, 0);
    View32(d.get()).Row(0)[0] = 0x7F000000;
    FillCheckerboard(d.get(), 1, 2, 3, 4, 5, 6, 0, 0);
    const Dib32View v = View32(d.get());
    const std::uint32_t first = 0x010203, second = 0x040506;
    EXPECT_EQ(v.Row(0)[0], 0x7F000000u | first);  // alpha untouched
    EXPECT_EQ(v.Row(7)[7], first);
    EXPECT_EQ(v.Row(0)[8], second);
    EXPECT_EQ(v.Row(8)[0], second);
    EXPECT_EQ(v.Row(8)[8], first);
    // The square's index is (x + phase) / 8: with phase 3, x = 4 gives 7 / 8 = 0 and x = 5 gives 8
    // / 8 = 1. The view v stays valid because the fill works in place.
    FillCheckerboard(d.get(), 1, 2, 3, 4, 5, 6, 3, 0);
    EXPECT_EQ(v.Row(0)[4] & 0xFFFFFF, first);
    EXPECT_EQ(v.Row(0)[5] & 0xFFFFFF, second);
    FillCheckerboard(d.get(), 1, 2, 3, 4, 5, 6, 0, 5);
    EXPECT_EQ(v.Row(2)[0] & 0xFFFFFF, first);
    EXPECT_EQ(v.Row(3)[0] & 0xFFFFFF, second);
}

TEST(Checkerboard, NegativePhasesTruncateTowardZero) {
    // With phase -12, x = 0..4 lies in band -1 (x + phase = -12..-8), x = 5..19 in band 0
    // (-7..7), then band 1.
    DibPtr d = CreateDib(24, 1, 32, 0);
    FillCheckerboard(d.get(), 1, 1, 1, 2, 2, 2, -12, 0);
    const Dib32View v = View32(d.get());
    for (int x = 0; x < 24; ++x) {
        // C++ division drops the fraction toward zero, so band 0 is 15 pixels wide instead of 8.
        // Band -1 counts as odd, since -1 & 1 is 1, and takes the second colour.
        const int band = (x - 12) / 8;
        const std::uint32_t want = (band & 1) ? 0x020202 : 0x010101;
        EXPECT_EQ(v.Row(0)[x], want) << x;
    }
}

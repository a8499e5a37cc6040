/*
 * Checks the total size, header fields and zeroed contents of blocks from CreateDib across bit
 * depths.
 */
#include <gtest/gtest.h>

#include "model/dib.h"

using namespace mirabel;

TEST(CreateDib, SizesAndHeaderFields) {
    struct Case { int w, h, bits, colors; std::size_t size; std::uint32_t clrUsed; };
    // Rows are padded to four bytes: 5 pixels at 24 bits take 15, stored as 16. A colour count of
    // 0 means a full table, 256 * 4 = 1024 bytes at 8 bits, and at 24 bits the count is ignored.
    const Case cases[] = {
        {3, 2, 32, 0, 64, 0},
        {5, 1, 8, 0, 40 + 1024 + 8, 0},
        {5, 1, 8, 16, 40 + 64 + 8, 16},
        {5, 1, 24, 16, 40 + 16, 0},
        {9, 2, 1, 0, 40 + 8 + 8, 0},
        {3, 1, 4, 0, 40 + 64 + 4, 0},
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

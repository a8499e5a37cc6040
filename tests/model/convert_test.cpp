/*
 * Checks the conversion of device-independent bitmaps of different depths to 32-bit pixels with
 * alpha. Each test builds a small block, writes chosen bytes straight into its stored rows,
 * converts it and compares pixels read from the top. Source rows are normally stored bottom-up,
 * which StoredRow accounts for, while the last tests lay out headers by hand to cover colour masks
 * and a negative height.
 */
#include <gtest/gtest.h>

#include "dib/dib.h"
#include "model/dib_convert.h"

using namespace mirabel;

namespace {

// In a bottom-up block the top row is stored last: with height 2, row 0 lies one stride after the
// start of the bits. This needs a positive biHeight and does not suit top-down blocks.
std::uint8_t* StoredRow(std::uint8_t* dib, std::int32_t topDownY) {
    const BitmapInfoHeader h = DibHeader(dib);
    const auto stride = static_cast<std::size_t>(DibStride(h.biWidth, h.biBitCount));
    return DibBits(dib) + static_cast<std::size_t>(h.biHeight - 1 - topDownY) * stride;
}

// Table entries are four bytes in the order blue, green, red; the fourth byte is left alone.
void SetEntry(std::uint8_t* dib, int i, std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    std::uint8_t* e = DibColorTable(dib) + 4 * i;
    e[0] = b;
    e[1] = g;
    e[2] = r;
}

// Returns the pixel by value, so it may be called on a temporary conversion result, which lives
// until the end of the full expression.
std::uint32_t At(const DibPtr& d, int x, int y) { return View32(d.get()).Row(y)[x]; }

}  // namespace

TEST(ConvertToRgba32, PalettedDepthsUseTheirTable) {
    struct Case {
        int bits;
        std::uint8_t firstByte;
        int x;
        int index;
    };
    // Each case sets one byte of the top row and reads the pixel it selects.
    const Case cases[] = {
        {1, 0x40, 1, 1}, {1, 0x40, 0, 0}, {4, 0x3A, 0, 3}, {4, 0x3A, 1, 10}, {8, 0x05, 0, 5},
    };
    for (const Case& c : cases) {
        DibPtr d = CreateDib(9, 2, c.bits, 0);
        const int entries = 1 << c.bits;
        for (int i = 0; i < entries; ++i)
            SetEntry(d.get(), i, static_cast<std::uint8_t>(i), 100,
                     static_cast<std::uint8_t>(200 - i));
        StoredRow(d.get(), 0)[0] = c.firstByte;
        DibPtr out = ConvertToRgba32(d.get(), nullptr);
        ASSERT_TRUE(out);
        EXPECT_EQ(DibBitCount(out.get()), 32);
        // Red equals the index and blue is 200 minus it, so a wrong entry or swapped channels
        // show. Index 5 gives 0xFF0564C3.
        const std::uint32_t want = 0xFF000000u | (std::uint32_t(c.index) << 16) | (100u << 8) |
                                   std::uint32_t(200 - c.index);
        EXPECT_EQ(At(out, c.x, 0), want) << c.bits << " bits, x " << c.x;
    }
}

TEST(ConvertToRgba32, DirectColourDepths) {
    DibPtr d16 = CreateDib(2, 1, 16, 0);
    // 5-5-5: red 31, green 0, blue 1, widened by repeating their top bits (31 gives 255).
    StoredRow(d16.get(), 0)[0] = 0x01;
    // The two bytes form the little-endian value 0x7C01. Blue 1 widens to (1 << 3) | (1 >> 2) = 8.
    StoredRow(d16.get(), 0)[1] = 0x7C;
    EXPECT_EQ(At(ConvertToRgba32(d16.get(), nullptr), 0, 0), 0xFFFF0008u);

    DibPtr d24 = CreateDib(2, 1, 24, 0);
    std::uint8_t* r24 = StoredRow(d24.get(), 0);
    // Pixel 1 starts at byte 3, and its bytes are blue, green and red.
    r24[3] = 1;
    r24[4] = 2;
    r24[5] = 3;
    EXPECT_EQ(At(ConvertToRgba32(d24.get(), nullptr), 1, 0), 0xFF030201u);

    // The fourth byte of a 32-bit source is not alpha here: the result is opaque.
    DibPtr d32 = CreateDib(1, 1, 32, 0);
    std::memcpy(DibBits(d32.get()), "\x0A\x0B\x0C\x00", 4);
    EXPECT_EQ(At(ConvertToRgba32(d32.get(), nullptr), 0, 0), 0xFF0C0B0Au);
}

TEST(ConvertToRgba32, SixteenBitFieldsWithoutReplication) {
    // A 5-6-5 block: header, three masks (red, green, blue), then the rows.
    const std::size_t size = 40 + 12 + 4;
    auto* block = static_cast<std::uint8_t*>(std::calloc(1, size));
    DibPtr d(block);
    BitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = 2;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 16;
    h.biCompression = kBiBitFields;
    std::memcpy(block, &h, 40);
    const std::uint32_t masks[3] = {0xF800, 0x07E0, 0x001F};
    std::memcpy(block + 40, masks, 12);
    ASSERT_EQ(DibSize(block), size);
    std::uint8_t* bits = DibBits(block);
    bits[0] = 0xFF;
    bits[1] = 0xFF;  // all ones
    bits[2] = 0x1F;
    bits[3] = 0x00;  // blue only
    DibPtr out = ConvertToRgba32(block, nullptr);
    ASSERT_TRUE(out);
    // With explicit masks the fields are only shifted up: 31 << 3 = 0xF8 and 63 << 2 = 0xFC. Full
    // intensity therefore stays below 255, unlike the 5-5-5 case without masks.
    EXPECT_EQ(At(out, 0, 0), 0xFFF8FCF8u);
    EXPECT_EQ(At(out, 1, 0), 0xFF0000F8u);
}

TEST(ConvertToRgba32, MaskBitsMakePixelsTransparent) {
    DibPtr d = CreateDib(10, 2, 24, 0);
    DibPtr mask = CreateDib(10, 2, 1, 0);
    // Top row: pixels 0 and 9 transparent; bottom row: pixel 1.
    StoredRow(mask.get(), 0)[0] = 0x80;
    // Pixel 9 is the second pixel of the second byte, hence 0x80 >> 1 = 0x40. A set mask bit means
    // transparent.
    StoredRow(mask.get(), 0)[1] = 0x40;
    StoredRow(mask.get(), 1)[0] = 0x40;
    DibPtr out = ConvertToRgba32(d.get(), mask.get());
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 10; ++x) {
            const bool transparent = (y == 0 && (x == 0 || x == 9)) || (y == 1 && x == 1);
            EXPECT_EQ(AlphaOf(At(out, x, y)), transparent ? 0 : 255) << x << "," << y;
        }
}

TEST(ConvertToRgba32, TopDownBlocksFromOutside) {
    DibPtr d = CreateDib(1, 2, 24, 0);
    BitmapInfoHeader h = DibHeader(d.get());
    // Only the sign of the height changes; the rows stay where they are but now count from the
    // top. StoredRow cannot be used from here on.
    h.biHeight = -2;
    std::memcpy(d.get(), &h, 40);
    std::uint8_t* bits = DibBits(d.get());
    bits[0] = 9;  // first stored row is the top row in a top-down block
    DibPtr out = ConvertToRgba32(d.get(), nullptr);
    EXPECT_EQ(At(out, 0, 0), 0xFF000009u);
    EXPECT_EQ(At(out, 0, 1), 0xFF000000u);
}

TEST(ConvertToRgba32, BitFieldsInsideALongHeader) {
    // A 108-byte header carries its masks at byte 40 and the rows follow the header directly.
    const std::size_t size = 108 + 4;
    auto* block = static_cast<std::uint8_t*>(std::calloc(1, size));
    DibPtr d(block);
    BitmapInfoHeader h{};
    h.biSize = 108;
    h.biWidth = 1;
    h.biHeight = 1;
    h.biPlanes = 1;
    h.biBitCount = 16;
    h.biCompression = kBiBitFields;
    std::memcpy(block, &h, 40);
    const std::uint32_t masks[3] = {0x7C00, 0x03E0, 0x001F};
    std::memcpy(block + 40, masks, 12);
    EXPECT_EQ(DibSize(block), size);
    // The masks are part of the header here, so the 12 bytes that follow a 40-byte header must not
    // be added again.
    ASSERT_EQ(DibBits(block), block + 108);
    EXPECT_EQ(ValidateDib(block, size), size);
    block[108] = 0x00;
    block[109] = 0x7C;  // red only
    EXPECT_EQ(At(ConvertToRgba32(block, nullptr), 0, 0), 0xFFF80000u);
}

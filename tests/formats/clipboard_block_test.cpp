// The private clipboard block byte for byte, and the reader taking a whole block or nothing.
#include <gtest/gtest.h>

#include <vector>

#include "formats/clipboard_block.h"
#include "platform/threads/parallel_rows.h"
#include "support/thread_count.h"

#include <random>

namespace mirabel {
namespace {

// A 32-bit block from rows of 0xAARRGGBB pixels, top row first.
DibPtr Image(const std::vector<std::vector<std::uint32_t>>& rows) {
    // The first row sets the width, so there must be at least one row and no row may be longer
    // than it.
    DibPtr dib = CreateDib(static_cast<std::int32_t>(rows[0].size()),
                           static_cast<std::int32_t>(rows.size()), 32, 0);
    const Dib32View v = View32(dib.get());
    for (std::size_t y = 0; y < rows.size(); ++y)
        for (std::size_t x = 0; x < rows[y].size(); ++x)
            v.Row(static_cast<std::int32_t>(y))[x] = rows[y][x];
    return dib;
}

// Lists the pixels with the top row first, so blocks can be compared by content, apart from header
// and row order in memory.
std::vector<std::uint32_t> Pixels(const std::uint8_t* dib) {
    const ConstDib32View v = ConstView32(dib);
    std::vector<std::uint32_t> out;
    for (std::int32_t y = 0; y < v.height; ++y)
        for (std::int32_t x = 0; x < v.width; ++x) out.push_back(v.Row(y)[x]);
    return out;
}

// Writes the low byte first: 256 becomes 0, 1, 0, 0. The four bytes from `at` must already exist.
void PutU32(std::vector<std::uint8_t>& b, std::size_t at, std::uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Each test gets a fresh pair of images and a block written from them. Members are initialised in
// the order they are declared, so `block` has to stay below the two images it reads.
class ClipboardBlockTest : public ::testing::Test {
protected:
    // 2 x 1 of one colour, then 1 x 2 of two colours.
    DibPtr first = Image({{0xFF010203, 0xFF010203}});
    DibPtr second = Image({{0x800A141E}, {0x0028323C}});
    std::vector<std::uint8_t> block = WriteClipboardBlock({{first.get(), 0}, {second.get(), 40}});
};

TEST_F(ClipboardBlockTest, TwoObjectsByteForByte) {
    // After the 8-byte tag and the count, an item has five numbers (width, height, bits,
    // transparency, data length) and then its planes in the order red, green, blue, alpha. Rows
    // are packed separately: 0xFF before a byte repeats it twice, 0 means one byte as it stands.
    // The second item thus needs 4 planes * 2 rows * 2 bytes = 16.
    const std::vector<std::uint8_t> expected = {
        'M', 'R', 'B', ' ', '2', '0', '0', '0', 2, 0, 0, 0,
        // 2 x 1, 32 bits, transparency 0, 8 bytes: each plane one repeat of two samples.
        2, 0, 0, 0, 1, 0, 0, 0, 32, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0,  //
        0xFF, 0x01, 0xFF, 0x02, 0xFF, 0x03, 0xFF, 0xFF,
        // 1 x 2, 32 bits, transparency 40, 16 bytes: each row one literal sample.
        1, 0, 0, 0, 2, 0, 0, 0, 32, 0, 0, 0, 40, 0, 0, 0, 16, 0, 0, 0,  //
        0, 0x0A, 0, 0x28, 0, 0x14, 0, 0x32, 0, 0x1E, 0, 0x3C, 0, 0x80, 0, 0x00};
    EXPECT_EQ(block, expected);

    const ClipboardRead read = ReadClipboardPictures(block.data(), block.size());
    ASSERT_TRUE(read.ok) << read.reason;
    ASSERT_EQ(read.items.size(), 2u);
    EXPECT_EQ(Pixels(read.items[0].dib.get()), Pixels(first.get()));
    EXPECT_EQ(read.items[0].transparency, 0);
    EXPECT_EQ(Pixels(read.items[1].dib.get()), Pixels(second.get()));
    EXPECT_EQ(read.items[1].transparency, 40);
}

TEST_F(ClipboardBlockTest, MalformedBlocksAreRejectedWhole) {
    struct Case {
        const char* name;
        std::size_t at;  // offset of a u32 to change, or of a byte when `byte`
        std::uint32_t value;
        bool byte;
    };
    // Skips the block's head of 12 bytes, the first item's 20 bytes of numbers and its 8 bytes of
    // data, which gives 40.
    const std::size_t item2 = 12 + 20 + 8;
    // Changes at item2 leave the first item readable, so an empty result shows that items already
    // read are dropped too. Length 17 is one more than the 16 bytes left, and length 6 holds three
    // of the four planes of 2 bytes.
    const Case cases[] = {
        {"wrong version", 7, '1', true},
        {"wrong tag", 0, 'X', true},
        {"more items than the block holds", 8, 3, false},
        {"an item count that would not fit any memory", 8, 0xFFFFFFFF, false},
        {"bit count 16", item2 + 8, 16, false},
        {"transparency 256", item2 + 12, 256, false},
        {"zero width", item2, 0, false},
        {"oversized image", item2, 1u << 20, false},
        {"oversized height with a plausible width", 12 + 4, 1u << 29, false},
        {"data length past the end", item2 + 16, 17, false},
        {"data length shorter than the planes", 12 + 16, 6, false},
    };
    for (const Case& c : cases) {
        // Works on a copy, so each case has exactly one thing wrong.
        std::vector<std::uint8_t> bad = block;
        if (c.byte)
            bad[c.at] = static_cast<std::uint8_t>(c.value);
        else
            PutU32(bad, c.at, c.value);
        const ClipboardRead read = ReadClipboardPictures(bad.data(), bad.size());
        EXPECT_FALSE(read.ok) << c.name;
        EXPECT_TRUE(read.items.empty()) << c.name;
        EXPECT_FALSE(read.reason.empty()) << c.name;
    }
    // Every block cut short is rejected, however far it got.
    for (std::size_t n = 0; n < block.size(); ++n) {
        // At 40 bytes the first item is complete, but the count still promises two, so even that
        // cut is refused.
        const ClipboardRead read = ReadClipboardPictures(block.data(), n);
        EXPECT_FALSE(read.ok) << n << " bytes";
        EXPECT_TRUE(read.items.empty()) << n << " bytes";
    }
    EXPECT_FALSE(ReadClipboardPictures(nullptr, 0).ok);
}

TEST_F(ClipboardBlockTest, ThreePlaneItemsReadOpaque) {
    // One 2 x 1 item of 24 bits with transparency 7. Its 6 data bytes hold red, green and blue but
    // no alpha plane, so the reader must fill in alpha 255.
    const std::vector<std::uint8_t> bytes = {'M',  'R',  'B',  ' ',  '2',  '0', '0', '0', 1, 0,  0,
                                             0,    2,    0,    0,    0,    1,   0,   0,   0, 24, 0,
                                             0,    0,    7,    0,    0,    0,   6,   0,   0, 0,  //
                                             0xFF, 0x11, 0xFF, 0x22, 0xFF, 0x33};
    const ClipboardRead read = ReadClipboardPictures(bytes.data(), bytes.size());
    ASSERT_TRUE(read.ok) << read.reason;
    ASSERT_EQ(read.items.size(), 1u);
    EXPECT_EQ(Pixels(read.items[0].dib.get()),
              (std::vector<std::uint32_t>{0xFF112233, 0xFF112233}));
    EXPECT_EQ(read.items[0].transparency, 7);
}

}  // namespace
}  // namespace mirabel

namespace mirabel {
namespace {

// Rows are packed and unpacked in bands across threads: the bytes and the pixels are the same
// for any number of threads, with rows of runs and literals of every length.
TEST(ClipboardBlockThreads, SameBytesForAnyThreadCount) {
    std::mt19937 rng(5);
    DibPtr dib = CreateDib(301, 97, 32, 0);
    const Dib32View v = View32(dib.get());
    for (std::int32_t y = 0; y < v.height; ++y)
        for (std::int32_t x = 0; x < v.width; ++x)
            v.Row(y)[x] =
                (y % 3 == 0) ? 0xFF808080u : static_cast<std::uint32_t>(rng() % 3) * 0x01020304u;
    std::vector<std::uint8_t> one;
    {
        const test::ScopedThreadCount count(1);
        one = WriteClipboardBlock({{dib.get(), 7}});
    }
    for (int threads : {2, 7, 0}) {
        const test::ScopedThreadCount count(threads);
        EXPECT_EQ(WriteClipboardBlock({{dib.get(), 7}}), one) << threads;
        const ClipboardRead read = ReadClipboardPictures(one.data(), one.size());
        ASSERT_TRUE(read.ok) << threads;
        ASSERT_EQ(read.items.size(), 1u);
        EXPECT_EQ(Pixels(read.items[0].dib.get()), Pixels(dib.get())) << threads;
    }
}

}  // namespace
}  // namespace mirabel

// Writers fed from a picture: the merge of the visible objects, then the format.
#include <gtest/gtest.h>

#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "formats/icon_reader.h"
#include "formats/icon_writer.h"
#include "support/formats_test_support.h"
#include "test_reducer.h"

using namespace mirabel;
using namespace mirabel::test;

namespace {

void AddObject(CPicture& p, DibPtr dib, int x, int y, bool visible) {
    AddObjectTo(p, std::move(dib), {.x = x, .y = y, .visible = visible});
}

// Returns the bytes as they are on disk, so tests can check fields by offset. The name is fixed,
// so a further call with the same folder overwrites the earlier icon.
std::vector<std::uint8_t> WriteIcon(const CPicture& p, TempDir& dir) {
    const std::string path = dir.File("p.ico");
    EXPECT_TRUE(WriteIconFile(p, path, true, 0, nullptr));
    return ReadBytes(path);
}

}  // namespace

TEST(PictureExport, HalfTransparentRedIconIsPalettisedWithItsMask) {
    TempDir dir;
    CPicture p;
    p.canvasWidth = 2;
    p.canvasHeight = 1;
    // Alpha 0x80 is 128, and red blended over white at that strength keeps 255 in red and gives
    // 255 * 127 / 255 = 127 in green and blue. The second pixel has alpha 0, so its colour 123456
    // must vanish from the result.
    AddObject(p, MakeDib32(2, 1, {0x80FF0000, 0x00123456}), 0, 0, true);
    const auto f = WriteIcon(p, dir);
    // 62 is the 6-byte icon header, the 16-byte directory entry and the 40-byte bitmap header; the
    // colour table starts there. Checking the size first keeps the indexing below in bounds.
    ASSERT_GT(f.size(), 62u);
    const int bits = f[22 + 14];
    EXPECT_LE(bits, 8);
    EXPECT_EQ(f[8], 2);  // two table entries
    const std::size_t table = 22 + 40;
    EXPECT_EQ(f[table + 2], 255);  // first entry (255, 127, 127) as blue, green, red
    EXPECT_EQ(f[table + 1], 127);
    EXPECT_EQ(f[table + 0], 127);
    EXPECT_EQ(f[table + 4], 0);  // second entry black
    EXPECT_EQ(f[table + 5], 0);
    EXPECT_EQ(f[table + 6], 0);
    // Mask rows are padded to four bytes, so the only row is the last four bytes of the file. 0x40
    // is the second bit from the left: pixel 0 is drawn and pixel 1 is masked out.
    EXPECT_EQ(f[f.size() - 4], 0x40);  // AND mask: only the second pixel
}

TEST(PictureExport, HiddenObjectsAndEmptyPicturesWriteTransparentIcons) {
    TempDir dir;
    CPicture p;
    p.canvasWidth = 9;
    p.canvasHeight = 2;
    // The hidden object is opaque green and covers the whole canvas, so it would change every
    // pixel if the merge included it.
    AddObject(p, MakeDib32(9, 2, std::vector<std::uint32_t>(18, 0xFF00FF00)), 0, 0, false);
    const auto f = WriteIcon(p, dir);
    CPicture back;
    ASSERT_TRUE(ReadIconMemory(back, f.data(), f.size(), nullptr));
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 9; ++x) EXPECT_EQ(Px(ObjectDib(back, 0), x, y), 0u);
    // All AND bits set for the 9 pixels of each row, every XOR pixel black.
    const std::size_t andRows = f.size() - 8;
    // Nine mask bits take two bytes, padded to four, which makes 8 bytes for two rows. The first
    // byte covers pixels 0 to 7 and the top bit of the second one pixel 8; the remaining bits are
    // padding and are not checked.
    for (std::size_t r = 0; r < 2; ++r) {
        EXPECT_EQ(f[andRows + 4 * r], 0xFF);
        EXPECT_EQ(f[andRows + 4 * r + 1] & 0x80, 0x80);
    }
}

TEST(PictureExport, ColourCountDecidesPalettisedOrTrueColour) {
    TempDir dir;
    // 256 colours just fit an 8-bit table and 257 do not, so the two runs stand on either side of
    // the limit. From step 255 on the product exceeds 24 bits, but the OR with full alpha absorbs
    // the carry: step 256 leaves 0x020300, still different from all the others.
    for (int colors : {256, 257}) {
        CPicture p;
        p.canvasWidth = 300;
        p.canvasHeight = 1;
        std::vector<std::uint32_t> px(300);
        for (int i = 0; i < 300; ++i)
            px[static_cast<std::size_t>(i)] =
                0xFF000000u | static_cast<std::uint32_t>((i % colors) * 0x010203);
        AddObject(p, MakeDib32(300, 1, px), 0, 0, true);
        const auto f = WriteIcon(p, dir);
        EXPECT_EQ(f[22 + 14], colors == 256 ? 8 : 24) << colors;
        EXPECT_EQ(f[8], 0) << colors;  // 256 entries or no table: both 0
        // The directory entry has one byte for the width, so 300 is stored as 44.
        EXPECT_EQ(f[6], 300 & 0xFF);
        CPicture back;
        ASSERT_TRUE(ReadIconMemory(back, f.data(), f.size(), nullptr));
        // Column 256 repeats the first colour in the run with 256 colours and is the additional
        // colour in the other, so a mixed-up index would show there.
        for (int x : {0, 100, 255, 256, 299})
            EXPECT_EQ(Px(ObjectDib(back, 0), x, 0), px[static_cast<std::size_t>(x)]) << colors;
    }
}

TEST(PictureExport, GifOfAPictureKeepsTransparencyDelayAndBackground) {
    TempDir dir;
    CPicture p;
    p.canvasWidth = 6;
    p.canvasHeight = 4;
    p.frameDelay = 0x10009;  // the low 16 bits are written
    p.gifBackgroundIndex = 1;
    p.gifTransparentIndex = 3;
    p.transparentColor = 0x0000FF;
    std::vector<std::uint32_t> px(24, 0xFF2040A0);
    px[5] = 0;
    px[7] = 0xFF00FF00;
    AddObject(p, MakeDib32(6, 4, px), 0, 0, true);
    // A hidden white object over the lower right corner: it must neither appear in the pixels nor
    // come back as a second object.
    AddObject(p, MakeDib32(2, 2, {0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF, 0xFFFFFFFF}), 4, 2, false);
    const std::string path = dir.File("p.gif");
    ASSERT_TRUE(WriteGifFile(p, path, true, PopularityReduce, nullptr));
    CPicture back;
    ASSERT_TRUE(ReadGifFile(path, back, nullptr));
    ASSERT_EQ(back.objects.Count(), 1u);
    EXPECT_EQ(back.frameDelay, 9u);
    EXPECT_EQ(back.gifBackgroundIndex, 1);
    EXPECT_EQ(back.gifTransparentIndex, 3);
    // In GIF, bit 0 of the graphic control flags marks a transparent index as valid, and 0x40 in
    // the image descriptor marks interlaced rows.
    EXPECT_EQ(back.gifControlFlags & 1, 1);
    EXPECT_EQ(back.gifImageFlags & 0x40, 0x40);
    for (int k = 0; k < 24; ++k) {
        std::uint32_t got = Px(ObjectDib(back, 0), k % 6, k / 6);
        // A GIF pixel is either opaque or transparent, and the colour behind a transparent one
        // does not matter. Setting it to 0 makes it comparable with px[5].
        if (AlphaOf(got) == 0) got = 0;
        EXPECT_EQ(got, px[static_cast<std::size_t>(k)]) << k;
    }
}

TEST(PictureExport, AFailedWriteLeavesTheOldFileAndNoTemporary) {
    TempDir dir;
    const std::string path = dir.File("keep.gif");
    WriteBytes(path, {'o', 'l', 'd'});
    CPicture p;
    p.canvasWidth = 300;
    p.canvasHeight = 1;
    std::vector<std::uint32_t> px(300);
    for (int i = 0; i < 300; ++i)
        px[static_cast<std::size_t>(i)] = 0xFF000000u | static_cast<std::uint32_t>(i * 0x010305);
    AddObject(p, MakeDib32(300, 1, px), 0, 0, true);
    // 300 colours and no colour reduction at hand: the export fails before writing.
    EXPECT_FALSE(WriteGifFile(p, path, false, nullptr, nullptr));
    EXPECT_EQ(ReadBytes(path), (std::vector<std::uint8_t>{'o', 'l', 'd'}));
    EXPECT_FALSE(WriteIconFile(p, dir.File("no/such/folder/a.ico"), true, 0, nullptr));
    // Counts the directory entries: only keep.gif may be left after both failed exports, with no
    // partly written file beside it.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("")), {}), 1);
    // A successful write replaces the old content completely.
    ASSERT_TRUE(WriteGifFile(p, path, false, PopularityReduce, nullptr));
    EXPECT_EQ(ReadBytes(path)[0], 'G');
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.File("")), {}), 1);
}

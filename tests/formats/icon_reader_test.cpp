/*
 * Checks the icon reader on files built in memory, so that each header field can be set or spoiled
 * on its own. IconImage writes one image whose colours follow from the coordinates, and IconFile
 * puts such images behind a directory with matching sizes and offsets. The tests load the result
 * with ReadIco and compare decoded pixels with IconImage::Color, or check that a malformed file is
 * refused and leaves no objects. The last test goes through real files, for the preview and for a
 * missing path.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "formats/icon_reader.h"
#include "support/formats_test_support.h"

using namespace mirabel;
using namespace mirabel::test;

namespace {

// One icon image: header (biHeight doubled), table, XOR rows, AND rows. Pixel colours follow
// from (x, y) so the tests can predict them; the AND mask marks x == y transparent.
struct IconImage {
    int w = 4, h = 4, bits = 24;
    std::uint32_t headerSize = 40, clrUsed = 0, compression = 0;
    bool alpha = false;  // 32-bit: alpha = 100 + x in every pixel

    // The values fit their channels only near the origin: x * 40 stays within a byte up to x = 6
    // and y * 50 up to y = 5. Tests that compare colours therefore use small images.
    std::uint32_t Color(int x, int y) const {  // 0x00RRGGBB the file stores at (x, y)
        switch (bits) {
            case 1:
                return ((x + y) & 1) ? 0xFFFFFF : 0x000000;
            case 4:
            case 8:
                return Palette((x + 2 * y) % Entries());
            case 16:
                return 0;  // filled in by the writer below
            default:
                return (std::uint32_t(x * 40) << 16) | (std::uint32_t(y * 50) << 8) | 0x33;
        }
    }
    // As in a bitmap header, clrUsed = 0 stands for the full table: 4 bits give 16 entries, while
    // clrUsed = 9 gives 9. Depths above 8 get no table.
    int Entries() const { return bits <= 8 ? (clrUsed ? int(clrUsed) : 1 << bits) : 0; }
    static std::uint32_t Palette(int i) {
        return (std::uint32_t(i * 13) << 16) | (std::uint32_t(255 - i) << 8) |
               std::uint32_t(i * 7 & 0xFF);
    }

    std::vector<std::uint8_t> Bytes() const {
        // The qualifier is needed because this method hides the builder class of the same name.
        test::Bytes b;
        b.u32(headerSize)
            .u32(w)
            .u32(2 * h)
            .u16(1)
            .u16(bits)
            .u32(compression)
            .u32(0)
            .u32(0)
            .u32(0)
            .u32(clrUsed)
            .u32(0);
        // The fields written so far make 40 bytes. From 56 on, four masks (16 bytes) and zeros
        // fill up the claimed size, so the colour table starts where headerSize says. With a
        // 40-byte header and compression 3, the three masks come after the header instead and are
        // not counted in headerSize.
        if (headerSize >= 56) {
            // V4/V5: masks at 40, then the rest of the header.
            b.u32(0xF800).u32(0x07E0).u32(0x001F).u32(0).zeros(headerSize - 56);
        } else if (headerSize > 40) {
            // A header size no version has: as many bytes as it claims, nothing more.
            b.zeros(headerSize - 40);
        } else if (compression == 3) {
            b.u32(0xF800).u32(0x07E0).u32(0x001F);
        }
        for (int i = 0; i < Entries(); ++i) {
            const std::uint32_t c = bits == 1 ? (i ? 0xFFFFFF : 0) : Palette(i);
            b.u8(c & 0xFF).u8((c >> 8) & 0xFF).u8((c >> 16) & 0xFF).u8(0);
        }
        const int stride = (w * bits + 31) / 32 * 4;
        // Rows are stored bottom-up and padded to 4 bytes: 5 pixels at 24 bits take 15 bytes and
        // get a stride of 16.
        for (int y = h - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(stride));
            for (int x = 0; x < w; ++x) {
                const std::uint32_t c = Color(x, y);
                switch (bits) {
                    case 1:
                        if (c) row[x >> 3] |= 0x80 >> (x & 7);
                        break;
                    case 4:
                        row[x >> 1] |= static_cast<std::uint8_t>(((x + 2 * y) % Entries())
                                                                 << ((x & 1) ? 0 : 4));
                        break;
                    case 8:
                        row[x] = static_cast<std::uint8_t>((x + 2 * y) % Entries());
                        break;
                    case 16:
                        row[2 * x] = static_cast<std::uint8_t>(x + y);
                        row[2 * x + 1] = 0xFF;
                        break;
                    case 24:
                        row[3 * x] = 0x33;
                        row[3 * x + 1] = (y * 50) & 0xFF;
                        row[3 * x + 2] = (x * 40) & 0xFF;
                        break;
                    case 32:
                        row[4 * x] = 0x33;
                        row[4 * x + 1] = (y * 50) & 0xFF;
                        row[4 * x + 2] = (x * 40) & 0xFF;
                        // Without `alpha` the fourth byte is 0 in each pixel. The reader must then
                        // take transparency from the AND mask, or the whole image would vanish.
                        row[4 * x + 3] = alpha ? static_cast<std::uint8_t>(100 + x) : 0;
                        break;
                }
            }
            b.raw(row);
        }
        const int ms = (w + 31) / 32 * 4;
        for (int y = h - 1; y >= 0; --y) {
            std::vector<std::uint8_t> row(static_cast<std::size_t>(ms));
            // A set bit means transparent. Row y marks column y, and rows below the square part
            // mark nothing.
            if (y < w) row[y >> 3] |= 0x80 >> (y & 7);
            b.raw(row);
        }
        return b.b;
    }
};

// Type 1 is an icon and 2 a cursor. `gap` puts that many zero bytes before each image, and the
// offsets count them: one image with a gap of 6 starts at 6 + 16 + 6 = 28. A reader that took the
// images as lying back to back would miss them.
std::vector<std::uint8_t> IconFile(const std::vector<IconImage>& images, int type = 1,
                                   int reserved = 0, int gap = 0) {
    Bytes b;
    b.u16(reserved).u16(type).u16(images.size());
    std::uint32_t offset = 6 + 16 * static_cast<std::uint32_t>(images.size()) + gap;
    std::vector<std::vector<std::uint8_t>> data;
    for (const IconImage& im : images) {
        data.push_back(im.Bytes());
        b.u8(im.w & 0xFF)
            .u8(im.h & 0xFF)
            .u8(im.Entries() & 0xFF)
            .u8(0)
            .u16(1)
            .u16(im.bits)
            .u32(data.back().size())
            .u32(offset);
        offset += static_cast<std::uint32_t>(data.back().size()) + gap;
    }
    for (const auto& d : data) b.zeros(gap).raw(d);
    return b.b;
}

bool ReadIco(const std::vector<std::uint8_t>& f, CPicture& p) {
    return ReadIconMemory(p, f.data(), f.size(), nullptr);
}

}  // namespace

TEST(IconReader, ThreeSizesBecomeThreeObjectsOnTheLargestCanvas) {
    std::vector<IconImage> images(3);
    for (int i = 0; i < 3; ++i) images[i].w = images[i].h = 16 * (i + 1);
    CPicture p;
    ASSERT_TRUE(ReadIco(IconFile(images), p));
    ASSERT_EQ(p.objects.Count(), 3u);
    EXPECT_EQ(p.canvasWidth, 48);
    EXPECT_EQ(p.canvasHeight, 48);
    for (int i = 0; i < 3; ++i) {
        const CImageObject* o = p.objects.At(static_cast<std::size_t>(i));
        EXPECT_EQ(o->X(), 0);
        EXPECT_EQ(o->Y(), 0);
        EXPECT_FALSE(o->Visible());
        EXPECT_EQ(DibWidth(o->Buffer()->Dib()), 16 * (i + 1));
        EXPECT_EQ(DibBitCount(o->Buffer()->Dib()), 32);
    }
}

TEST(IconReader, EveryDepthDecodesWithTheAndMask) {
    struct Case {
        int bits;
        std::uint32_t clrUsed, compression, headerSize;
    };
    // Besides the plain depths, the list has tables shorter than the depth allows (9 of 16
    // entries, 20 of 256), where the pixel data starts earlier, and the longer headers of 108 and
    // 124 bytes. The 32-bit case has zero alpha bytes throughout and still expects opaque pixels
    // off the diagonal.
    const Case cases[] = {{1, 0, 0, 40},   {4, 0, 0, 40},  {4, 9, 0, 40},   {8, 0, 0, 40},
                          {8, 20, 0, 108}, {24, 0, 0, 40}, {24, 0, 0, 124}, {32, 0, 0, 40}};
    for (const Case& c : cases) {
        IconImage im;
        im.w = 5;
        im.h = 3;
        im.bits = c.bits;
        im.clrUsed = c.clrUsed;
        im.compression = c.compression;
        im.headerSize = c.headerSize;
        CPicture p;
        ASSERT_TRUE(ReadIco(IconFile({im}), p)) << c.bits << "/" << c.headerSize;
        const std::uint8_t* d = ObjectDib(p, 0);
        for (int y = 0; y < 3; ++y)
            for (int x = 0; x < 5; ++x) {
                const std::uint32_t want = x == y ? 0 : 0xFF000000u | im.Color(x, y);
                std::uint32_t got = Px(d, x, y);
                // The colour under a transparent pixel is left open, so it is set to the 0 that
                // `want` holds there.
                if (AlphaOf(got) == 0) got = 0;
                EXPECT_EQ(got, want) << c.bits << "/" << c.headerSize << " at " << x << "," << y;
            }
    }
}

TEST(IconReader, SixteenBitFieldsAndThirtyTwoBitAlpha) {
    IconImage bf;
    bf.w = 3;
    bf.h = 2;
    bf.bits = 16;
    bf.compression = 3;  // 5-6-5: low byte x + y, high byte 0xFF
    CPicture p;
    ASSERT_TRUE(ReadIco(IconFile({bf}), p));
    // 0xFF01 as 5-6-5: red 0x1F << 3, green 0x38 << 2, blue 1 << 3.
    EXPECT_EQ(Px(ObjectDib(p, 0), 1, 0), 0xFFF8E008u);

    IconImage a;
    a.w = 4;
    a.h = 2;
    a.bits = 32;
    a.alpha = true;
    CPicture q;
    ASSERT_TRUE(ReadIco(IconFile({a}), q));
    // At x = 0 the mask says transparent, yet the pixel must keep its alpha of 100.
    for (int x = 0; x < 4; ++x)  // the alpha channel wins over the AND mask
        EXPECT_EQ(Px(ObjectDib(q, 0), x, 0), (std::uint32_t(100 + x) << 24) | a.Color(x, 0));
}

TEST(IconReader, HeaderRulesAndStructure) {
    IconImage ok;
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        bool loads;
    };
    IconImage neg = ok, odd = ok, clr = ok, hdr = ok;
    odd.bits = 3;
    clr.bits = 8;
    clr.clrUsed = 257;
    hdr.headerSize = 52;
    auto negFile = IconFile({neg});
    // The image starts at 22, after the 6-byte header and one 16-byte entry, and its height is 8
    // bytes in. The four bytes are -8 in little-endian order, in place of the doubled height 8.
    negFile[6 + 16 + 8] = 0xF8;  // biHeight -8
    negFile[6 + 16 + 9] = 0xFF;
    negFile[6 + 16 + 10] = 0xFF;
    negFile[6 + 16 + 11] = 0xFF;
    auto truncated = IconFile({ok});
    // The file ends with the 4-byte AND row of the top line, so this leaves one byte of that row
    // and everything before it whole.
    truncated.resize(truncated.size() - 3);
    const std::vector<Case> cases = {
        {"cursor", IconFile({ok}, 2), true},
        {"reserved word not 0", IconFile({ok}, 1, 0x1234), true},
        {"gaps between images", IconFile({ok, ok}, 1, 0, 6), true},
        {"type 3", IconFile({ok}, 3), false},
        {"count 0", {0, 0, 1, 0, 0, 0}, false},
        {"directory cut short", {0, 0, 1, 0, 1, 0, 4, 4}, false},
        {"AND rows cut short", truncated, false},
        {"negative height", negFile, false},
        {"bit count 3", IconFile({odd}), false},
        {"more table entries than the depth has", IconFile({clr}), false},
        {"header size 52", IconFile({hdr}), false},
    };
    for (const Case& c : cases) {
        CPicture p;
        EXPECT_EQ(ReadIco(c.file, p), c.loads) << c.what;
        // A refused file must also leave the picture without objects, not half filled.
        if (!c.loads) {
            EXPECT_EQ(p.objects.Count(), 0u) << c.what;
        }
    }
}

TEST(IconReader, HugeHeaderFailsFastWithoutAllocating) {
    // At 32 bits, 60000 x 60000 pixels come to 14,400,000,000 bytes, more than 32 bits can count,
    // while 16000 x 16000 come to 1,024,000,000, which still fits. Both files hold only 64 bytes
    // after the header, so the claimed size has to be judged against the data before memory is
    // taken.
    Bytes b;
    b.u16(0).u16(1).u16(1).zeros(16);
    b.u32(40).u32(60000).u32(120000).u16(1).u16(32).zeros(24).zeros(64);
    Bytes c;
    c.u16(0).u16(1).u16(1).zeros(16);
    c.u32(40).u32(16000).u32(32000).u16(1).u16(32).zeros(24).zeros(64);
    for (const auto& f : {b.b, c.b}) {
        const auto t0 = std::chrono::steady_clock::now();
        CPicture p;
        EXPECT_FALSE(ReadIco(f, p));
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
    }
}

TEST(IconReader, PreviewKeepsTheFilesDepthAndNoMask) {
    IconImage im;
    im.bits = 8;
    im.w = 6;
    im.h = 2;
    TempDir dir;
    // Two images are written so that the counts differ: the preview gives one object at the stored
    // 8 bits, the full read gives both.
    WriteBytes(dir.File("a.ico"), IconFile({im, im}));
    CPicture p;
    ASSERT_TRUE(ReadIconPreview(p, dir.File("a.ico")));
    ASSERT_EQ(p.objects.Count(), 1u);
    EXPECT_EQ(DibBitCount(ObjectDib(p, 0)), 8);
    CPicture q;
    ASSERT_TRUE(ReadIconFile(q, dir.File("a.ico"), nullptr));
    EXPECT_EQ(q.objects.Count(), 2u);
    EXPECT_FALSE(ReadIconFile(q, dir.File("missing.ico"), nullptr));
}

/*
 * Checks the writers for icons, cursors and animated cursors, and the animated cursor reader.
 * MakeColor and MakeMask build the bitmaps to be written, and the tests compare the output at
 * fixed offsets, read it back with our own readers or have PIL and ImageMagick open it. For the
 * animated reader, Anih, Frames and Chunk make single RIFF chunks, Cat joins them and AniWith adds
 * the outer header, so a test can leave out, repeat or contradict a part. The frames inside come
 * from EncodeIconFile, so those reader tests depend on the icon writer as well.
 */
#include <gtest/gtest.h>

#include "formats/icon_reader.h"
#include "formats/icon_writer.h"
#include "platform/transform/pixel_rgb.h"
#include "support/formats_test_support.h"

using namespace mirabel;
using namespace mirabel::test;

namespace {

// A 24-bit block from top-down 0x00RRGGBB pixels, palettised losslessly when `palettise`.
DibPtr MakeColor(int w, int h, const std::vector<std::uint32_t>& px, bool palettise) {
    DibPtr d = CreateDib(w, h, 24, 0);
    const auto stride = static_cast<std::size_t>(DibStride(w, 24));
    ColorIndexMap map;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const std::uint32_t c = px[static_cast<std::size_t>(y * w + x)];
            std::uint8_t* p = DibBits(d.get()) + (h - 1 - y) * stride + 3 * x;
            p[0] = c & 0xFF;
            p[1] = (c >> 8) & 0xFF;
            p[2] = (c >> 16) & 0xFF;
            // A colour already in the map keeps its first index, and map.size() is taken before
            // the insertion, so the indices run from 0 without holes: {0xFF7F7F, 0} gets 0 and 1.
            map.emplace(c, static_cast<std::uint32_t>(map.size()));
        }
    if (!palettise) return d;
    return Convert24BitsDIBToLowerBitsDIB(d.get(), map);
}

// `transparent` lists pixels counted from the top left, line by line: with w = 3, 4 is x = 1, y =
// 1. As rows are stored bottom-up, in a mask of height 2 that pixel lands in the first stored row.
DibPtr MakeMask(int w, int h, const std::vector<int>& transparent) {
    DibPtr m = CreateDib(w, h, 1, 0);
    const auto ms = static_cast<std::size_t>(DibStride(w, 1));
    for (int k : transparent) {
        const int x = k % w, y = k / w;
        DibBits(m.get())[(h - 1 - y) * ms + (x >> 3)] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
    return m;
}

// Little-endian. The top byte is widened to unsigned first, since shifting a value of 0x80 or more
// by 24 would run into the sign bit of int.
std::uint32_t U32(const std::vector<std::uint8_t>& f, std::size_t at) {
    return f[at] | (f[at + 1] << 8) | (f[at + 2] << 16) | (std::uint32_t{f[at + 3]} << 24);
}
unsigned U16(const std::vector<std::uint8_t>& f, std::size_t at) {
    return f[at] | (f[at + 1] << 8);
}

// The RIFF size leaves out its own 8-byte header but includes the 4 bytes of "ACON", hence the +
// 4.
std::vector<std::uint8_t> AniWith(const std::vector<std::uint8_t>& chunks) {
    Bytes b;
    b.str("RIFF").u32(static_cast<std::uint32_t>(chunks.size() + 4)).str("ACON").raw(chunks);
    return b.b;
}

// The first 36 is the chunk size; the second is the first of the nine fields it covers, the
// structure's own size. `frames` is written as both frame and step count, and `rate` counts
// sixtieths of a second.
std::vector<std::uint8_t> Anih(std::uint32_t frames, std::uint32_t rate) {
    Bytes b;
    b.str("anih")
        .u32(36)
        .u32(36)
        .u32(frames)
        .u32(frames)
        .u32(4)
        .u32(4)
        .u32(24)
        .u32(1)
        .u32(rate)
        .u32(1);
    return b.b;
}

// Wraps a whole cursor file as one frame. Its size is 22 + 40 + 4 * 12 + 4 * 4 = 126, an even
// number, so no pad byte is needed here.
std::vector<std::uint8_t> IconChunk(std::uint32_t color) {
    DibPtr c = MakeColor(4, 4, std::vector<std::uint32_t>(16, color), false);
    std::vector<std::uint8_t> cur;
    EXPECT_TRUE(EncodeIconFile(c.get(), nullptr, false, 0, cur, nullptr));
    Bytes b;
    b.str("icon").u32(static_cast<std::uint32_t>(cur.size())).raw(cur);
    return b.b;
}

// RIFF chunks start at even offsets. An odd chunk gets a zero byte that its size does not count,
// and a reader must skip it to find the next tag.
std::vector<std::uint8_t> Chunk(const std::string& tag, const std::vector<std::uint8_t>& data) {
    Bytes b;
    b.str(tag).u32(static_cast<std::uint32_t>(data.size())).raw(data);
    if (data.size() & 1) b.u8(0);
    return b.b;
}

std::vector<std::uint8_t> Frames(int n) {
    Bytes list;
    list.str("fram");
    // Each frame has its own colour and the first is 0x102030, which the reader tests look for to
    // see that frame 0 is the right one.
    for (int i = 0; i < n; ++i) list.raw(IconChunk(0x102030u * (i + 1)));
    return Chunk("LIST", list.b);
}

std::vector<std::uint8_t> Cat(std::initializer_list<std::vector<std::uint8_t>> parts) {
    std::vector<std::uint8_t> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

bool ReadAni(const std::vector<std::uint8_t>& f, CPicture& p) {
    return ReadAnimatedCursorMemory(p, f.data(), f.size(), nullptr);
}

}  // namespace

TEST(IconWriter, HotSpotSizesAndOffsetsInCursorAndAnimatedCursor) {
    DibPtr c = MakeColor(3, 2, {1, 2, 3, 4, 5, 6}, true);  // 6 colours: 4-bit, 6 entries
    DibPtr m = MakeMask(3, 2, {4});
    // The hot spot packs y into the high word and x into the low one, here x = 5 and y = 7. A
    // cursor stores them in the two entry fields where an icon has planes and bit count.
    const std::uint32_t hot = (7u << 16) | 5u;
    std::vector<std::uint8_t> cur, ani, ico;
    ASSERT_TRUE(EncodeIconFile(c.get(), m.get(), false, hot, cur, nullptr));
    ASSERT_TRUE(EncodeIconFile(c.get(), m.get(), true, hot, ico, nullptr));
    ASSERT_TRUE(EncodeAnimatedCursorFile(c.get(), m.get(), hot, ani, nullptr));
    // Header, six table entries, two colour rows and two AND rows. Three 4-bit pixels take 12
    // bits, padded to 4 bytes, so the image has 80 bytes and the cursor file 102.
    const std::size_t image = 40 + 4 * 6 + 2 * 4 + 2 * 4;
    EXPECT_EQ(cur.size(), 22 + image);
    EXPECT_EQ(U16(cur, 2), 2u);
    EXPECT_EQ(U16(ico, 2), 1u);
    EXPECT_EQ(U16(cur, 4), 1u);
    EXPECT_EQ(cur[6], 3);
    EXPECT_EQ(cur[7], 2);
    EXPECT_EQ(cur[8], 6);
    EXPECT_EQ(U16(cur, 10), 5u);
    EXPECT_EQ(U16(cur, 12), 7u);
    EXPECT_EQ(U16(ico, 10), 1u);  // planes
    EXPECT_EQ(U16(ico, 12), 4u);  // bit count
    EXPECT_EQ(U32(cur, 14), image);
    EXPECT_EQ(U32(cur, 18), 22u);
    EXPECT_EQ(U32(cur, 22 + 8), 4u);  // biHeight doubled

    const std::size_t n = cur.size();
    // The cursor starts at 76: 12 bytes of RIFF header, 44 for the anih chunk, 12 for the LIST
    // header with "fram" and 8 for the icon chunk header. The RIFF size is the total less 8, and
    // the LIST size is n plus "fram" and that chunk header. Offsets 86, 88 and 94 are the entry
    // fields at 10, 12 and 18 of the embedded file, whose image offset still counts from its own
    // start.
    ASSERT_EQ(ani.size(), 76 + n);
    EXPECT_EQ(std::string(ani.begin(), ani.begin() + 4), "RIFF");
    EXPECT_EQ(U32(ani, 4), 68 + n);
    EXPECT_EQ(U32(ani, 16), 36u);
    const std::uint32_t anih[9] = {36, 1, 1, 3, 2, 4, 1, 12, 1};
    for (int i = 0; i < 9; ++i) EXPECT_EQ(U32(ani, 20 + 4 * i), anih[i]) << i;
    EXPECT_EQ(std::string(ani.begin() + 56, ani.begin() + 60), "LIST");
    EXPECT_EQ(U32(ani, 60), n + 12);
    EXPECT_EQ(std::string(ani.begin() + 64, ani.begin() + 72), "framicon");
    EXPECT_EQ(U32(ani, 72), n);
    EXPECT_EQ(U16(ani, 86), 5u);
    EXPECT_EQ(U16(ani, 88), 7u);
    EXPECT_EQ(U32(ani, 94), 22u);
    EXPECT_TRUE(std::equal(cur.begin(), cur.end(), ani.begin() + 76));
}

TEST(IconWriter, HalfTransparentRedAndATransparentPixel) {
    // What the merge gives for red at alpha 128 over white and a transparent pixel.
    DibPtr c = MakeColor(2, 1, {0xFF7F7F, 0x000000}, true);
    DibPtr m = MakeMask(2, 1, {1});
    std::vector<std::uint8_t> f;
    ASSERT_TRUE(EncodeIconFile(c.get(), m.get(), true, 0, f, nullptr));
    const int bits = DibBitCount(c.get());
    EXPECT_EQ(f[8], 1 << bits);  // colour count: the table's entries
    EXPECT_EQ(U16(f, 12), static_cast<unsigned>(bits));
    // The table follows the 22 bytes of directory and the 40-byte header, with each entry stored
    // as blue, green, red.
    const std::size_t table = 22 + 40;
    EXPECT_EQ(f[table + 0], 0x7F);
    EXPECT_EQ(f[table + 1], 0x7F);
    EXPECT_EQ(f[table + 2], 0xFF);
    const std::size_t andRows = f.size() - 4;
    // One line has one 4-byte AND row, and pixel 1 is the second bit from the left: 0x80 >> 1.
    EXPECT_EQ(f[andRows], 0x40);
    CPicture p;
    ASSERT_TRUE(ReadIconMemory(p, f.data(), f.size(), nullptr));
    EXPECT_EQ(Px(ObjectDib(p, 0), 0, 0), 0xFFFF7F7Fu);
    EXPECT_EQ(AlphaOf(Px(ObjectDib(p, 0), 1, 0)), 0);
}

TEST(IconWriter, TrueColourWideCanvasAndNoMask) {
    std::vector<std::uint32_t> px(256 * 2);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = static_cast<std::uint32_t>(i * 977);
    DibPtr c = MakeColor(256, 2, px, false);
    std::vector<std::uint8_t> f;
    ASSERT_TRUE(EncodeIconFile(c.get(), nullptr, true, 0, f, nullptr));
    // The size fields are single bytes, so 256 is stored as 0.
    EXPECT_EQ(f[6], 0);  // 256 wide
    EXPECT_EQ(f[7], 2);
    EXPECT_EQ(f[8], 0);  // no table
    EXPECT_EQ(U16(f, 12), 24u);
    // Without a mask the AND rows are still written, as zeros: 256 bits make 32 bytes for each of
    // the two lines.
    const std::size_t andSize = 2 * 32;
    for (std::size_t i = f.size() - andSize; i < f.size(); ++i) EXPECT_EQ(f[i], 0);
    CPicture p;
    ASSERT_TRUE(ReadIconMemory(p, f.data(), f.size(), nullptr));
    for (int k : {0, 255, 300, 511})
        EXPECT_EQ(Px(ObjectDib(p, 0), k % 256, k / 256), 0xFF000000u | (px[k] & 0xFFFFFF)) << k;
}

// Needs python3 with PIL and ImageMagick's convert-im6.q16 on the machine; without them the test
// fails and is not skipped. Each tool dumps the picture as raw RGBA, top line first, so byte 4 * k
// belongs to pixel k.
TEST(IconWriter, OurIconsAndCursorsOpenInPilAndImageMagick) {
    TempDir dir;
    std::vector<std::uint32_t> px(32 * 32);
    for (std::size_t i = 0; i < px.size(); ++i) px[i] = (i % 7) * 0x203040u;
    DibPtr c = MakeColor(32, 32, px, true);
    std::vector<int> clear;
    for (int k = 0; k < 32 * 32; k += 5) clear.push_back(k);
    DibPtr m = MakeMask(32, 32, clear);
    const std::string py = PythonWithPil();
    ASSERT_FALSE(py.empty()) << "python3 with PIL is not installed";
    for (bool icon : {true, false}) {
        std::vector<std::uint8_t> f;
        ASSERT_TRUE(EncodeIconFile(c.get(), m.get(), icon, (3u << 16) | 4u, f, nullptr));
        const std::string path = dir.File(icon ? "a.ico" : "a.cur");
        WriteBytes(path, f);
        const std::string pil = path + ".pil", im = path + ".im";
        ASSERT_TRUE(RunCommand(py +
                               " -c \"from PIL import Image; import sys; "
                               "open(sys.argv[2],'wb').write(Image.open(sys.argv[1])"
                               ".convert('RGBA').tobytes())\" '" +
                               path + "' '" + pil + "'"));
        ASSERT_TRUE(RunCommand("convert-im6.q16 '" + path + "' -depth 8 'rgba:" + im + "'"));
        // PIL leaves the AND mask of cursors aside: only their colours are compared.
        for (const auto& [dump, withAlpha] : {std::pair{pil, icon}, std::pair{im, true}}) {
            const auto rgba = ReadBytes(dump);
            ASSERT_EQ(rgba.size(), 32u * 32 * 4) << dump;
            for (int k = 0; k < 32 * 32; ++k) {
                const std::uint8_t* q = &rgba[static_cast<std::size_t>(4 * k)];
                const bool transparent = k % 5 == 0;
                if (withAlpha) {
                    ASSERT_EQ(q[3], transparent ? 0 : 255) << dump << " " << k;
                }
                // The colour behind a transparent pixel is not compared.
                if (transparent) continue;
                const std::uint32_t rgb = (std::uint32_t{q[0]} << 16) | (q[1] << 8) | q[2];
                ASSERT_EQ(rgb, px[static_cast<std::size_t>(k)]) << dump << " " << k;
            }
        }
    }
}

TEST(AnimatedCursorReader, FramesRatesAndChunkWalking) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        bool loads;
        std::size_t objects;
        std::uint32_t delay;
    };
    Bytes rate6;
    rate6.u32(6).u32(30).u32(30);
    const std::vector<std::uint8_t> info = Chunk(
        "LIST",
        Cat({{'I', 'N', 'F', 'O'}, Chunk("INAM", {'a', 'b', 'c'}), Chunk("IART", {'x', 'y'})}));
    // A chunk of another kind whose data holds what looks like an icon chunk.
    const std::vector<std::uint8_t> junk = Chunk("JUNK", IconChunk(0xABCDEF));
    // The announced frame count must match the icons held, neither more nor fewer. JUNK would add
    // a second icon to the one announced if the reader searched for tags and did not step over
    // chunks by size. The last case claims 0xFFFFFFF8 bytes: adding the 8-byte chunk header in 32
    // bits would wrap to 0, so the length must be checked before it is used to move on.
    const std::vector<Case> cases = {
        {"default rate 10", AniWith(Cat({Anih(2, 10), Frames(2)})), true, 2, 17},
        {"rate chunk first entry 6", AniWith(Cat({Anih(3, 10), Chunk("rate", rate6.b), Frames(3)})),
         true, 3, 10},
        {"INAM of odd length, INFO list, JUNK", AniWith(Cat({info, Anih(1, 12), junk, Frames(1)})),
         true, 1, 20},
        {"two announced, three held", AniWith(Cat({Anih(2, 10), Frames(3)})), false, 0, 0},
        {"three announced, two held", AniWith(Cat({Anih(3, 10), Frames(2)})), false, 0, 0},
        {"no frames", AniWith(Cat({Anih(0, 10)})), false, 0, 0},
        {"no header", AniWith(Cat({Frames(1)})), false, 0, 0},
        {"not ACON", Cat({{'R', 'I', 'F', 'F', 4, 0, 0, 0, 'W', 'A', 'V', 'E'}}), false, 0, 0},
        {"chunk longer than the file",
         AniWith(Cat({Anih(1, 10), {'s', 'e', 'q', ' ', 0xF8, 0xFF, 0xFF, 0xFF}})), false, 0, 0},
    };
    for (const Case& c : cases) {
        CPicture p;
        EXPECT_EQ(ReadAni(c.file, p), c.loads) << c.what;
        EXPECT_EQ(p.objects.Count(), c.objects) << c.what;
        if (c.loads) {
            EXPECT_EQ(p.frameDelay, c.delay) << c.what;
            EXPECT_EQ(p.canvasWidth, 4);
            EXPECT_EQ(Px(ObjectDib(p, 0), 0, 0), 0xFF102030u) << c.what;
        }
    }
}

TEST(AnimatedCursorReader, RateConversion) {
    // Sixtieths of a second become hundredths, rounded to the nearest: 10 * 100 / 60 = 16.67 gives
    // 17 and 1 gives 2. Rates are capped at 65535, so 4000000000 gives the same 109225.
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {
        {10, 17}, {6, 10}, {12, 20},        {0, 0},
        {1, 2},   {3, 5},  {65535, 109225}, {4000000000u, 109225}};
    for (auto [rate, delay] : cases) EXPECT_EQ(AniRateToDelay(rate), delay) << rate;
}

TEST(AnimatedCursorReader, WrittenFileReadsBackAndPreviewTakesTheFirstFrame) {
    DibPtr c = MakeColor(5, 3, std::vector<std::uint32_t>(15, 0x445566), true);
    std::vector<std::uint8_t> f;
    ASSERT_TRUE(EncodeAnimatedCursorFile(c.get(), nullptr, 0, f, nullptr));
    CPicture p;
    ASSERT_TRUE(ReadAni(f, p));
    ASSERT_EQ(p.objects.Count(), 1u);
    // The writer stores a rate of 12 sixtieths, which is 20 hundredths.
    EXPECT_EQ(p.frameDelay, 20u);
    EXPECT_EQ(Px(ObjectDib(p, 0), 4, 2), 0xFF445566u);
    TempDir dir;
    WriteBytes(dir.File("a.ani"), AniWith(Cat({Anih(2, 10), Frames(2)})));
    CPicture q;
    // The file holds two frames, but the preview takes one and keeps its stored 24 bits.
    ASSERT_TRUE(ReadAnimatedCursorPreview(q, dir.File("a.ani")));
    ASSERT_EQ(q.objects.Count(), 1u);
    EXPECT_EQ(DibBitCount(ObjectDib(q, 0)), 24);
}

/*
 * Builds small GIFs byte by byte, decodes them and compares pixels, positions and picture fields
 * with values worked out by hand. Typically a test fills GifFrame records, packs their indices
 * with LiteralData or, where the exact code sequence matters, with LzwCodeWriter, wraps them with
 * BuildGif and passes the bytes through Read into a fresh CPicture. Pixels then come back through
 * ObjectDib and Px as 0xAARRGGBB. Two kinds of failure are kept apart: broken image data costs
 * only that image and the read still succeeds, while a bad header or a refused size fails the
 * whole read. The later tests also call CGifReader directly and read a temporary file through
 * ReadGifFile.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "formats/gif_reader.h"
#include "gif_builder.h"

using namespace mirabel;
using namespace mirabel::test;

namespace {

// Four colours: red, green, blue, white.
const std::vector<std::uint8_t> kTable4 = {255, 0, 0, 0, 255, 0, 0, 0, 255, 255, 255, 255};
constexpr std::uint32_t kRed = 0xFFFF0000, kGreen = 0xFF00FF00, kBlue = 0xFF0000FF,
                        kWhite = 0xFFFFFFFF;
// Must stay in the same order as kTable4, since the tests look up the expected pixel by the colour
// index they encoded.
const std::uint32_t kColors4[4] = {kRed, kGreen, kBlue, kWhite};

bool Read(const std::vector<std::uint8_t>& file, CPicture& p) {
    return ReadGifMemory(file.data(), file.size(), p, nullptr);
}

}  // namespace

// The picture-level control flags, transparent index and delay are those of frame 0, although
// frames 1 and 2 carry control blocks of their own. The control blocks are honoured even under a
// GIF87a signature.
TEST(GifReader, ThreeFrameGif87aKeepsPositionsAndPerFrameTransparency) {
    std::vector<GifFrame> frames(3);
    const std::vector<std::uint8_t> idx = {0, 1, 2, 3, 1, 2};
    for (int i = 0; i < 3; ++i) {
        frames[i].left = 2 * i;
        frames[i].top = i;
        frames[i].width = 3;
        frames[i].height = 2;
        frames[i].data = LiteralData(2, idx);
    }
    frames[0].gce = true;  // index 1 transparent, delay 7
    // Bit 0 of the packed byte says that the transparent index counts. 0x09 and 0x01 have it set,
    // 0x04 has it clear, so frame 1 stays fully opaque despite naming index 2.
    frames[0].gcePacked = 0x09;
    frames[0].delay = 7;
    frames[0].transparent = 1;
    frames[1].gce = true;  // index given but the flag is clear: nothing transparent
    frames[1].gcePacked = 0x04;
    frames[1].transparent = 2;
    frames[2].gce = true;
    frames[2].gcePacked = 0x01;
    frames[2].transparent = 3;
    const auto file = BuildGif("GIF87a", 10, 8, kTable4, 3, frames);

    CPicture p;
    ASSERT_TRUE(Read(file, p));
    EXPECT_EQ(p.canvasWidth, 10);
    EXPECT_EQ(p.canvasHeight, 8);
    EXPECT_EQ(p.gifBackgroundIndex, 3);
    EXPECT_EQ(p.gifControlFlags, 0x09);
    EXPECT_EQ(p.gifTransparentIndex, 1);
    EXPECT_EQ(p.frameDelay, 7u);
    EXPECT_EQ(p.gifImageFlags, 0);
    ASSERT_EQ(p.objects.Count(), 3u);
    // The index expected to be transparent in each frame; -1 matches no index, for the frame whose
    // flag is clear.
    const int transparentOf[3] = {1, -1, 3};
    for (int i = 0; i < 3; ++i) {
        const CImageObject* o = p.objects.At(static_cast<std::size_t>(i));
        EXPECT_EQ(o->X(), 2 * i);
        EXPECT_EQ(o->Y(), i);
        EXPECT_FALSE(o->Visible());
        for (int k = 0; k < 6; ++k) {
            std::uint32_t want = kColors4[idx[static_cast<std::size_t>(k)]];
            // A transparent pixel loses its alpha but keeps its colour: index 1 in frame 0 reads
            // 0x0000FF00, not 0. That differs from a pixel the data never reached, which is 0
            // throughout.
            if (idx[static_cast<std::size_t>(k)] == transparentOf[i]) want &= 0x00FFFFFF;
            EXPECT_EQ(Px(ObjectDib(p, static_cast<std::size_t>(i)), k % 3, k / 3), want)
                << "frame " << i << " pixel " << k;
        }
    }
}

TEST(GifReader, InterlacedRowsLandInTheirPassesWithoutLeavingTheImage) {
    // Small heights leave some passes without rows: at 1 only the first pass has one, at 2 the
    // second and third are empty. 8, 9 and 17 sit at and just past the 8-row step.
    for (int h : {1, 2, 3, 5, 8, 9, 17}) {
        // Row r holds index r % 4; the data lists rows in the order of the four passes.
        std::vector<std::uint8_t> idx;
        // For a height of 5 the passes give rows 0, then 4, then 2, then 1 and 3, so the data
        // holds indices 0, 0, 2, 1, 3, two pixels each. A reader that ignored the passes would put
        // row 4 at row 1.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        for (int pass = 0; pass < 4; ++pass)
            for (int r = start[pass]; r < h; r += step[pass])
                for (int x = 0; x < 2; ++x) idx.push_back(static_cast<std::uint8_t>(r % 4));
        GifFrame f;
        f.width = 2;
        f.height = h;
        f.interlaced = true;
        f.data = LiteralData(2, idx);
        CPicture p;
        ASSERT_TRUE(Read(BuildGif("GIF89a", 2, h, kTable4, 0, {f}), p)) << h;
        ASSERT_EQ(p.objects.Count(), 1u);
        EXPECT_EQ(p.gifImageFlags, 0x40);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < 2; ++x)
                EXPECT_EQ(Px(ObjectDib(p, 0), x, y), kColors4[y % 4]) << "h " << h << " y " << y;
    }
}

// With 8-bit literals clear is 256, end is 257 and the first free entry is 258, leaving 3838
// entries. The first literal after a clear adds none, so 3839 literals fill the table and the
// remaining ones of the 4200 are read with it full.
TEST(GifReader, FrozenTableKeepsTwelveBitCodesAndItsEntries) {
    // 8-bit literals fill the table to 4096 entries; the stream then goes on without a clear.
    std::vector<std::uint8_t> lit;
    for (int i = 0; i < 4200; ++i)
        lit.push_back(static_cast<std::uint8_t>((i * 7 + i / 13) & 0xFF));
    LzwCodeWriter w(8);
    w.Code(w.Clear());
    for (std::uint8_t v : lit) w.Code(v);
    // These two check the setup: unless the writer's table is full and its codes are 12 bits wide,
    // the codes below would not test the frozen state.
    ASSERT_EQ(w.NextFree(), 4096);
    ASSERT_EQ(w.CodeSize(), 12);
    // Entry 258 + k is literal k followed by literal k + 1.
    w.Code(258 + 5);
    // Code 4058 lies near the top of the table, so it decodes properly only if late entries were
    // stored and then neither overwritten nor dropped once the table was full.
    w.Code(258 + 3800);
    w.Code(w.End());
    std::vector<std::uint8_t> want = lit;
    for (int k : {5, 3800}) {
        want.push_back(lit[static_cast<std::size_t>(k)]);
        want.push_back(lit[static_cast<std::size_t>(k + 1)]);
    }
    // Only the red byte is set, to the index itself, so each index has its own colour and a wrong
    // one shows up directly in the pixel.
    std::vector<std::uint8_t> table(256 * 3);
    for (int i = 0; i < 256; ++i) table[3 * i] = static_cast<std::uint8_t>(i);
    GifFrame f;
    f.width = static_cast<int>(want.size());
    f.height = 1;
    f.minCodeSize = 8;
    f.data = w.SubBlocks();
    CPicture p;
    ASSERT_TRUE(Read(BuildGif("GIF89a", f.width, 1, table, 0, {f}), p));
    ASSERT_EQ(p.objects.Count(), 1u);
    for (std::size_t x = 0; x < want.size(); ++x)
        ASSERT_EQ(Px(ObjectDib(p, 0), static_cast<int>(x), 0), 0xFF000000u | (want[x] << 16u)) << x;
}

TEST(GifReader, TruncatedDataKeepsDecodedPixelsAndLeavesTheRestTransparent) {
    // Every colour in the table is opaque, so a decoded pixel is never 0 and the first 0 marks
    // where decoding stopped.
    std::vector<std::uint8_t> idx(100);
    for (int i = 0; i < 100; ++i)
        idx[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(1 + i % 3);
    GifFrame f;
    f.width = 10;
    f.height = 10;
    f.data = LiteralData(2, idx);
    // The frame's data has to be the last thing in the file, or the subtraction below would not
    // give the offset where it starts.
    auto file = BuildGif("GIF89a", 10, 10, kTable4, 0, {f}, false);
    // Cut inside the codes: 3-bit codes for the first two (clear, first pixel), then more.
    const std::size_t headerSize = file.size() - f.data.size();
    // 12 bytes are 96 bits, and codes here take at least 3 bits, so at most 32 codes survive, far
    // short of 100 pixels.
    file.resize(headerSize + 1 + 12);  // the length byte and 12 data bytes
    CPicture p;
    ASSERT_TRUE(Read(file, p));
    ASSERT_EQ(p.objects.Count(), 1u);
    const std::uint8_t* d = ObjectDib(p, 0);
    int decoded = 0;
    for (int i = 0; i < 100; ++i) {
        const std::uint32_t px = Px(d, i % 10, i / 10);
        if (px == 0) break;
        EXPECT_EQ(px, kColors4[idx[static_cast<std::size_t>(i)]]) << i;
        ++decoded;
    }
    EXPECT_GT(decoded, 10);
    EXPECT_LT(decoded, 100);
    // Past the first undecoded pixel nothing may be set, so the decoded pixels form one unbroken
    // run from the top left.
    for (int i = decoded; i < 100; ++i) EXPECT_EQ(Px(d, i % 10, i / 10), 0u) << i;
}

TEST(GifReader, CorruptImagesAreDroppedAndGoodOnesKept) {
    GifFrame good;
    good.width = 2;
    good.data = LiteralData(2, {1, 2});
    struct Case {
        const char* what;
        int minCodeSize;
        std::vector<int> codes;
    };
    // At minimum code size 2 clear is 4, end is 5 and the first free entry is 6, so 7 right after
    // a clear refers to nothing. For size 9 the codes themselves are well formed, which leaves the
    // size as the reason for the drop.
    const std::vector<Case> cases = {
        {"first code after clear not below first free", 2, {4, 7, 5}},
        {"minimum code size 1", 1, {2, 1, 3}},
        {"minimum code size 9", 9, {512, 1, 513}},
        {"minimum code size 12", 12, {4096, 1, 4097}},
    };
    for (const Case& c : cases) {
        GifFrame bad;
        bad.width = 2;
        bad.minCodeSize = c.minCodeSize;
        if (c.minCodeSize >= 2 && c.minCodeSize <= 11) {
            LzwCodeWriter w(c.minCodeSize);
            for (int code : c.codes) w.Code(code);
            bad.data = w.SubBlocks();
        } else {
            // Sizes outside 2 to 11 do not go through the writer; one hand-made sub-block of two
            // bytes and its terminator is used instead.
            bad.data = {2, 0x55, 0x55, 0};
        }
        CPicture p;
        ASSERT_TRUE(Read(BuildGif("GIF89a", 4, 4, kTable4, 0, {good, bad}), p)) << c.what;
        EXPECT_EQ(p.objects.Count(), 1u) << c.what;
        // Reading goes on after the corrupt image's data: a later image still reads.
        CPicture q;
        // Corrupt data comes both first and between good images, so the reader must find the end
        // of its sub-blocks each time to reach the next image. Blue at x = 1 of the second object
        // is index 2 of `good`.
        ASSERT_TRUE(Read(BuildGif("GIF89a", 4, 4, kTable4, 0, {bad, good, bad, good}), q))
            << c.what;
        ASSERT_EQ(q.objects.Count(), 2u) << c.what;
        EXPECT_EQ(Px(ObjectDib(q, 1), 1, 0), kBlue) << c.what;
    }
}

TEST(GifReader, ClearOrEndRightAfterClearEndsTheImage) {
    // At minimum code size 2 these are the clear code and the end code.
    for (int second : {4, 5}) {
        LzwCodeWriter w(2);
        w.Code(w.Clear());
        w.Code(1);
        w.Code(w.Clear());
        w.Code(second);
        // Would paint pixel 1 blue if decoding went on; the test expects that pixel to stay 0
        // while the image itself is kept.
        w.Code(2);
        GifFrame f;
        f.width = 3;
        f.data = w.SubBlocks();
        CPicture p;
        ASSERT_TRUE(Read(BuildGif("GIF89a", 3, 1, kTable4, 0, {f}), p));
        ASSERT_EQ(p.objects.Count(), 1u);
        EXPECT_EQ(Px(ObjectDib(p, 0), 0, 0), kGreen);
        EXPECT_EQ(Px(ObjectDib(p, 0), 1, 0), 0u) << second;
    }
}

// `plain` follows `local` on purpose: its green and blue must come from the global table, so a
// local table may not carry over to the next image. An index past the end of the local table reads
// as opaque black.
TEST(GifReader, TablesLocalGlobalOrMissing) {
    GifFrame local;
    local.width = 3;
    local.localTable = {10, 20, 30, 40, 50, 60};  // two entries
    local.data = LiteralData(2, {1, 0, 3});       // index 3 lies past the local table
    GifFrame plain;
    plain.width = 3;
    plain.data = LiteralData(2, {1, 0, 2});
    CPicture p;
    ASSERT_TRUE(Read(BuildGif("GIF89a", 3, 1, kTable4, 0, {local, plain}), p));
    ASSERT_EQ(p.objects.Count(), 2u);
    EXPECT_EQ(Px(ObjectDib(p, 0), 0, 0), 0xFF28323Cu);
    EXPECT_EQ(Px(ObjectDib(p, 0), 1, 0), 0xFF0A141Eu);
    EXPECT_EQ(Px(ObjectDib(p, 0), 2, 0), 0xFF000000u);
    EXPECT_EQ(Px(ObjectDib(p, 1), 0, 0), kGreen);
    EXPECT_EQ(Px(ObjectDib(p, 1), 2, 0), kBlue);

    // Neither table: indices read as grey levels.
    CPicture q;
    ASSERT_TRUE(Read(BuildGif("GIF89a", 3, 1, {}, 0, {plain}), q));
    ASSERT_EQ(q.objects.Count(), 1u);
    EXPECT_EQ(Px(ObjectDib(q, 0), 0, 0), 0xFF010101u);
    EXPECT_EQ(Px(ObjectDib(q, 0), 2, 0), 0xFF020202u);
}

TEST(GifReader, ExtensionsAreSkippedAndOddControlBlocksDoNotDesynchronise) {
    Bytes b;
    // In 0x81 the top bit announces a global table and the low three bits, 1, give its size as
    // 2^(1+1) = 4 entries, matching kTable4.
    b.str("GIF89a").u16(2).u16(1).u8(0x81).u8(0).u8(0).raw(kTable4);
    b.u8(0x21).u8(0xFF).u8(11).str("NETSCAPE2.0").u8(3).u8(1).u16(0).u8(0);  // application
    b.u8(0x21).u8(0xFE).u8(3).str("hi!").u8(0);                              // comment
    b.u8(0x21).u8(0x01).u8(12).zeros(12).u8(2).str("ab").u8(0);              // plain text
    // The first four bytes are read as usual: flag set, delay 33, index 2. The two extra bytes
    // must be skipped by the block's stated size, or the following bytes would be taken for the
    // wrong blocks.
    b.u8(0x21).u8(0xF9).u8(6).u8(0x01).u16(33).u8(2).u16(0xBEEF).u8(0);      // size 6 control
    b.u8(0x00);                                                              // stray zero
    b.u8(0x2C).u16(0).u16(0).u16(2).u16(1).u8(0).u8(2).raw(LiteralData(2, {2, 3})).u8(0x3B);
    CPicture p;
    ASSERT_TRUE(Read(b.b, p));
    ASSERT_EQ(p.objects.Count(), 1u);
    EXPECT_EQ(p.frameDelay, 33u);
    EXPECT_EQ(Px(ObjectDib(p, 0), 0, 0), kBlue & 0x00FFFFFF);
    EXPECT_EQ(Px(ObjectDib(p, 0), 1, 0), kWhite);
}

TEST(GifReader, OpenFailsOnlyForNonGifsAndEmptyGifsAreEmptyPictures) {
    CPicture p;
    // The screen descriptor is complete here, so only the version "88a" can cause the refusal. The
    // next file has a good signature but ends after the canvas width.
    EXPECT_FALSE(Read({'G', 'I', 'F', '8', '8', 'a', 1, 0, 1, 0, 0, 0, 0}, p));
    EXPECT_FALSE(Read({'G', 'I', 'F', '8', '9', 'a', 1, 0}, p));
    // An announced global table that is cut short.
    EXPECT_FALSE(Read({'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x81, 0, 0, 1, 2, 3}, p));
    CPicture e;
    // No images is not an error: the read succeeds and still sets the canvas size.
    ASSERT_TRUE(Read(BuildGif("GIF89a", 5, 4, kTable4, 0, {}), e));
    EXPECT_EQ(e.objects.Count(), 0u);
    EXPECT_EQ(e.canvasWidth, 5);
    CGifReader r;
    EXPECT_FALSE(r.Open("/nonexistent/file.gif"));
}

// Unlike corrupt image data, these sizes fail the whole read. 60000 x 60000 at 4 bytes a pixel
// would need 14.4 GB for three encoded pixels, so the refusal has to come before such work, which
// the time limit checks. The last two cases have a zero canvas and a zero width.
TEST(GifReader, HugeClaimsWithLittleDataFailFast) {
    struct Case {
        int cw, ch, w, h;
    };
    for (const Case& c : {Case{60000, 60000, 60000, 60000}, Case{16000, 16000, 16000, 16000},
                          Case{100, 100, 65535, 1000}, Case{0, 0, 2, 1}, Case{4, 4, 0, 3}}) {
        GifFrame f;
        f.width = c.w;
        f.height = c.h;
        f.data = LiteralData(2, {1, 2, 3});
        const auto file = BuildGif("GIF89a", c.cw, c.ch, kTable4, 0, {f});
        CPicture p;
        const auto t0 = std::chrono::steady_clock::now();
        EXPECT_FALSE(Read(file, p)) << c.w << "x" << c.h;
        EXPECT_EQ(p.objects.Count(), 0u);
        EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
    }
}

TEST(GifReader, PreviewGivesAnEightBitBlockWithTheTable) {
    GifFrame f;
    f.width = 3;
    f.data = LiteralData(2, {3, 0, 2});
    const auto file = BuildGif("GIF89a", 3, 1, kTable4, 0, {f});
    CGifReader r;
    ASSERT_TRUE(r.OpenMemory(file.data(), file.size()));
    RefPtr<CImageObject> o;
    std::uint8_t cf, imf;
    std::uint16_t delay;
    int ti;
    // Called with true for the sixth argument, the reader hands over palette indices and the
    // colour table instead of 32-bit pixels, so the bits below are compared with 3 and 2, not with
    // colours.
    ASSERT_TRUE(r.ReadNextImage(o, cf, imf, delay, ti, true, nullptr));
    ASSERT_TRUE(o);
    const std::uint8_t* d = o->Buffer()->Dib();
    const BitmapInfoHeader h = DibHeader(d);
    EXPECT_EQ(h.biBitCount, 8);
    EXPECT_EQ(h.biClrUsed, 4u);
    EXPECT_EQ(ti, -1);
    const std::uint8_t* ct = DibColorTable(d);
    EXPECT_EQ(ct[4 * 1 + 1], 255);  // green entry as blue, green, red, 0
    EXPECT_EQ(DibBits(d)[0], 3);
    EXPECT_EQ(DibBits(d)[2], 2);
    // The file holds one image, so a second call finds none and returns false.
    EXPECT_FALSE(r.ReadNextImage(o, cf, imf, delay, ti, true, nullptr));
}

// An export that only draws the picture decodes the first image that decodes and skips the
// rest, yet refuses the same files a full read refuses.
TEST(GifReader, FirstImageOnlySkipsLaterImagesButKeepsTheLimits) {
    GifFrame good;
    good.width = 2;
    good.data = LiteralData(2, {1, 2});
    GifFrame other = good;
    other.data = LiteralData(2, {3, 0});
    GifFrame bad;  // a minimum code size of 1: dropped
    bad.width = 2;
    bad.minCodeSize = 1;
    bad.data = {2, 0x55, 0x55, 0};
    GifFrame huge;
    huge.width = 65535;
    huge.height = 65535;
    huge.data = LiteralData(2, {1});
    // The process id in the name keeps test processes running at the same time from overwriting
    // each other's file.
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("first-only-" + std::to_string(::getpid()) + ".gif"))
                                 .string();
    auto write = [&](const std::vector<std::uint8_t>& bytes) {
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the file is read. Opening it also empties the file, which lets the second write
        // replace the first.
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    };

    // The full read drops `bad` and keeps three images. The short read must pass over `bad` and
    // stop at the first `good`; blue at x = 1 tells it from `other`, which has red there.
    write(BuildGif("GIF89a", 4, 4, kTable4, 0, {bad, good, other, good}));
    CPicture all, first;
    ASSERT_TRUE(ReadGifFile(path, all, nullptr, nullptr, false));
    ASSERT_TRUE(ReadGifFile(path, first, nullptr, nullptr, true));
    EXPECT_EQ(all.objects.Count(), 3u);
    ASSERT_EQ(first.objects.Count(), 1u);
    EXPECT_EQ(Px(ObjectDib(first, 0), 0, 0), Px(ObjectDib(all, 0), 0, 0));
    EXPECT_EQ(Px(ObjectDib(first, 0), 1, 0), kBlue);

    // The first image decodes well, yet the size claimed by the later one must still be checked,
    // and the refused picture is left with no objects.
    write(BuildGif("GIF89a", 4, 4, kTable4, 0, {good, huge}));
    CPicture refused;
    EXPECT_FALSE(ReadGifFile(path, refused, nullptr, nullptr, true));
    EXPECT_EQ(refused.objects.Count(), 0u);
    std::filesystem::remove(path);
}

// Every writer at every depth read back by our own readers, the file handling of SaveImageFile,
// and reader rules that the interop fixtures do not reach.
#include <gtest/gtest.h>

#include "platform/codec/codec.h"
#include "platform/codec/image.h"
#include "platform/transform/transform.h"
#include "support/codec_test_support.h"

namespace mirabel {
namespace {

using test::TempDir;

// Goes through the file-level loaders of CImage, so opening and reading the file are tested along
// with the decoder. An extension outside the list gives null.
DibPtr LoadPath(const std::string& path) {
    CImage image;
    const std::string ext = UpperExtension(path);
    if (ext == "BMP") return image.LoadBmpFile(path, nullptr);
    if (ext == "PCX") return image.LoadPCXFile(path, nullptr);
    if (ext == "TGA") return image.LoadTGAFile(path, nullptr);
    if (ext == "PNG") return image.LoadPNGFile(path, nullptr);
    if (ext == "JPG") return image.LoadJPGFile(path, nullptr);
    if (ext == "TIF") return image.LoadTIFFFile(path, nullptr);
    return nullptr;
}

// Alpha is every fourth byte, starting at index 3. The colours stay as they are.
std::vector<std::uint8_t> Opaque(std::vector<std::uint8_t> rgba) {
    for (std::size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return rgba;
}

// One writer setting and what reading its file back must give.
struct Format {
    const char* ext;
    std::uint32_t flags;
    // Depth read back for inputs of 1, 4, 8, 16, 24, 32 bits.
    int depthFor[6];
    // Matters for 32-bit input alone; at lower depths the expected pixels are made opaque in any
    // case.
    bool keepsAlpha;
    // Zero demands exact pixels. Anything above zero marks the codec as lossy, which selects the
    // smooth picture and a bound on the mean error.
    int tolerance;
};

TEST(CodecRoundTrip, EveryWriterAtEveryDepth) {
    const Format formats[] = {
        {"bmp", 85, {1, 4, 8, 16, 24, 32}, true, 0},
        {"pcx", 85, {8, 8, 8, 24, 24, 24}, false, 0},
        {"tga", 0, {8, 8, 8, 16, 24, 32}, true, 0},
        {"tga", 1, {8, 8, 8, 16, 24, 32}, true, 0},
        {"tga", 2, {8, 8, 8, 16, 24, 32}, true, 0},
        {"tga", 3, {8, 8, 8, 16, 24, 32}, true, 0},
        {"png", 85, {8, 8, 8, 24, 24, 32}, true, 0},
        {"tif", 1, {1, 4, 8, 24, 24, 32}, true, 0},
        {"tif", 5, {1, 4, 8, 24, 24, 32}, true, 0},
        {"tif", 8, {1, 4, 8, 24, 24, 32}, true, 0},
        {"tif", 32946, {1, 4, 8, 24, 24, 32}, true, 0},
        {"tif", 7, {24, 24, 24, 24, 24, 24}, false, 2},
        {"jpg", 100, {24, 24, 24, 24, 24, 24}, false, 1},
    };
    // The order has to match depthFor, since one index i is used for both. For "pcx", i = 3 is a
    // 16-bit source that must come back as 24.
    const int depths[] = {1, 4, 8, 16, 24, 32};
    TempDir dir;
    for (const Format& f : formats) {
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(std::string(f.ext) + " flags " + std::to_string(f.flags) + " depth " +
                         std::to_string(depths[i]));
            const bool lossy = f.tolerance > 0;
            if (lossy && depths[i] < 24) continue;  // the same 24-bit path after conversion
            DibPtr src = lossy ? test::MakeSmoothDib(depths[i]) : test::MakeTestDib(depths[i]);
            // The name depends on the extension alone, so later passes save over the file of an
            // earlier one.
            const std::string path = dir.File("rt." + std::string(f.ext));
            ASSERT_EQ(CImage().SaveImageFile(path, src.get(), f.flags, nullptr), 1);
            DibPtr back = LoadPath(path);
            ASSERT_TRUE(back);
            EXPECT_EQ(DibBitCount(back.get()), f.depthFor[i]);
            std::vector<std::uint8_t> expected = test::ToRgbaTopDown(src.get());
            // Alpha is compared only when the source has it and the format stores it. A 32-bit
            // picture saved as PCX is therefore expected back opaque.
            if (!(f.keepsAlpha && depths[i] == 32)) expected = Opaque(expected);
            // Lossy codecs: a bound on the mean error; exactness everywhere else.
            const std::vector<std::uint8_t> got = test::ToRgbaTopDown(back.get());
            if (lossy)
                EXPECT_LE(test::MeanDifference(expected, got), f.tolerance);
            else
                EXPECT_EQ(test::MaxDifference(expected, got), 0);
        }
    }
}

TEST(CodecRoundTrip, BilevelTiffReducesToBlackAndWhiteFirst) {
    TempDir dir;
    // Two four-byte colour table entries, black and then white, with the fourth byte unused.
    static const std::uint8_t kBlackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    // Codes 3 and 4 are the fax compressions of TIFF, which store one bit per pixel.
    for (const std::uint32_t code : {3u, 4u}) {
        for (const int bits : {1, 8, 24, 32}) {
            SCOPED_TRACE(std::to_string(code) + "/" + std::to_string(bits));
            DibPtr src = test::MakeTestDib(bits);
            const std::string path = dir.File("bw.tif");
            ASSERT_EQ(CImage().SaveImageFile(path, src.get(), code, nullptr), 1);
            DibPtr back = LoadPath(path);
            ASSERT_TRUE(back);
            EXPECT_EQ(DibBitCount(back.get()), 1);
            DibPtr bw = ConvertDIBFormat(src.get(), 1, kBlackWhite);
            // An exact match means that the writer reduces colours just as ConvertDIBFormat does
            // with this table. A change to the dithering or threshold of one has to reach the
            // other.
            EXPECT_EQ(test::ToRgbaTopDown(back.get()), test::ToRgbaTopDown(bw.get()));
        }
    }
}

TEST(CodecRoundTrip, TgaFlagsSetRunLengthAndRowOrder) {
    DibPtr src = test::MakeTestDib(24);
    for (std::uint32_t flags = 0; flags < 4; ++flags) {
        std::vector<std::uint8_t> bytes;
        ASSERT_TRUE(EncodeTga(src.get(), flags, bytes));
        // Bit 0 of the flags selects run-length packets: type 10 is run-length true colour and
        // type 2 is plain. Flags 3 therefore give type 10 together with a bottom-up origin.
        EXPECT_EQ(bytes[2], (flags & 1) ? 10 : 2);
        EXPECT_EQ((bytes[17] & 0x20) != 0, !(flags & 2));  // top-left origin unless bottom-up
    }
}

TEST(CodecSave, ChoosesTheWriterByExtensionWhateverItsCase) {
    TempDir dir;
    DibPtr src = test::MakeTestDib(24);
    // The second value is the start of the file each writer must produce. None of them contains a
    // zero byte, so strlen gives its full length.
    const std::pair<const char*, const char*> cases[] = {
        {"a.BmP", "BM"},      {"a.dib", "BM"},  {"a.JpEg", "\xFF\xD8"},
        {"a.Png", "\x89PNG"}, {"a.tiff", "II"}, {"a.PCX", "\x0A"},
    };
    for (const auto& [name, magic] : cases) {
        SCOPED_TRACE(name);
        // A TIFF takes the value as a compression code, 5 being LZW.
        const std::uint32_t flags = UpperExtension(name) == "TIFF" ? 5 : 85;
        ASSERT_EQ(CImage().SaveImageFile(dir.File(name), src.get(), flags, nullptr), 1);
        const auto bytes = test::ReadBytes(dir.File(name));
        ASSERT_GE(bytes.size(), std::strlen(magic));
        EXPECT_EQ(std::memcmp(bytes.data(), magic, std::strlen(magic)), 0);
    }
    // In the last name the dot belongs to the folder, so the file itself has no extension and must
    // not go to the PNG writer.
    for (const char* bad : {"photo", "photo.jpe", "photo.gif", "dir.png/photo"}) {
        EXPECT_EQ(CImage().SaveImageFile(dir.File(bad), src.get(), 85, nullptr), 0) << bad;
    }
}

TEST(CodecSave, AFailedSaveLeavesTheExistingFileAndNoLeftovers) {
    TempDir dir;
    const std::string path = dir.File("keep.tif");
    // A few bytes that are no valid image, so any write to the file would show.
    test::WriteBytes(path, {1, 2, 3, 4});
    DibPtr src = test::MakeTestDib(24);
    EXPECT_EQ(CImage().SaveImageFile(path, src.get(), 2, nullptr), 0);  // not a choice
    const std::string jpg = dir.File("keep.jpg");
    test::WriteBytes(jpg, {5, 6, 7});
    // The extension is fine here; the missing picture is what makes the save fail.
    EXPECT_EQ(CImage().SaveImageFile(jpg, nullptr, 85, nullptr), 0);
    EXPECT_EQ(test::ReadBytes(path), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(test::ReadBytes(jpg), (std::vector<std::uint8_t>{5, 6, 7}));
    int files = 0;
    // Counts everything in the folder. A temporary file left by either failed save would make it
    // more than two.
    for (const auto& e : std::filesystem::directory_iterator(dir.Path())) (void)e, ++files;
    EXPECT_EQ(files, 2);
    EXPECT_EQ(CImage().SaveImageFile(dir.File("missing/a.png"), src.get(), 85, nullptr), 0);
}

TEST(CodecSave, AReplacedFileKeepsItsPermissions) {
    TempDir dir;
    const std::string path = dir.File("p.png");
    test::WriteBytes(path, {1});
    // Mode 0640, which differs from the usual default of 0644, so a newly created file that merely
    // took the default would be noticed.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write |
                                           std::filesystem::perms::group_read);
    DibPtr src = test::MakeTestDib(24);
    ASSERT_EQ(CImage().SaveImageFile(path, src.get(), 85, nullptr), 1);
    // The mask keeps the nine read, write and execute bits and drops the special ones.
    EXPECT_EQ(std::filesystem::status(path).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write |
                  std::filesystem::perms::group_read);
    // More than the 8 bytes of a PNG signature, so the one-byte file really was replaced.
    EXPECT_GT(test::ReadBytes(path).size(), 8u);
}

// Keeps the reported percentages in the order they arrive, so a test can check both ends and the
// direction.
class Recorder : public ProgressSink {
public:
    void ReportProgress(int percent) override { values.push_back(percent); }
    std::vector<int> values;
};

TEST(CodecSave, ProgressRunsFromZeroToHundred) {
    TempDir dir;
    DibPtr src = test::MakeTestDib(24, 300, 600);
    for (const char* name : {"p.bmp", "p.tga", "p.tif", "p.png", "p.jpg", "p.pcx"}) {
        SCOPED_TRACE(name);
        Recorder save, load;
        // The value 5 works for every name in the list: LZW for the TIFF, a low quality for the
        // JPEG, and run-length rows for the TGA because bit 0 is set.
        ASSERT_EQ(CImage().SaveImageFile(dir.File(name), src.get(), 5, &save), 1);
        ASSERT_FALSE(save.values.empty());
        EXPECT_EQ(save.values.front(), 0);
        EXPECT_EQ(save.values.back(), 100);
        // Repeated values are allowed, but a step backwards is not.
        EXPECT_TRUE(std::is_sorted(save.values.begin(), save.values.end()));
    }
}

// Header builder for hand-made BMP files.
std::vector<std::uint8_t> Bmp32(std::int32_t w, std::int32_t h,
                                const std::vector<std::uint8_t>& bgra) {
    // 54 is the 14-byte file header plus the 40-byte info header. Fields not set below stay zero,
    // among them the compression, which then means plain pixels without masks.
    std::vector<std::uint8_t> f(54 + bgra.size(), 0);
    f[0] = 'B';
    f[1] = 'M';
    // Copies the number in the machine's own byte order, which matches the file's order on a
    // little-endian machine.
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); };
    put32(2, static_cast<std::uint32_t>(54 + bgra.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, static_cast<std::uint32_t>(w));
    // A negative height keeps its bit pattern through the cast, so -2 reaches the reader as a
    // top-down image of two rows.
    put32(22, static_cast<std::uint32_t>(h));
    f[26] = 1;
    f[28] = 32;
    std::copy(bgra.begin(), bgra.end(), f.begin() + 54);
    return f;
}

TEST(CodecBmp, ThirtyTwoBitsWithoutMaskAndZeroFourthBytesAreOpaque) {
    const std::vector<std::uint8_t> zero = {10, 20, 30, 0, 40, 50, 60, 0};
    // The pointer and the size come from two separate temporaries with equal contents. Both live
    // until the end of the full expression, so the pointer is valid throughout the call.
    DibPtr a = LoadBmpMemory(Bmp32(2, 1, zero).data(), Bmp32(2, 1, zero).size());
    ASSERT_TRUE(a);
    EXPECT_EQ(DibBits(a.get())[3], 255);
    EXPECT_EQ(DibBits(a.get())[7], 255);
    const std::vector<std::uint8_t> some = {10, 20, 30, 0, 40, 50, 60, 128};
    DibPtr b = LoadBmpMemory(Bmp32(2, 1, some).data(), Bmp32(2, 1, some).size());
    ASSERT_TRUE(b);
    // One fourth byte above zero is enough for all of them to count as alpha, so the first pixel
    // stays at 0 instead of turning opaque.
    EXPECT_EQ(DibBits(b.get())[3], 0);
    EXPECT_EQ(DibBits(b.get())[7], 128);
}

TEST(CodecBmp, RunLengthCodesIncludingDeltasAndOverlongRuns) {
    // 4 x 3, 8 bits, bottom row first: a run; a delta then a run; an absolute run with its pad
    // byte, then a run past the row's end (clipped), then the end of the bitmap.
    const std::vector<std::uint8_t> rle = {4, 1, 0, 0,                     // row 0: 1 1 1 1
                                           0, 2, 2, 0, 2, 2, 0, 0,         // row 1: 0 0 2 2
                                           0, 3, 3, 4, 5, 0, 5, 6, 0, 1};  // row 2: 3 4 5 6
    // The colour table has 256 entries of four bytes, so the run data starts at 54 + 1024 = 1078.
    std::vector<std::uint8_t> f(54 + 1024, 0);
    f[0] = 'B';
    f[1] = 'M';
    auto put32 = [&](std::size_t at, std::uint32_t v) { std::memcpy(&f[at], &v, 4); };
    put32(10, 54 + 1024);
    put32(14, 40);
    put32(18, 4);
    put32(22, 3);
    f[26] = 1;
    f[28] = 8;
    put32(30, 1);  // RLE8
    for (int i = 0; i < 256; ++i) f[54 + 4 * i] = static_cast<std::uint8_t>(i);
    f.insert(f.end(), rle.begin(), rle.end());
    DibPtr d = LoadBmpMemory(f.data(), f.size());
    ASSERT_TRUE(d);
    ASSERT_EQ(DibBitCount(d.get()), 8);
    const std::uint8_t* b = DibBits(d.get());
    const std::uint8_t expected[3][4] = {{1, 1, 1, 1}, {0, 0, 2, 2}, {3, 4, 5, 6}};
    // A row of four 8-bit pixels already fills a multiple of four bytes, so y * 4 is the true row
    // offset. Row 0 is the bottom one. In row 2 the run of five sixes starts at x = 3, and just
    // one of them fits.
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(b[y * 4 + x], expected[y][x]) << x << "," << y;
}

TEST(CodecBmp, RefusesImpossibleSizesBeforeAllocating) {
    const std::vector<std::uint8_t> px(8, 0);
    // Zero and negative sizes come first. At four bytes a pixel, 20000 x 20000 needs 1.6 billion
    // bytes, a width of 0x7FFFFFFF overflows 32 bits, and 2 x 1000 needs 8000 bytes where the file
    // has 8.
    for (const auto& [w, h] : std::vector<std::pair<std::int32_t, std::int32_t>>{
             {0, 1}, {1, 0}, {-5, 2}, {20000, 20000}, {0x7FFFFFFF, 1}, {2, 1000}}) {
        const auto f = Bmp32(w, h, px);
        EXPECT_FALSE(LoadBmpMemory(f.data(), f.size())) << w << "x" << h;
    }
}

TEST(CodecBmp, TopDownRowsComeBackBottomUp) {
    std::vector<std::uint8_t> px = {1, 2, 3, 4, 5, 6, 7, 8};  // row 0 then row 1 (top-down)
    auto f = Bmp32(1, -2, px);
    DibPtr d = LoadBmpMemory(f.data(), f.size());
    ASSERT_TRUE(d);
    EXPECT_EQ(DibHeader(d.get()).biHeight, 2);
    // Row(0) is the top row, here the first one in the file. Its bytes 1, 2, 3, 4 read as
    // 0x04030201 on a little-endian machine.
    EXPECT_EQ(ConstView32(d.get()).Row(0)[0], 0x04030201u);
    EXPECT_EQ(ConstView32(d.get()).Row(1)[0], 0x08070605u);
}

TEST(CodecTga, ImpossibleRunLengthSizesFail) {
    // 65535 x 65535 from a 20-byte file: refused without allocating the image.
    std::vector<std::uint8_t> f = {0, 0, 10,   0,    0,    0,    0,  0, 0,    0,
                                   0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 24, 0, 0x81, 1};
    // Two bytes follow the 18-byte header. A packet covers at most 128 pixels, so they cannot
    // describe the 4,294,836,225 the header claims.
    EXPECT_FALSE(LoadTgaMemory(f.data(), f.size()));
}

// Headers that promise more than the file can hold fail before the image is allocated.
TEST(CodecLimits, SmallFilesClaimingLargeImagesFail) {
    // PCX, 8 bits, 16000 x 16000, run-length encoded, 200 bytes of data.
    std::vector<std::uint8_t> pcx(128 + 200, 0);
    pcx[0] = 10;
    pcx[1] = 5;
    pcx[2] = 1;
    pcx[3] = 8;
    pcx[8] = pcx[10] = 0x7F;  // xMax = yMax = 16255
    pcx[9] = pcx[11] = 0x3F;
    pcx[65] = 1;
    pcx[66] = 0x80;  // bytes per line 16256
    pcx[67] = 0x3F;
    // A run takes two bytes and yields at most 63, so 200 bytes expand to 6300 at best, less than
    // a single line of 16256.
    EXPECT_FALSE(LoadPcxMemory(pcx.data(), pcx.size()));
    // The same file with a line length far beyond its width.
    pcx[8] = pcx[10] = 3;
    // The picture is now 4 x 4, but its four lines of 16256 bytes would still need 65024.
    pcx[9] = pcx[11] = 0;
    EXPECT_FALSE(LoadPcxMemory(pcx.data(), pcx.size()));
    pcx[66] = 4;
    pcx[67] = 0;
    // With lines of 4 bytes the image needs 16, and zero bytes count as literal pixels. That this
    // loads shows that the rest of the header was valid in the two refusals above.
    EXPECT_TRUE(LoadPcxMemory(pcx.data(), pcx.size()));

    // PSD, RGB, 16000 x 16000, PackBits, with row counts but almost no data.
    std::vector<std::uint8_t> psd = {'8', 'B', 'P', 'S',  0,    1, 0, 0,    0,    0, 0, 0, 0,
                                     3,   0,   0,   0x3E, 0x80, 0, 0, 0x3E, 0x80, 0, 8, 0, 3};
    psd.insert(psd.end(), 12, 0);  // three empty sections
    psd.push_back(0);
    psd.push_back(1);  // PackBits
    // PackBits stores a two-byte count for each row of each channel, 96000 bytes here, so the
    // table of counts is complete. The 100 bytes behind it stand against 768,000,000 bytes of
    // pixels.
    psd.resize(psd.size() + 16000 * 3 * 2 + 100, 0);
    EXPECT_FALSE(LoadPsdCompositeMemory(psd.data(), psd.size()));
}

}  // namespace
}  // namespace mirabel

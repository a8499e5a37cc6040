// Files made by independent tools are read by our readers, and files written by our writers are
// read by an independent decoder; both compared pixel by pixel.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/codec/codec.h"
#include "platform/codec/image.h"
#include "support/codec_test_support.h"

namespace mirabel {
namespace {

using test::TempDir;

// The extension alone picks the reader, so a file with damaged bytes still reaches the reader its
// name calls for. Names are compared in upper case: "pil_1.bmp" goes to the BMP reader. An
// extension outside this list gives null, which the tests that assert on the result report as a
// failure.
DibPtr LoadByExtension(const std::string& name, const std::vector<std::uint8_t>& b) {
    const std::string ext = UpperExtension(name);
    if (ext == "BMP" || ext == "DIB") return LoadBmpMemory(b.data(), b.size());
    if (ext == "PCX") return LoadPcxMemory(b.data(), b.size());
    if (ext == "TGA") return LoadTgaMemory(b.data(), b.size());
    if (ext == "PNG") return LoadPngMemory(b.data(), b.size());
    if (ext == "JPG") return LoadJpegMemory(b.data(), b.size());
    if (ext == "TIF") return LoadTiffMemory(b.data(), b.size());
    if (ext == "PSD") return LoadPsdCompositeMemory(b.data(), b.size());
    return nullptr;
}

// The files are made once and shared by the suite's tests, which only read them; the test that
// writes files uses a directory of its own.
class CodecInterop : public ::testing::Test {
protected:
    // dir_ has to exist before the command is built, because the script receives its path. The
    // quotes keep paths with spaces in one piece.
    static void SetUpTestSuite() {
        dir_ = new TempDir;
        const std::string cmd = std::string("\"") + MIRABEL_SYSTEM_PYTHON + "\" \"" +
                                MIRABEL_SOURCE_DIR "/tests/platform/codec/interop.py\" make \"" +
                                dir_->Path().string() + "\"";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }
    static void TearDownTestSuite() {
        delete dir_;
        dir_ = nullptr;
    }
    // Each entry is a file name and its pixel tolerance, split at white space, so a name cannot
    // contain a space. Reading stops at the first entry that does not parse, and a file that
    // cannot be opened gives an empty list.
    static std::vector<std::pair<std::string, int>> Manifest() {
        std::vector<std::pair<std::string, int>> out;
        std::ifstream m(dir_->File("manifest.txt"));
        std::string name;
        int tol;
        while (m >> name >> tol) out.emplace_back(name, tol);
        return out;
    }
    // Static because gtest constructs a new fixture object for each test, while the directory has
    // to last for the whole suite.
    static TempDir* dir_;
};
TempDir* CodecInterop::dir_ = nullptr;

TEST_F(CodecInterop, ReadsEveryVariantOtherProgramsWrite) {
    const auto manifest = Manifest();
    // With an empty or cut-off manifest the loop below would pass having checked little or
    // nothing.
    ASSERT_GT(manifest.size(), 50u);
    for (const auto& [name, tol] : manifest) {
        SCOPED_TRACE(name);
        const auto bytes = test::ReadBytes(dir_->File(name));
        DibPtr dib = LoadByExtension(name, bytes);
        ASSERT_TRUE(dib);
        // A positive height means rows stored bottom-up, which the readers must return whatever
        // the row order in the file.
        EXPECT_GT(DibHeader(dib.get()).biHeight, 0);
        const test::RgbaImage ref = test::ReadRgbaFile(dir_->File(name + ".rgba"));
        // The sizes are asserted first so that the pixel comparison gets two images of the same
        // shape.
        ASSERT_EQ(static_cast<std::uint32_t>(DibWidth(dib.get())), ref.width);
        ASSERT_EQ(static_cast<std::uint32_t>(DibHeight(dib.get())), ref.height);
        EXPECT_LE(test::MaxDifference(test::ToRgbaTopDown(dib.get()), ref.pixels), tol);
    }
}

TEST_F(CodecInterop, TransparencyComesBackAsThirtyTwoBits) {
    for (const char* name :
         {"pil_rgba.png", "pil_trns.png", "pil_greyalpha.png", "pil_rgba.tif", "pil_greyalpha.tif",
          "im_assoc.tif", "im_tiled_planar_alpha.tif", "im_assoc16.tif", "pil_32.tga",
          "pil_greyalpha.tga", "pil_rle_greyalpha_top.tga", "im_v5_32.bmp", "py_v4_32.bmp",
          "im_rgba.psd", "py_greyalpha.psd"}) {
        SCOPED_TRACE(name);
        const auto bytes = test::ReadBytes(dir_->File(name));
        DibPtr dib = LoadByExtension(name, bytes);
        ASSERT_TRUE(dib);
        // Only the depth is checked here, not the pixel values; grey with alpha is expected as 32
        // bits too.
        EXPECT_EQ(DibBitCount(dib.get()), 32);
    }
}

TEST_F(CodecInterop, KeepsTheFileDepthOtherwise) {
    const std::pair<const char*, int> cases[] = {
        {"pil_1.bmp", 1},    {"im_4.bmp", 4},     {"py_rle4.bmp", 4},  {"im_rle8.bmp", 8},
        {"pil_24.bmp", 24},  {"im_555.bmp", 16},  {"pil_1.pcx", 1},    {"py_4plane.pcx", 4},
        {"py_4bpp.pcx", 4},  {"pil_8.pcx", 8},    {"pil_24.pcx", 24},  {"pil_8pal.tga", 8},
        {"im_16.tga", 16},   {"pil_24.tga", 24},  {"pil_8pal.png", 8}, {"pil_rgb.png", 24},
        {"pil_grey.jpg", 8}, {"pil_rgb.jpg", 24}, {"pil_pal.tif", 8},  {"pil_g4.tif", 1},
        {"im_rgb.psd", 24},  {"im_grey.psd", 8},
    };
    for (const auto& [name, bits] : cases) {
        SCOPED_TRACE(name);
        const auto bytes = test::ReadBytes(dir_->File(name));
        DibPtr dib = LoadByExtension(name, bytes);
        ASSERT_TRUE(dib);
        EXPECT_EQ(DibBitCount(dib.get()), bits);
    }
}

// Every truncation and a spread of corrupted bytes of every fixture either decodes or fails
// cleanly (the sanitizer build turns any stray access into a failure).
TEST_F(CodecInterop, DamagedFilesNeverReadOutsideTheirBuffers) {
    for (const auto& [name, tol] : Manifest()) {
        SCOPED_TRACE(name);
        const auto bytes = test::ReadBytes(dir_->File(name));
        // About 150 cuts per file: 15000 bytes give a step of 100, and files under 300 bytes are
        // cut at every length. The lower bound of 1 matters below 150 bytes, where a step of 0
        // would never end the loop.
        const std::size_t step = std::max<std::size_t>(1, bytes.size() / 150);
        for (std::size_t len = 0; len < bytes.size(); len += step) {
            // A copy of exactly len bytes so that reads past it are caught.
            const std::vector<std::uint8_t> cut(bytes.begin(),
                                                bytes.begin() + static_cast<long>(len));
            LoadByExtension(name, cut);
        }
        // Headers first (where the sizes and offsets live), then anywhere in the data.
        std::uint32_t seed = 12345;
        // The seed restarts for each file, so a failing round repeats with the same bytes. Rounds
        // 0 to 39 stay within the first 160 bytes, the other 20 range over the whole file.
        for (int round = 0; round < 60; ++round) {
            std::vector<std::uint8_t> bad = bytes;
            const std::size_t span =
                round < 40 ? std::min<std::size_t>(bad.size(), 160) : bad.size();
            for (int k = 0; k < 4; ++k) {
                // Unsigned arithmetic wraps, which the generator relies on. Its lowest bits repeat
                // after short periods, so the position is taken from bit 8 upwards.
                seed = seed * 1103515245u + 12345u;
                const std::size_t at = (seed >> 8) % span;
                bad[at] = static_cast<std::uint8_t>(seed >> 3);
            }
            LoadByExtension(name, bad);
        }
    }
}

TEST_F(CodecInterop, JpegWithEndlessScansIsRefused) {
    const auto few = test::ReadBytes(dir_->File("scans_10.jpg"));
    const auto many = test::ReadBytes(dir_->File("scans_600.jpg"));
    // The short file must load, so that the refusal below cannot come from rejecting such files
    // altogether.
    EXPECT_TRUE(LoadJpegMemory(few.data(), few.size()));
    EXPECT_FALSE(LoadJpegMemory(many.data(), many.size()));
}

// The flags go unchanged to SaveImageFile. The tolerance bounds the mean difference for lossy
// files and the largest one for the rest.
struct WriteCase {
    const char* file;
    int bits;
    std::uint32_t flags;
    int tolerance;
};

// What our writers produce is what an independent decoder sees.
TEST_F(CodecInterop, IndependentDecoderReadsOurFiles) {
    // A tolerance of 7 is as far as two usual ways of widening 5 bits can differ: 31 becomes 248
    // by shifting and 255 by bit replication.
    const WriteCase cases[] = {
        {"w1.bmp", 1, 85, 0},       {"w4.bmp", 4, 85, 0},       {"w8.bmp", 8, 85, 0},
        {"w16.bmp", 16, 85, 7},     {"w24.bmp", 24, 85, 0},     {"w1.pcx", 1, 85, 0},
        {"w4.pcx", 4, 85, 0},       {"w8.pcx", 8, 85, 0},       {"w24.pcx", 24, 85, 0},
        {"w16.pcx", 16, 85, 0},     {"w8.tga", 8, 0, 0},        {"w8rle.tga", 8, 1, 0},
        {"w16.tga", 16, 3, 7},      {"w24.tga", 24, 0, 0},      {"w24rle.tga", 24, 1, 0},
        {"w24bu.tga", 24, 2, 0},    {"w24rlebu.tga", 24, 3, 0}, {"w32rle.tga", 32, 1, 0},
        {"w1.png", 1, 85, 0},       {"w4.png", 4, 85, 0},       {"w8.png", 8, 85, 0},
        {"w16.png", 16, 85, 0},     {"w24.png", 24, 85, 0},     {"w32.png", 32, 85, 0},
        {"w24.jpg", 24, 95, 2},     {"w32.jpg", 32, 100, 2},    {"w24n.tif", 24, 1, 0},
        {"w24lzw.tif", 24, 5, 0},   {"w8lzw.tif", 8, 5, 0},     {"w4n.tif", 4, 1, 0},
        {"w32d.tif", 32, 32946, 0}, {"w24ad.tif", 24, 8, 0},    {"w1g3.tif", 1, 3, 0},
        {"w1g4.tif", 1, 4, 0},      {"w24jpeg.tif", 24, 7, 2},
    };
    TempDir out;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // The value 7 counts as lossy only together with TIF, since the same field is used
        // differently for other formats.
        const bool lossy =
            UpperExtension(c.file) == "JPG" || (c.flags == 7 && UpperExtension(c.file) == "TIF");
        DibPtr src = lossy ? test::MakeSmoothDib(c.bits) : test::MakeTestDib(c.bits);
        // This must precede saving, because the expected pixels are later taken from the same
        // block and its colour table.
        if (std::string(c.file).find("g3") != std::string::npos ||
            std::string(c.file).find("g4") != std::string::npos) {
            std::uint8_t* t = DibColorTable(src.get());  // bilevel codecs: black and white
            std::memset(t, 0, 4);
            std::memset(t + 4, 255, 3);
        }
        const std::string path = out.File(c.file);
        ASSERT_EQ(CImage().SaveImageFile(path, src.get(), c.flags, nullptr), 1);
        const test::RgbaImage pil = test::DecodeWithPil(path, path + ".rgba");
        // At 24 bits a row of 29 pixels takes 87 bytes and is padded to 88, so mishandled padding
        // would show in the pixels.
        ASSERT_EQ(pil.width, 29u);
        ASSERT_EQ(pil.height, 13u);
        std::vector<std::uint8_t> expected = test::ToRgbaTopDown(src.get());
        const bool keepsAlpha = c.bits == 32 && UpperExtension(c.file) != "JPG";
        // Where alpha is not kept, the decoder is expected to report opaque pixels, so each fourth
        // byte of the expectation becomes 255. This includes w32.jpg, despite its 32-bit source.
        if (!keepsAlpha)
            for (std::size_t i = 3; i < expected.size(); i += 4) expected[i] = 255;
        // Lossy coding may move single pixels further than the tolerance, so only the average is
        // held to it.
        if (lossy)
            EXPECT_LE(test::MeanDifference(expected, pil.pixels), c.tolerance);
        else
            EXPECT_LE(test::MaxDifference(expected, pil.pixels), c.tolerance);
    }
}

}  // namespace
}  // namespace mirabel

// GIF interop with independent tools: files we write decode to the same pixels in giflib and
// PIL, and files written by ImageMagick and giflib read like giflib decodes them.
#include <gif_lib.h>
#include <gtest/gtest.h>

#include <random>

#include "formats/gif_reader.h"
#include "formats/gif_writer.h"
#include "support/formats_test_support.h"

using namespace mirabel;
using namespace mirabel::test;

namespace {

// One frame in the reference form, pixels row by row from the top. A transparent pixel is 0 as a
// whole, without its table colour, so a comparison must first blank the colour on the other side.
struct RefFrame {
    int left, top, width, height;
    std::vector<std::uint32_t> px;  // 0xAARRGGBB, alpha 0 at the transparent index
};

// Every frame as giflib decodes it.
std::vector<RefFrame> GiflibDecode(const std::string& path) {
    int err = 0;
    GifFileType* g = DGifOpenFileName(path.c_str(), &err);
    // The function returns a value, so gtest's fatal macros cannot be used here. A failed open
    // gives an empty list, which ExpectSameAsGiflib turns into a fatal failure.
    EXPECT_TRUE(g) << "giflib cannot open " << path;
    if (!g) return {};
    EXPECT_EQ(DGifSlurp(g), GIF_OK);
    std::vector<RefFrame> frames;
    for (int i = 0; i < g->ImageCount; ++i) {
        const SavedImage& s = g->SavedImages[i];
        GraphicsControlBlock gcb{};
        // Index 0 is a valid colour, so a zeroed block would not mean "no transparency"; this
        // value equals no index.
        gcb.TransparentColor = NO_TRANSPARENT_COLOR;
        DGifSavedExtensionToGCB(g, i, &gcb);
        const ColorMapObject* map = s.ImageDesc.ColorMap ? s.ImageDesc.ColorMap : g->SColorMap;
        RefFrame f{s.ImageDesc.Left, s.ImageDesc.Top, s.ImageDesc.Width, s.ImageDesc.Height, {}};
        for (int k = 0; k < f.width * f.height; ++k) {
            const int idx = s.RasterBits[k];
            std::uint32_t c = 0xFF000000u;
            // An index past the table, or a frame with no table at all, stays opaque black.
            if (map && idx < map->ColorCount) {
                const GifColorType& e = map->Colors[idx];
                c |= (std::uint32_t{e.Red} << 16) | (std::uint32_t{e.Green} << 8) | e.Blue;
            }
            if (idx == gcb.TransparentColor) c = 0;
            f.px.push_back(c);
        }
        frames.push_back(std::move(f));
    }
    DGifCloseFile(g, &err);
    return frames;
}

// Reads the file with both decoders and compares frame count, position, size and pixels. A fatal
// failure returns from this helper only; the calling test goes on.
void ExpectSameAsGiflib(const std::string& path) {
    const auto ref = GiflibDecode(path);
    ASSERT_FALSE(ref.empty()) << path;
    CPicture p;
    ASSERT_TRUE(ReadGifFile(path, p, nullptr)) << path;
    ASSERT_EQ(p.objects.Count(), ref.size()) << path;
    for (std::size_t i = 0; i < ref.size(); ++i) {
        const CImageObject* o = p.objects.At(i);
        EXPECT_EQ(o->X(), ref[i].left);
        EXPECT_EQ(o->Y(), ref[i].top);
        const std::uint8_t* d = o->Buffer()->Dib();
        ASSERT_EQ(DibWidth(d), ref[i].width);
        ASSERT_EQ(DibHeight(d), ref[i].height);
        int bad = 0;
        // Stops after five mismatches per frame; a frame that is wrong throughout would otherwise
        // print a failure for each pixel.
        for (int k = 0; k < ref[i].width * ref[i].height && bad < 5; ++k) {
            std::uint32_t got = Px(d, k % ref[i].width, k / ref[i].width);
            // The reader keeps the table colour under alpha 0, while the reference holds plain 0.
            if (AlphaOf(got) == 0) got = 0;
            if (got != ref[i].px[static_cast<std::size_t>(k)]) {
                ++bad;
                ADD_FAILURE() << path << " frame " << i << " pixel " << k;
            }
        }
    }
}

// A palettised test image with a mask (null when maskEvery is 0).
void MakeImage(int w, int h, int colors, int maskEvery, unsigned seed, DibPtr& image,
               DibPtr& mask) {
    std::mt19937 rng(seed);
    image = CreateDib(w, h, 8, colors);
    std::uint8_t* ct = DibColorTable(image.get());
    for (int i = 0; i < colors; ++i) {
        ct[4 * i] = static_cast<std::uint8_t>(rng());
        // Green equals the index, so no two entries are alike and a wrong index shows as a wrong
        // colour.
        ct[4 * i + 1] = static_cast<std::uint8_t>(i);
        ct[4 * i + 2] = static_cast<std::uint8_t>(rng());
    }
    const auto stride = static_cast<std::size_t>(DibStride(w, 8));
    // Blocks of 7 by 5 pixels give repeated runs, and about a quarter of the pixels get a random
    // offset, so the compressor meets both. Without the offset, x 14 and y 10 give (2 + 2) * 3 =
    // 12, then modulo the colour count.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            DibBits(image.get())[y * stride + x] = static_cast<std::uint8_t>(
                ((x / 7 + y / 5) * 3 + (rng() % 4 == 0 ? rng() : 0)) % colors);
    mask.reset();
    if (maskEvery) {
        mask = CreateDib(w, h, 1, 0);
        const auto ms = static_cast<std::size_t>(DibStride(w, 1));
        // About one pixel in maskEvery is set, with the leftmost pixel in the top bit: x 10 is bit
        // 0x20 of byte 1.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (rng() % static_cast<unsigned>(maskEvery) == 0)
                    DibBits(mask.get())[y * ms + (x >> 3)] |=
                        static_cast<std::uint8_t>(0x80 >> (x & 7));
    }
}

}  // namespace

TEST(GifInterop, OurFilesDecodeToTheSamePixelsInGiflibAndPil) {
    TempDir dir;
    const std::string py = PythonWithPil();
    struct Case {
        int w, h, colors, maskEvery;
        bool interlaced;
    };
    // The interlaced sizes include images too low for all four passes: 1 row fills just the first,
    // and 3 rows leave the second empty. The two masked cases use 4 and 200 colours, below the 256
    // a byte can index.
    const Case cases[] = {{1, 1, 2, 0, true},
                          {13, 3, 4, 3, true},
                          {300, 200, 256, 0, false},
                          {301, 97, 200, 9, true},
                          {640, 480, 256, 0, false}};
    unsigned seed = 10;
    for (const Case& c : cases) {
        DibPtr image, mask;
        // The seed moves on before the file name is built, so the image from seed 10 is saved as
        // ours11.gif and each case has its own file.
        MakeImage(c.w, c.h, c.colors, c.maskEvery, seed++, image, mask);
        GifWriteOptions o;
        o.interlaced = c.interlaced;
        const std::string path = dir.File("ours" + std::to_string(seed) + ".gif");
        ASSERT_TRUE(WriteGifImageFile(path, image.get(), mask.get(), o, nullptr));
        // Our own reading of the file is the reference both tools must match.
        CPicture p;
        ASSERT_TRUE(ReadGifFile(path, p, nullptr));
        const std::uint8_t* d = ObjectDib(p, 0);
        ExpectSameAsGiflib(path);

        if (py.empty()) {
            // Missing PIL fails the test but does not stop the loop, so giflib still checks the
            // remaining files.
            ADD_FAILURE() << "python3 with PIL is not installed";
            continue;
        }
        const std::string raw = path + ".rgba";
        // PIL converts the picture to RGBA and dumps the raw bytes, 4 per pixel in row order, so
        // the 13 by 3 case must give 156.
        ASSERT_TRUE(RunCommand(py +
                               " -c \"from PIL import Image; import sys; "
                               "open(sys.argv[2],'wb').write(Image.open(sys.argv[1])"
                               ".convert('RGBA').tobytes())\" '" +
                               path + "' '" + raw + "'"));
        const auto rgba = ReadBytes(raw);
        ASSERT_EQ(rgba.size(), std::size_t{4} * c.w * c.h);
        int bad = 0;
        for (int k = 0; k < c.w * c.h && bad < 5; ++k) {
            const std::uint8_t* q = &rgba[static_cast<std::size_t>(4 * k)];
            // The bytes come as red, green, blue, alpha and are packed into the 0xAARRGGBB form
            // that Px returns.
            std::uint32_t pil = (std::uint32_t{q[3]} << 24) | (std::uint32_t{q[0]} << 16) |
                                (std::uint32_t{q[1]} << 8) | q[2];
            std::uint32_t ours = Px(d, k % c.w, k / c.w);
            // Under alpha 0 the two sides may hold different colours, so both are blanked.
            if (AlphaOf(pil) == 0) pil = 0;
            if (AlphaOf(ours) == 0) ours = 0;
            if (pil != ours) {
                ++bad;
                ADD_FAILURE() << "PIL differs in " << c.w << "x" << c.h << " at " << k;
            }
        }
    }
}

TEST(GifInterop, ImageMagickFilesReadLikeGiflibDecodesThem) {
    ASSERT_TRUE(HaveTool("convert-im6.q16"));
    TempDir dir;
    const std::string im = "convert-im6.q16 -seed 7 ";
    // The cases cover interlacing, frames of different sizes with one offset by +4+6, transparent
    // areas, and twelve solid frames. The arguments pass through a shell, hence the escaped
    // parentheses and the quotes.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"interlaced.gif", "-size 61x37 plasma:fractal -colors 200 -interlace GIF"},
        {"frames.gif",
         "-delay 7 -size 30x20 plasma:fractal -size 25x15 gradient:red-blue "
         "\\( -size 20x20 xc:none -fill green -draw 'circle 10,10 10,3' \\) "
         "\\( -size 17x9 pattern:checkerboard -repage +4+6 \\) -dispose none"},
        {"transparent.gif",
         "-size 40x30 gradient:yellow-navy -fill none -draw 'rectangle 5,5 20,20'"
         " -alpha on -channel A -fx 'i<10?0:1' +channel"},
        {"many.gif",
         "-delay 3 -size 16x16 xc:red xc:blue xc:green xc:white xc:black xc:orange "
         "xc:purple xc:gray xc:cyan xc:magenta xc:yellow xc:pink"},
    };
    for (const auto& [name, args] : cases) {
        const std::string path = dir.File(name);
        ASSERT_TRUE(RunCommand(im + args + " '" + path + "' 2>&1")) << args;
        ExpectSameAsGiflib(path);
    }
}

TEST(GifInterop, GiflibFilesWithLocalTablesInterlaceAndTransparencyRead) {
    TempDir dir;
    const std::string path = dir.File("giflib.gif");
    int err = 0;
    GifFileType* g = EGifOpenFileName(path.c_str(), false, &err);
    ASSERT_TRUE(g);
    // The version must be set before EGifPutScreenDesc, which writes the file's signature.
    EGifSetGifVersion(g, true);
    GifColorType global[4] = {{255, 0, 0}, {0, 255, 0}, {0, 0, 255}, {9, 9, 9}};
    ColorMapObject* gmap = GifMakeMapObject(4, global);
    ASSERT_EQ(EGifPutScreenDesc(g, 50, 40, 2, 0, gmap), GIF_OK);
    std::mt19937 rng(3);
    // The frames are 20x11, 27x16 and 34x21: the first uses the global table, the second a local
    // one with index 3 transparent, the third a local one and interlacing.
    for (int frame = 0; frame < 3; ++frame) {
        const int w = 20 + frame * 7, h = 11 + frame * 5;
        GraphicsControlBlock gcb{};
        gcb.DelayTime = 5 + frame;
        gcb.TransparentColor = frame == 1 ? 3 : NO_TRANSPARENT_COLOR;
        GifByteType ext[4];
        EGifGCBToExtension(&gcb, ext);
        // The control extension goes before the image descriptor because it applies to the next
        // image.
        ASSERT_EQ(EGifPutExtension(g, GRAPHICS_EXT_FUNC_CODE, 4, ext), GIF_OK);
        ColorMapObject* local = nullptr;
        if (frame != 0) {
            GifColorType lc[16];
            for (int i = 0; i < 16; ++i)
                lc[i] = {static_cast<GifByteType>(rng()), static_cast<GifByteType>(i * 16),
                         static_cast<GifByteType>(frame * 40)};
            local = GifMakeMapObject(16, lc);
        }
        const bool interlace = frame == 2;
        ASSERT_EQ(EGifPutImageDesc(g, frame * 3, frame * 2, w, h, interlace, local), GIF_OK);
        const int colors = local ? 16 : 4;
        std::vector<GifPixelType> px(static_cast<std::size_t>(w) * h);
        for (auto& v : px) v = static_cast<GifPixelType>(rng() % static_cast<unsigned>(colors));
        // giflib writes the rows in the order given: interlaced files get them in pass order.
        const int start[4] = {0, 4, 2, 1}, step[4] = {8, 8, 4, 2};
        if (interlace) {
            // For 21 rows the passes write 3, 3, 5 and 10 rows, each row once.
            for (int pass = 0; pass < 4; ++pass)
                for (int y = start[pass]; y < h; y += step[pass])
                    ASSERT_EQ(EGifPutLine(g, &px[static_cast<std::size_t>(y) * w], w), GIF_OK);
        } else {
            ASSERT_EQ(EGifPutLine(g, px.data(), w * h), GIF_OK);
        }
        // giflib made its own copy in EGifPutImageDesc, so this table is still ours to free.
        if (local) GifFreeMapObject(local);
    }
    GifFreeMapObject(gmap);
    // Closing writes the trailer and completes the file, so it must come before the reading below.
    ASSERT_EQ(EGifCloseFile(g, &err), GIF_OK);
    ExpectSameAsGiflib(path);
    CPicture p;
    ASSERT_TRUE(ReadGifFile(path, p, nullptr));
    // The picture takes its delay from the first frame; the others carry 6 and 7.
    EXPECT_EQ(p.frameDelay, 5u);
    EXPECT_EQ(p.gifBackgroundIndex, 0);
    EXPECT_EQ(p.canvasWidth, 50);
}

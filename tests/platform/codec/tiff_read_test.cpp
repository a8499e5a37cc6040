// The TIFF reader on files written here through libtiff's own API, sample by sample, so that the
// expected colour of every pixel is known exactly: every sample layout (strips and tiles,
// contiguous and planar, 1 to 16 bits), colour model, alpha kind and orientation; and files
// whose first directory claims more than the load limits or the file allow, refused before
// libtiff reads them.
#include <gtest/gtest.h>
#include <tiffio.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codec/codec.h"
#include "support/codec_test_support.h"
#include "support/memory_limit.h"

namespace mirabel {
namespace {

using Bytes = std::vector<std::uint8_t>;

// One layout for Write. `samples` must hold w * h * spp values, and the colour channels plus
// `extra` must add up to spp. The default 37 x 23 divides by neither the 16-pixel tiles nor the
// 5-row strips, so the last tile in each direction and the last strip are only partly filled: 5
// columns, 7 rows and 3 rows.
struct Spec {
    std::uint32_t w = 37, h = 23;
    std::uint16_t photometric = PHOTOMETRIC_RGB, bits = 8, spp = 3;
    std::vector<std::uint16_t> extra;  // ExtraSamples types
    bool planar = false, tiled = false;
    std::uint16_t compression = COMPRESSION_NONE, orientation = ORIENTATION_TOPLEFT;
    // Used for strips only, and not with JPEG, for which Write sets 16.
    std::uint32_t rowsPerStrip = 5;
    // All red entries come first, then all green, then all blue: at 2 bits green starts at entry 4
    // and blue at entry 8.
    std::vector<std::uint16_t> map;  // palette: red, green and blue runs of 2^bits entries
    bool bigEndian = false;
    std::vector<float> white;  // WhitePoint chromaticity, when given
};

// `count` samples packed at `bits` bits the way libtiff takes them: 16-bit samples in host
// order, every other depth as a bit stream, most significant bit first.
void Pack(const std::uint32_t* s, std::size_t step, std::uint32_t count, unsigned bits,
          std::uint8_t* out) {
    // libtiff swaps 16-bit samples itself when the file's byte order differs from the host's, so
    // they are handed over as native integers.
    if (bits == 16) {
        for (std::uint32_t i = 0; i < count; ++i) {
            const auto v = static_cast<std::uint16_t>(s[i * step]);
            std::memcpy(out + 2 * i, &v, 2);
        }
        return;
    }
    // `bit` runs on across samples without alignment: the 12-bit values 0xABC and 0xDEF fill the
    // bytes AB CD EF. Bits are only ever set, never cleared, so the caller must pass a zeroed
    // buffer.
    std::size_t bit = 0;
    for (std::uint32_t i = 0; i < count; ++i)
        for (int b = static_cast<int>(bits) - 1; b >= 0; --b, ++bit)
            if ((s[i * step] >> b) & 1) out[bit / 8] |= static_cast<std::uint8_t>(0x80 >> bit % 8);
}

// A TIFF file of the given layout holding `samples` (spp per pixel, rows top to bottom).
Bytes Write(const Spec& s, const std::vector<std::uint32_t>& samples) {
    test::TempDir dir;
    const std::string path = dir.File("t.tif");
    TIFF* t = TIFFOpen(path.c_str(), s.bigEndian ? "wb" : "wl");
    EXPECT_TRUE(t);
    if (!t) return {};
    // All tags are set before the first tile or row is written, because libtiff fixes the layout
    // at that point. Bits and samples per pixel come ahead of the rest: libtiff checks the
    // ExtraSamples count against SamplesPerPixel and takes the length of the colour map from
    // BitsPerSample.
    TIFFSetField(t, TIFFTAG_IMAGEWIDTH, s.w);
    TIFFSetField(t, TIFFTAG_IMAGELENGTH, s.h);
    TIFFSetField(t, TIFFTAG_BITSPERSAMPLE, s.bits);
    TIFFSetField(t, TIFFTAG_SAMPLESPERPIXEL, s.spp);
    TIFFSetField(t, TIFFTAG_PHOTOMETRIC, s.photometric);
    TIFFSetField(t, TIFFTAG_PLANARCONFIG, s.planar ? PLANARCONFIG_SEPARATE : PLANARCONFIG_CONTIG);
    TIFFSetField(t, TIFFTAG_COMPRESSION, s.compression);
    TIFFSetField(t, TIFFTAG_ORIENTATION, s.orientation);
    if (!s.extra.empty())
        TIFFSetField(t, TIFFTAG_EXTRASAMPLES, static_cast<std::uint16_t>(s.extra.size()),
                     s.extra.data());
    if (!s.map.empty()) {
        const std::size_t n = std::size_t{1} << s.bits;
        std::vector<std::uint16_t> m = s.map;
        TIFFSetField(t, TIFFTAG_COLORMAP, m.data(), m.data() + n, m.data() + 2 * n);
    }
    if (!s.white.empty()) {
        std::vector<float> white = s.white;
        TIFFSetField(t, TIFFTAG_WHITEPOINT, white.data());
    }
    // These two settings belong to the JPEG codec and exist only once the compression tag has
    // selected it, so this block has to stay below that call. In RGB mode the caller's samples are
    // RGB and the codec converts them to YCbCr itself.
    if (s.compression == COMPRESSION_JPEG) {
        TIFFSetField(t, TIFFTAG_JPEGQUALITY, 95);
        if (s.photometric == PHOTOMETRIC_YCBCR)
            TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    }
    // Planar RGBA is written as 4 planes of 1 sample per pixel, contiguous RGBA as 1 plane of 4.
    // The loops below serve both, and with one plane p stays 0.
    const unsigned planes = s.planar ? s.spp : 1, perChunk = s.planar ? 1 : s.spp;
    if (s.tiled) {
        // TIFF asks for tile sides that are multiples of 16.
        const std::uint32_t tw = 16, tl = 16;
        TIFFSetField(t, TIFFTAG_TILEWIDTH, tw);
        TIFFSetField(t, TIFFTAG_TILELENGTH, tl);
        // Each row starts on a byte boundary, so the bit count is rounded up: 16 pixels of three
        // 12-bit samples take 576 bits, or 72 bytes.
        const std::size_t rowBytes = (std::size_t{tw} * perChunk * s.bits + 7) / 8;
        for (unsigned p = 0; p < planes; ++p)
            for (std::uint32_t y0 = 0; y0 < s.h; y0 += tl)
                for (std::uint32_t x0 = 0; x0 < s.w; x0 += tw) {
                    // A tile is written at full size even where it hangs over the image edge; what
                    // lies outside stays zero. For 37 x 23 the tile at x0 = 32, y0 = 16 gets 5
                    // pixels in each of 7 rows.
                    Bytes tile(rowBytes * tl, 0);
                    for (std::uint32_t r = 0; r < tl && y0 + r < s.h; ++r) {
                        const std::uint32_t n = std::min(tw, s.w - x0);
                        // First sample of plane p in this tile row. Planar data then steps over
                        // the other planes' samples, spp at a time, while contiguous data takes n
                        // * spp samples in sequence.
                        const std::uint32_t* src =
                            samples.data() + (std::size_t{y0 + r} * s.w + x0) * s.spp + p;
                        if (s.planar)
                            Pack(src, s.spp, n, s.bits, tile.data() + r * rowBytes);
                        else
                            Pack(src, 1, n * s.spp, s.bits, tile.data() + r * rowBytes);
                    }
                    EXPECT_GE(TIFFWriteTile(t, tile.data(), x0, y0, 0, static_cast<tsample_t>(p)),
                              0);
                }
    } else {
        // JPEG codes blocks of 8 rows, or 16 where YCbCr chroma is halved vertically, and libtiff
        // refuses shorter strips that are not a multiple of that. The usual 5 would therefore
        // fail.
        TIFFSetField(t, TIFFTAG_ROWSPERSTRIP,
                     s.compression == COMPRESSION_JPEG ? 16 : s.rowsPerStrip);
        const std::size_t rowBytes = (std::size_t{s.w} * perChunk * s.bits + 7) / 8;
        for (unsigned p = 0; p < planes; ++p)
            for (std::uint32_t y = 0; y < s.h; ++y) {
                // A fresh zeroed row each time, as Pack needs. Rows go out in ascending order, one
                // plane after another, because a compressed strip can only be written from its
                // start onwards.
                Bytes row(rowBytes, 0);
                const std::uint32_t* src = samples.data() + std::size_t{y} * s.w * s.spp + p;
                if (s.planar)
                    Pack(src, s.spp, s.w, s.bits, row.data());
                else
                    Pack(src, 1, s.w * s.spp, s.bits, row.data());
                EXPECT_GE(TIFFWriteScanline(t, row.data(), y, static_cast<tsample_t>(p)), 0);
            }
    }
    // Closing writes the directory and any buffered strip, so the file may be read back only after
    // it.
    TIFFClose(t);
    return test::ReadBytes(path);
}

// The kinds of pixel the layouts are tested with.
enum class Kind { Grey, MinIsWhite, Palette, Rgb, Cmyk };

// One row of the table in ReadsEveryLayoutWithExactColour. spp includes the alpha sample, if there
// is one. `tolerance` is what may remain after Slack has been deducted, so it is 0 wherever the
// samples determine the 8-bit colour exactly.
struct Case {
    const char* name;
    Kind kind;
    std::uint16_t bits, spp;
    std::uint16_t alpha;  // 0, EXTRASAMPLE_ASSOCALPHA or EXTRASAMPLE_UNASSALPHA
    bool planar, tiled;
    std::uint16_t compression;
    int tolerance;
    int blockBits;  // the depth of the block read back
};

// Also the index of the alpha sample within a pixel, which follows the colours. A palette index
// counts as one colour.
int Colours(Kind k) { return k == Kind::Rgb ? 3 : k == Kind::Cmyk ? 4 : 1; }

// Straight samples with every value the depth has somewhere; alpha runs through low values
// (1 to 4 of 255) on the top rows, where premultiplied colour keeps the least.
std::vector<std::uint32_t> Truth(const Spec& s, const Case& c) {
    // Holds for the depths used here, 1 to 16; a shift by 32 would be undefined.
    const std::uint32_t max = (1u << s.bits) - 1;
    const int colours = Colours(c.kind);
    std::vector<std::uint32_t> v(std::size_t{s.w} * s.h * s.spp);
    for (std::uint32_t y = 0; y < s.h; ++y)
        for (std::uint32_t x = 0; x < s.w; ++x) {
            std::uint32_t* p = v.data() + (std::size_t{y} * s.w + x) * s.spp;
            // The remainder keeps each sample within the depth, and the i term sets the channels
            // of one pixel apart, so that swapped channels show up. At 8 bits, pixel (1, 0) has
            // 977 % 256 = 209 in its first channel.
            for (int i = 0; i < colours; ++i)
                p[i] = (x * 977u + y * 1231u + i * 40503u + x * y * 71u) % (max + 1);
            if (c.alpha) {
                // Scaled to the depth: 1 to 4 at 8 bits, 257 to 1028 at 16 bits. At 4 bits the
                // integer division gives 0 throughout, which makes those rows fully transparent,
                // and Difference then compares their alpha alone.
                const std::uint32_t low = (x % 4 + 1) * max / 255;
                p[colours] = y < 4 ? low : (x * 613u + y * 331u) % (max + 1);
            }
        }
    return v;
}

// Rounds to nearest and leaves 8-bit values as they are: 7 of 15 becomes 119, and 2048 of 4095, or
// 127.53, becomes 128.
std::uint8_t To8(std::uint32_t v, std::uint32_t max) {
    return static_cast<std::uint8_t>(std::lround(v * 255.0 / max));
}

// The RGBA each pixel must read as, top-down.
std::vector<std::uint8_t> Expected(const Spec& s, const Case& c,
                                   const std::vector<std::uint32_t>& truth) {
    const std::uint32_t max = (1u << s.bits) - 1;
    const std::size_t n = std::size_t{1} << s.bits;
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < std::size_t{s.w} * s.h; ++i) {
        const std::uint32_t* p = truth.data() + i * s.spp;
        std::uint8_t rgb[3] = {0, 0, 0};
        // Works from the straight samples, not the premultiplied ones that may be in the file, so
        // the reader has to undo the alpha to match.
        switch (c.kind) {
            case Kind::Grey:
                rgb[0] = rgb[1] = rgb[2] = To8(p[0], max);
                break;
            case Kind::MinIsWhite:
                rgb[0] = rgb[1] = rgb[2] = To8(max - p[0], max);
                break;
            case Kind::Palette:
                // The upper byte is the exact 8-bit colour, because the map built for these cases
                // repeats one byte in both halves of an entry: 0x0B0B gives 0x0B.
                for (int k = 0; k < 3; ++k)
                    rgb[k] = static_cast<std::uint8_t>(s.map[k * n + p[0]] >> 8);
                break;
            case Kind::Rgb:
                for (int k = 0; k < 3; ++k) rgb[k] = To8(p[k], max);
                break;
            case Kind::Cmyk:
                // Ink darkens, so full scale minus the sample is the light that is left, and black
                // scales all three channels. At 8 bits, 55 of an ink with 55 of black leaves 255 *
                // 200 * 200 / 65025, rounded to 157.
                for (int k = 0; k < 3; ++k)
                    rgb[k] = static_cast<std::uint8_t>(
                        std::lround(255.0 * (max - p[k]) * (max - p[3]) / (double(max) * max)));
                break;
        }
        out.insert(out.end(), {rgb[0], rgb[1], rgb[2]});
        // Alpha is expected straight through, only scaled to 8 bits; pixels without it must read
        // as opaque.
        out.push_back(c.alpha ? To8(p[Colours(c.kind)], max) : 255);
    }
    return out;
}

// What premultiplied samples cannot hold: half a step of the stored colour, divided by the
// alpha, in 8-bit units. Without associated alpha nothing.
std::vector<int> Slack(const Spec& s, const Case& c, const std::vector<std::uint32_t>& truth) {
    std::vector<int> slack(std::size_t{s.w} * s.h, 0);
    if (c.alpha != EXTRASAMPLE_ASSOCALPHA) return slack;
    for (std::size_t i = 0; i < slack.size(); ++i) {
        const std::uint32_t a = truth[i * s.spp + Colours(c.kind)];
        // Half a stored step is 0.5 / a of full scale, and times 255 that is 127.5 / a at any
        // depth. Alpha 1 allows 127, alpha 4 allows 31, and 257, the lowest 16-bit alpha in the
        // top rows, allows 0. The fraction dropped here falls within the tolerance of 1 that the
        // associated cases carry. Alpha 0 keeps no colour at all, hence 255.
        slack[i] = a ? static_cast<int>(127.5 / a) : 255;
    }
    return slack;
}

// The largest channel difference beyond each pixel's slack, colour compared only where the
// expected alpha is not 0.
int Difference(const std::vector<std::uint8_t>& got, const std::vector<std::uint8_t>& want,
               const std::vector<int>& slack) {
    // Far above any tolerance in use, so a size mismatch fails the test instead of indexing past
    // the shorter vector.
    if (got.size() != want.size()) return 1000;
    // Starting from 0 keeps pixels that do better than their slack from giving a negative result.
    // Alpha gets no slack, since premultiplying leaves it unchanged.
    int worst = 0;
    for (std::size_t i = 0; i < got.size(); i += 4)
        for (std::size_t k = 0; k < 4; ++k)
            if (k == 3 || want[i + 3] != 0)
                worst = std::max(worst, std::abs(int(got[i + k]) - int(want[i + k])) -
                                            (k == 3 ? 0 : slack[i / 4]));
    return worst;
}

TEST(TiffRead, ReadsEveryLayoutWithExactColour) {
    const std::uint16_t A = EXTRASAMPLE_ASSOCALPHA, U = EXTRASAMPLE_UNASSALPHA;
    const std::uint16_t raw = COMPRESSION_NONE, lzw = COMPRESSION_LZW,
                        zip = COMPRESSION_ADOBE_DEFLATE;
    // The last two numbers are the tolerance and the depth of the resulting block: 2-bit images
    // come back at 4 bits, as there is no 2-bit block in the table, deeper grey is reduced to 8,
    // and everything with alpha becomes 32.
    const Case cases[] = {
        {"rgb 8 strips", Kind::Rgb, 8, 3, 0, false, false, raw, 0, 24},
        {"rgb 8 planar strips", Kind::Rgb, 8, 3, 0, true, false, lzw, 0, 24},
        {"rgb 8 tiles", Kind::Rgb, 8, 3, 0, false, true, zip, 0, 24},
        // libtiff's RGBA reader premultiplied this colour and we divided it out again.
        {"rgba 8 unassociated tiled planar", Kind::Rgb, 8, 4, U, true, true, lzw, 0, 32},
        {"rgba 8 unassociated planar strips", Kind::Rgb, 8, 4, U, true, false, raw, 0, 32},
        {"rgba 8 associated tiles", Kind::Rgb, 8, 4, A, false, true, raw, 1, 32},
        // ... and reduced this one to 8 bits before removing the alpha: 150 off at alpha 1.
        {"rgba 16 associated strips", Kind::Rgb, 16, 4, A, false, false, zip, 1, 32},
        {"rgba 16 associated tiled planar", Kind::Rgb, 16, 4, A, true, true, raw, 1, 32},
        {"rgba 16 unassociated", Kind::Rgb, 16, 4, U, false, false, lzw, 0, 32},
        {"rgb 12", Kind::Rgb, 12, 3, 0, false, false, lzw, 0, 24},
        {"rgba 12 associated tiles", Kind::Rgb, 12, 4, A, false, true, raw, 1, 32},
        {"rgb 16 planar", Kind::Rgb, 16, 3, 0, true, false, raw, 0, 24},
        {"grey 1", Kind::Grey, 1, 1, 0, false, false, raw, 0, 1},
        {"grey 2", Kind::Grey, 2, 1, 0, false, false, raw, 0, 4},
        {"grey 4 tiles", Kind::Grey, 4, 1, 0, false, true, raw, 0, 4},
        {"grey 4 white is zero", Kind::MinIsWhite, 4, 1, 0, false, false, raw, 0, 4},
        {"grey 8", Kind::Grey, 8, 1, 0, false, false, lzw, 0, 8},
        {"grey 12", Kind::Grey, 12, 1, 0, false, false, zip, 0, 8},
        {"grey 16 white is zero", Kind::MinIsWhite, 16, 1, 0, false, false, raw, 0, 8},
        {"grey alpha 8", Kind::Grey, 8, 2, U, false, false, raw, 0, 32},
        {"grey alpha 16 associated planar", Kind::Grey, 16, 2, A, true, false, raw, 1, 32},
        {"grey alpha 4 tiles", Kind::Grey, 4, 2, U, false, true, raw, 0, 32},
        {"palette 2", Kind::Palette, 2, 1, 0, false, false, raw, 0, 4},
        {"palette 4 tiles", Kind::Palette, 4, 1, 0, false, true, lzw, 0, 4},
        {"palette 8", Kind::Palette, 8, 1, 0, false, false, raw, 0, 8},
        {"palette 8 with alpha", Kind::Palette, 8, 2, U, false, false, raw, 0, 32},
        {"cmyk 8", Kind::Cmyk, 8, 4, 0, false, false, lzw, 0, 24},
        {"cmyk 16", Kind::Cmyk, 16, 4, 0, false, false, zip, 0, 24},
        {"cmyk 16 planar tiles with alpha", Kind::Cmyk, 16, 5, U, true, true, raw, 0, 32},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Spec s;
        s.bits = c.bits;
        s.spp = c.spp;
        s.planar = c.planar;
        s.tiled = c.tiled;
        s.compression = c.compression;
        s.photometric = c.kind == Kind::Rgb          ? PHOTOMETRIC_RGB
                        : c.kind == Kind::Cmyk       ? PHOTOMETRIC_SEPARATED
                        : c.kind == Kind::Palette    ? PHOTOMETRIC_PALETTE
                        : c.kind == Kind::MinIsWhite ? PHOTOMETRIC_MINISWHITE
                                                     : PHOTOMETRIC_MINISBLACK;
        if (c.alpha) s.extra = {c.alpha};
        if (c.kind == Kind::Palette) {
            const std::size_t n = std::size_t{1} << c.bits;
            // Multiplying by 257 copies a byte into both halves of the 16-bit entry, so entry 0 is
            // 11 * 257 = 0x0B0B. As 73 is odd, 256 successive entries are all different and a
            // wrong index shows as a wrong colour.
            for (std::size_t i = 0; i < 3 * n; ++i)
                s.map.push_back(static_cast<std::uint16_t>((i * 73 + 11) % 256 * 257));
        }
        const std::vector<std::uint32_t> truth = Truth(s, c);
        // A copy, because `truth` is needed unchanged for the expected pixels and the slack.
        std::vector<std::uint32_t> stored = truth;
        if (c.alpha == A) {  // premultiply the colour samples
            const std::uint32_t max = (1u << c.bits) - 1;
            // Steps by whole pixels and leaves the alpha sample alone. At 8 bits, 200 under alpha
            // 2 is stored as 2 and can only be read back as 255; the 55 lost lie within the slack
            // of 63.
            for (std::size_t i = 0; i < stored.size(); i += c.spp)
                for (int k = 0; k < Colours(c.kind); ++k)
                    stored[i + k] = static_cast<std::uint32_t>(
                        std::lround(double(stored[i + k]) * stored[i + Colours(c.kind)] / max));
        }
        const Bytes file = Write(s, stored);
        Failure failure;
        DibPtr dib = LoadTiffMemory(file.data(), file.size(), nullptr, &failure);
        ASSERT_TRUE(dib) << failure.Reason();
        EXPECT_EQ(DibBitCount(dib.get()), c.blockBits);
        // The size comes from Spec's defaults, which no case changes. Checking it first, with
        // ASSERT, keeps the pixel comparison meaningful.
        ASSERT_EQ(DibWidth(dib.get()), 37);
        ASSERT_EQ(DibHeight(dib.get()), 23);
        EXPECT_LE(
            Difference(test::ToRgbaTopDown(dib.get()), Expected(s, c, truth), Slack(s, c, truth)),
            c.tolerance);
    }
}

// Compares with the formula instead of going through Expected, because the loss depends on the
// codec and only a bound can be given.
TEST(TiffRead, JpegCompressedColourIsRead) {
    // CMYK and YCbCr through libjpeg: lossy, so only close to the samples written.
    for (const std::uint16_t photometric : {PHOTOMETRIC_SEPARATED, PHOTOMETRIC_YCBCR}) {
        SCOPED_TRACE(photometric);
        Spec s;
        s.photometric = photometric;
        s.spp = photometric == PHOTOMETRIC_SEPARATED ? 4 : 3;
        s.compression = COMPRESSION_JPEG;
        s.w = 32;
        s.h = 16;
        // Smooth samples that JPEG keeps well.
        std::vector<std::uint32_t> v;
        // Gentle ramps that stay inside the 8-bit range: the largest value is 40 + 93 + 30 + 40 =
        // 203. The black channel is flat at 40.
        for (std::uint32_t y = 0; y < s.h; ++y)
            for (std::uint32_t x = 0; x < s.w; ++x)
                for (int i = 0; i < s.spp; ++i)
                    v.push_back(i == 3 ? 40 : 40 + 3 * x + 2 * y + 20 * i);
        const Bytes file = Write(s, v);
        Failure failure;
        DibPtr dib = LoadTiffMemory(file.data(), file.size(), nullptr, &failure);
        ASSERT_TRUE(dib) << failure.Reason();
        const std::vector<std::uint8_t> got = test::ToRgbaTopDown(dib.get());
        int worst = 0;
        for (std::size_t p = 0; p < std::size_t{s.w} * s.h; ++p)
            for (int k = 0; k < 3; ++k) {
                const double sample = v[p * s.spp + k];
                // CMYK is turned into light as in Expected, with black fixed at 40. For YCbCr the
                // samples were handed to libtiff as RGB, so they are themselves the colours to
                // expect.
                const double want = photometric == PHOTOMETRIC_SEPARATED
                                        ? (255 - sample) * (255 - 40) / 255.0
                                        : sample;
                // The conversion to int drops the fraction, so a difference of 6.9 counts as 6 and
                // still passes.
                worst = std::max(worst, int(std::abs(got[4 * p + k] - want)));
            }
        EXPECT_LE(worst, 6);
    }
}

TEST(TiffRead, EveryOrientationIsApplied) {
    // Orientations 5 to 8 swap width and height.
    std::uint32_t w = 0, h = 0;
    // Where displayed pixel (X, Y) comes from in the stored rows, for orientations 1 to 8.
    const auto source = [&](int o, std::uint32_t X, std::uint32_t Y, std::uint32_t& x,
                            std::uint32_t& y) {
        // w and h are the stored size, captured by reference, so the loop below must assign them
        // before it calls this. With a stored 5 x 3 image and orientation 6, displayed (0, 0)
        // comes from stored (0, 2) and displayed (2, 0) from stored (0, 0).
        switch (o) {
            case 1:
                x = X, y = Y;
                break;
            case 2:
                x = w - 1 - X, y = Y;
                break;
            case 3:
                x = w - 1 - X, y = h - 1 - Y;
                break;
            case 4:
                x = X, y = h - 1 - Y;
                break;
            case 5:
                x = Y, y = X;
                break;
            case 6:
                x = Y, y = h - 1 - X;
                break;
            case 7:
                x = w - 1 - Y, y = h - 1 - X;
                break;
            // Orientation 8; the loop passes nothing outside 1 to 8.
            default:
                x = w - 1 - Y, y = X;
                break;
        }
    };
    struct Layout {
        const char* name;
        std::uint16_t photometric, bits, spp;
        bool tiled, planar;
        std::uint32_t w, h;
    };
    // Sizes are never square, so a missed swap of width and height cannot go unnoticed. 37 rows
    // make eight strips of up to 5 rows, and the odd widths at 4 bits end each stored row in the
    // middle of a byte.
    const Layout layouts[] = {
        {"rgb 8 strips", PHOTOMETRIC_RGB, 8, 3, false, false, 5, 3},
        {"rgb 8, 37 rows", PHOTOMETRIC_RGB, 8, 3, false, false, 6, 37},
        {"rgba 16 tiled planar", PHOTOMETRIC_RGB, 16, 4, true, true, 5, 3},
        {"grey 4 packed", PHOTOMETRIC_MINISBLACK, 4, 1, false, false, 5, 3},
        {"grey 4, 37 rows", PHOTOMETRIC_MINISBLACK, 4, 1, false, false, 7, 37}};
    for (const Layout& l : layouts)
        for (int o = 1; o <= 8; ++o) {
            SCOPED_TRACE(std::string(l.name) + ", orientation " + std::to_string(o));
            w = l.w;
            h = l.h;
            Spec s;
            s.w = w;
            s.h = h;
            s.photometric = l.photometric;
            s.bits = l.bits;
            s.spp = l.spp;
            s.tiled = l.tiled;
            s.planar = l.planar;
            s.orientation = static_cast<std::uint16_t>(o);
            if (l.spp == 4) s.extra = {EXTRASAMPLE_UNASSALPHA};
            const std::uint32_t max = (1u << l.bits) - 1;
            // Neighbouring stored pixels differ in their first sample.
            std::vector<std::uint32_t> v;
            // 37 is odd, so the values run through the whole range before repeating: 8-bit images
            // here have at most 222 pixels and all of them differ, while at 4 bits the pattern 5,
            // 10, 15, 4 and so on repeats after 16. Alpha is kept at full scale so that it cannot
            // alter the colour.
            for (std::uint32_t i = 0; i < w * h; ++i)
                for (int k = 0; k < l.spp; ++k)
                    v.push_back(k == 3 ? max : (i + 1) * 37 % (max + 1));
            const Bytes file = Write(s, v);
            DibPtr dib = LoadTiffMemory(file.data(), file.size());
            ASSERT_TRUE(dib);
            const bool swap = o >= 5;
            ASSERT_EQ(DibWidth(dib.get()), static_cast<std::int32_t>(swap ? h : w));
            ASSERT_EQ(DibHeight(dib.get()), static_cast<std::int32_t>(swap ? w : h));
            const std::vector<std::uint8_t> got = test::ToRgbaTopDown(dib.get());
            const std::uint32_t outW = swap ? h : w;
            for (std::uint32_t Y = 0; Y < (swap ? w : h); ++Y)
                for (std::uint32_t X = 0; X < outW; ++X) {
                    std::uint32_t x = 0, y = 0;
                    source(o, X, Y, x, y);
                    // Looking at red alone is enough, as the colour channels of a pixel were all
                    // given the same value.
                    EXPECT_EQ(got[4 * (Y * outW + X)], To8(v[(y * w + x) * l.spp], max))
                        << "at " << X << ", " << Y;
                }
        }
}

TEST(TiffRead, LabIsConvertedToSrgb) {
    // l, a and b are raw sample values in the encoding of the group that uses them, so the same
    // colour has different numbers in each table. The 8-bit tables allow up to 3 because their
    // steps are coarse: L moves by about 0.39 at a time.
    struct Pixel {
        std::uint32_t l, a, b;  // as stored
        std::uint8_t r, g, bl;  // sRGB
        int tolerance;
    };
    // Two's complement in one byte: -17 is stored as 239.
    const auto s8 = [](int v) { return static_cast<std::uint32_t>(v & 255); };
    // CIELab: L 0..255 for 0..100, a* and b* signed; white, black, a neutral grey and three
    // colours as a colour-managed conversion (D50) gives them.
    const Pixel cielab8[] = {{255, 0, 0, 255, 255, 255, 0},
                             {0, 0, 0, 0, 0, 0, 0},
                             {128, 0, 0, 119, 119, 119, 1},
                             {138, 38, 46, 200, 100, 50, 3},
                             {148, s8(-17), s8(-35), 50, 150, 200, 3},
                             {186, s8(-46), 30, 90, 200, 120, 3}};
    // 16 bits: L 0..65535, a* and b* signed with 8 fraction bits.
    const auto s16 = [](double v) {
        // Two's complement with 256 steps per unit: 38.202 becomes 9780 and -16.710 becomes -4278,
        // stored as 61258.
        return static_cast<std::uint32_t>(std::lround(v * 256)) & 65535;
    };
    const Pixel cielab16[] = {{65535, 0, 0, 255, 255, 255, 0},
                              {35532, s16(38.202), s16(46.247), 200, 100, 50, 1},
                              {38081, s16(-16.710), s16(-34.719), 50, 150, 200, 1}};
    // Relative to a D65 white point named in the file.
    const Pixel d65[] = {{65535, 0, 0, 255, 255, 255, 0},
                         {35146, s16(36.306), s16(45.380), 200, 100, 50, 1},
                         {38441, s16(-11.839), s16(-33.950), 50, 150, 200, 1}};
    // ICCLab: a* and b* offset by 128.
    const Pixel icclab8[] = {{255, 128, 128, 255, 255, 255, 0}, {138, 166, 174, 200, 100, 50, 3}};
    // A pointer and a count, since the tables differ in length. `d65` decides whether the file
    // names its white point.
    struct Group {
        std::uint16_t photometric, bits;
        const Pixel* pixels;
        std::size_t count;
        bool d65 = false;
    };
    // The third group gives the same colours as the second from different samples, beyond what a
    // tolerance of 1 forgives, so it passes only if the white point tag is taken into account.
    const Group groups[] = {{PHOTOMETRIC_CIELAB, 8, cielab8, std::size(cielab8)},
                            {PHOTOMETRIC_CIELAB, 16, cielab16, std::size(cielab16)},
                            {PHOTOMETRIC_CIELAB, 16, d65, std::size(d65), true},
                            {PHOTOMETRIC_ICCLAB, 8, icclab8, std::size(icclab8)}};
    for (const Group& g : groups) {
        SCOPED_TRACE(std::to_string(g.photometric) + " at " + std::to_string(g.bits) + " bits");
        Spec s;
        s.w = static_cast<std::uint32_t>(g.count);
        s.h = 1;
        s.photometric = g.photometric;
        s.bits = g.bits;
        if (g.d65) s.white = {0.3127f, 0.3290f};
        std::vector<std::uint32_t> v;
        // One column per table entry in a single row, so pixel i of the result belongs to entry i.
        for (std::size_t i = 0; i < g.count; ++i)
            v.insert(v.end(), {g.pixels[i].l, g.pixels[i].a, g.pixels[i].b});
        const Bytes file = Write(s, v);
        DibPtr dib = LoadTiffMemory(file.data(), file.size());
        ASSERT_TRUE(dib);
        const std::vector<std::uint8_t> got = test::ToRgbaTopDown(dib.get());
        for (std::size_t i = 0; i < g.count; ++i) {
            SCOPED_TRACE(i);
            const Pixel& p = g.pixels[i];
            EXPECT_NEAR(got[4 * i], p.r, p.tolerance);
            EXPECT_NEAR(got[4 * i + 1], p.g, p.tolerance);
            EXPECT_NEAR(got[4 * i + 2], p.bl, p.tolerance);
        }
    }
}

// A classic or BigTIFF file with one directory of the given fields (SHORT or LONG values) and
// `padding` zero bytes of "strip data"; the strip offset points at the padding.
struct Field {
    // Type 3 is a SHORT and type 4 a LONG. Directory writes only 2 or 4 bytes of `value`, so
    // anything larger would be cut off.
    std::uint16_t tag, type;
    std::uint64_t value;
};
// Built by hand, so that the tags can claim sizes that the bytes behind them do not bear out.
Bytes Directory(std::vector<Field> fields, std::size_t padding, bool big = false) {
    Bytes f;
    const auto put = [&](std::uint64_t v, int n) {
        // Least significant byte first, to agree with the II mark at the start of the file.
        for (int i = 0; i < n; ++i) f.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
    };
    const int offsetSize = big ? 8 : 4;
    f = {'I', 'I'};
    put(big ? 43 : 42, 2);
    // BigTIFF states its offset size, 8, followed by a reserved 0. That brings its header to 16
    // bytes against 8 for the classic form, and the directory starts right after it.
    if (big) put(8, 2), put(0, 2);
    const std::size_t ifd = big ? 16 : 8;
    put(ifd, offsetSize);
    const std::size_t entry = big ? 20 : 12, count = big ? 8 : 2;
    const std::size_t data = ifd + count + fields.size() * entry + offsetSize;
    fields.push_back({273, 4, data});
    // TIFF wants directory entries in ascending tag order. Sorting here lets callers append fields
    // wherever it suits them.
    std::sort(fields.begin(), fields.end(),
              [](const Field& a, const Field& b) { return a.tag < b.tag; });
    put(fields.size(), static_cast<int>(count));
    for (const Field& e : fields) {
        put(e.tag, 2);
        put(e.type, 2);
        // Every field has exactly one value, which therefore fits into the entry itself and needs
        // no offset.
        put(1, big ? 8 : 4);
        put(e.value, e.type == 3 ? 2 : 4);
        // The value sits at the front of its slot of 4 or 8 bytes and the rest is filled up: a
        // SHORT is followed by 2 zero bytes in classic files and by 6 in BigTIFF.
        put(0, (big ? 8 : 4) - (e.type == 3 ? 2 : 4));
    }
    // A next-directory offset of 0 ends the chain.
    put(0, offsetSize);
    f.resize(f.size() + padding, 0);
    return f;
}

TEST(TiffRead, ClaimsBeyondTheLimitsOrTheFileAreRefusedBeforeLibtiffReads) {
    // One uncompressed strip covering all h rows, with a byte count of 200 whatever the dimensions
    // claim. spp and bits are SHORTs and so reach 65535 at most.
    const auto grey = [](std::uint64_t w, std::uint64_t h, std::uint64_t spp, std::uint64_t bits) {
        return std::vector<Field>{{256, 4, w}, {257, 4, h},   {258, 3, bits}, {259, 3, 1},
                                  {262, 3, 1}, {277, 3, spp}, {278, 4, h},    {279, 4, 200}};
    };
    struct Claim {
        const char* name;
        Bytes file;
        const char* reason;  // the start of the reason
    };
    std::vector<Field> tiles = grey(1, 1, 1, 8);
    // Rows per strip goes first; taking out the later entry leaves the compression at index 3 for
    // the second erase. The new 259 entry is already at the end by then, so exactly one remains.
    tiles.erase(tiles.begin() + 6);
    tiles.insert(tiles.end(), {{259, 3, 5}, {322, 4, 1u << 20}, {323, 4, 1u << 20}});
    tiles.erase(tiles.begin() + 3);  // the LZW entry replaces the compression
    std::vector<Field> manyStrips = grey(1, 1u << 28, 1, 8);
    manyStrips[6].value = 1;  // one row per strip
    std::vector<Field> floats = grey(4, 4, 1, 32);
    // The same 32 bits per sample as the claim before it, yet a different reason is expected, so
    // the sample format has to be looked at before the depth.
    floats.push_back({339, 3, 3});
    // Some claims break several limits at once, and the reason then fixes which check comes first:
    // 65535 x 65535 with 65535 samples must be refused for its pixels. The strip claim is 16384 *
    // 16384 pixels of four 2-byte samples, 2^31 bytes.
    const Claim claims[] = {
        {"65535 samples per pixel", Directory(grey(65535, 40, 65535, 8), 200),
         "TIFF: 65535 samples per pixel exceed the limit of 32"},
        {"65535 samples per pixel, BigTIFF", Directory(grey(65535, 40, 65535, 8), 200, true),
         "TIFF: 65535 samples per pixel exceed the limit of 32"},
        {"65535 x 65535 pixels", Directory(grey(65535, 65535, 65535, 8), 200),
         "TIFF: 65535 x 65535 pixels exceed the limit"},
        {"2 GB strip in 300 bytes", Directory(grey(16384, 16384, 4, 16), 200),
         "TIFF: the strips claim 2147483648 bytes of samples, more than a file of"},
        {"2^40-pixel tile", Directory(tiles, 200), "TIFF: the tiles claim 1099511627776 bytes"},
        {"2^28 strips", Directory(manyStrips, 200), "TIFF: 268435456 strips are more than a file"},
        {"32-bit samples", Directory(grey(4, 4, 1, 32), 200),
         "TIFF: compression 1 with 32 bits per sample is not supported"},
        {"floating-point samples", Directory(floats, 200),
         "TIFF: floating-point samples are not supported"},
    };
    for (const Claim& c : claims) {
        SCOPED_TRACE(c.name);
        Failure failure;
        EXPECT_FALSE(LoadTiffMemory(c.file.data(), c.file.size(), nullptr, &failure));
        // rfind from position 0 matches only at the very start, so the rest of the message may
        // vary.
        EXPECT_EQ(failure.Reason().rfind(c.reason, 0), 0u) << failure.Reason();
        // ... and without asking for memory in proportion to the claim.
        if (test::kAddressLimitWorks) {
            // Loads again under a cap of 16 MB, well below the 2 GB strip claimed above; 0 is this
            // lambda's answer for a refusal.
            const auto load = [&] { return LoadTiffMemory(c.file.data(), c.file.size()) ? 1 : 0; };
            EXPECT_EQ(test::RunCapped(std::uint64_t{16} << 20, load), 0);
        }
    }
    // The same shapes within what the file holds are read.
    Bytes small = Directory(grey(20, 10, 1, 8), 200);
    // 20 x 10 pixels of one byte need exactly the 200 bytes the strip declares. This shows that
    // the hand-built layout itself is readable and the refusals above come from the claims.
    EXPECT_TRUE(LoadTiffMemory(small.data(), small.size()));
}

}  // namespace
}  // namespace mirabel

// TIFF reader through libtiff, from a memory buffer. The first directory is bounded by our own
// parse before libtiff opens the file; then the samples are read ourselves (grey, palette, RGB,
// CMYK and CIELab, 1 to 16 bits, strips or tiles, contiguous or planar, every orientation) so
// that alpha stays straight, colour keeps its precision and palettes stay palettes. Only the
// layouts nothing else reads (subsampled YCbCr without JPEG, old-style JPEG, LogLuv, other ink
// sets) go through libtiff's RGBA reader.
#include <tiffio.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/tiff_bounds.h"
#include "platform/codec/tiff_colour.h"
#include "platform/codec/tiff_handle.h"
#include "platform/codec/tiff_samples.h"

namespace mirabel {

namespace {

using codec::TiffModel;

void Quiet(const char*, const char*, va_list) {}

// Divides the alpha back out, rounding to nearest: c = 64 with a = 128 gives (16320 + 64) / 128 =
// 128. Colour greater than its alpha would pass 255 and is clamped; zero alpha has no colour to
// recover and gives 0.
std::uint8_t Unpremultiply(unsigned c, unsigned a) {
    if (a == 0) return 0;
    const unsigned v = (c * 255 + a / 2) / a;
    return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

// The fields that decide how the image is read.
struct Fields {
    std::uint32_t w = 0, h = 0;
    std::uint16_t spp = 1, bps = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    std::uint16_t orientation = 1, compression = COMPRESSION_NONE, sampleFormat = 1;
    std::uint16_t inkSet = INKSET_CMYK, extraCount = 0, alphaType = EXTRASAMPLE_UNSPECIFIED;
    bool tiled = false;
    std::uint32_t rowsPerStrip = 0, tileWidth = 0, tileLength = 0;
    bool alpha = false;
};

bool ReadFields(TIFF* t, Fields& l, Failure* failure) {
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &l.w)) return Fail(failure, "TIFF: no image width");
    if (!TIFFGetField(t, TIFFTAG_IMAGELENGTH, &l.h)) return Fail(failure, "TIFF: no image length");
    std::uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l.bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &l.orientation);
    TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &l.extraCount, &extraTypes);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &l.compression);
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLEFORMAT, &l.sampleFormat);
    TIFFGetFieldDefaulted(t, TIFFTAG_INKSET, &l.inkSet);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = PHOTOMETRIC_MINISWHITE;
    if (!codec::CheckImageSize("TIFF: ", l.w, l.h, failure)) return false;
    // Every way of reading the pixels needs the codec: refuse an unknown one here, in our words.
    if (!TIFFIsCODECConfigured(l.compression))
        return Fail(failure,
                    "TIFF: compression " + std::to_string(l.compression) + " is not supported");
    l.alphaType = l.extraCount > 0 && extraTypes ? extraTypes[0] : EXTRASAMPLE_UNSPECIFIED;
    l.alpha = l.alphaType == EXTRASAMPLE_ASSOCALPHA || l.alphaType == EXTRASAMPLE_UNASSALPHA;
    // JPEG-compressed YCbCr comes out of libjpeg as RGB, without subsampling to undo.
    if (l.photometric == PHOTOMETRIC_YCBCR && l.compression == COMPRESSION_JPEG &&
        TIFFSetField(t, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB))
        l.photometric = PHOTOMETRIC_RGB;
    l.tiled = TIFFIsTiled(t) != 0;
    if (l.tiled) {
        TIFFGetField(t, TIFFTAG_TILEWIDTH, &l.tileWidth);
        TIFFGetField(t, TIFFTAG_TILELENGTH, &l.tileLength);
    } else {
        TIFFGetFieldDefaulted(t, TIFFTAG_ROWSPERSTRIP, &l.rowsPerStrip);
    }
    return true;
}

// The limits once more, on the fields libtiff settled on.
bool CheckFields(const Fields& l, std::uint64_t fileSize, Failure* failure) {
    codec::TiffShape shape;
    shape.width = l.w;
    shape.height = l.h;
    shape.samplesPerPixel = l.spp;
    shape.bitsPerSample = l.bps;
    shape.compression = l.compression;
    shape.planar = l.planar;
    shape.sampleFormat = l.sampleFormat;
    shape.tiled = l.tiled;
    shape.rowsPerStrip = l.rowsPerStrip;
    shape.tileWidth = l.tileWidth;
    shape.tileLength = l.tileLength;
    if (l.tiled && (l.tileWidth == 0 || l.tileLength == 0))
        return Fail(failure, "TIFF: tile size 0");
    return codec::CheckTiffShape(shape, fileSize, nullptr, failure);
}

// The colour model we read the samples in, or false for the RGBA reader.
bool ModelOf(const Fields& l, TiffModel& model) {
    switch (l.photometric) {
        case PHOTOMETRIC_MINISBLACK:
        case PHOTOMETRIC_MINISWHITE:
            model = TiffModel::Grey;
            break;
        case PHOTOMETRIC_PALETTE:
            model = TiffModel::Palette;
            break;
        case PHOTOMETRIC_RGB:
            model = TiffModel::Rgb;
            break;
        case PHOTOMETRIC_SEPARATED:
            if (l.inkSet != INKSET_CMYK) return false;
            model = TiffModel::Cmyk;
            break;
        case PHOTOMETRIC_CIELAB:
            model = TiffModel::CieLab;
            break;
        case PHOTOMETRIC_ICCLAB:
            model = TiffModel::IccLab;
            break;
        default:
            return false;
    }
    if (l.compression == COMPRESSION_OJPEG) return false;
    if (l.sampleFormat != SAMPLEFORMAT_UINT && l.sampleFormat != SAMPLEFORMAT_INT &&
        l.sampleFormat != SAMPLEFORMAT_VOID)
        return false;
    return l.spp >= codec::ColourSamples(model);
}

// Palette entries as blue, green, red, for all 2^bits indices.
bool ReadColourMap(TIFF* t, const Fields& l, std::vector<std::uint8_t>& map, Failure* failure) {
    std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
    if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b) || !r || !g || !b)
        return Fail(failure, "TIFF: palette image without a colour map");
    const std::size_t entries = std::size_t{1} << l.bps;
    // Most writers use 16-bit entries; a map that never exceeds 255 was written as 8-bit.
    bool eightBit = true;
    for (std::size_t i = 0; i < entries && eightBit; ++i)
        eightBit = r[i] < 256 && g[i] < 256 && b[i] < 256;
    const int shift = eightBit ? 0 : 8;
    map.resize(3 * entries);
    for (std::size_t i = 0; i < entries; ++i) {
        map[3 * i] = static_cast<std::uint8_t>(b[i] >> shift);
        map[3 * i + 1] = static_cast<std::uint8_t>(g[i] >> shift);
        map[3 * i + 2] = static_cast<std::uint8_t>(r[i] >> shift);
    }
    return true;
}

// The smallest block depth that holds indices of `bits` bits.
int IndexBits(unsigned bits) { return bits == 1 ? 1 : bits <= 4 ? 4 : 8; }

DibPtr ReadDirect(TIFF* t, const Fields& l, TiffModel model, const codec::TiffErrors& errors,
                  ProgressSink* progress, Failure* failure) {
    codec::TiffColourFormat format;
    format.model = model;
    format.bits = l.bps;
    format.minIsWhite = l.photometric == PHOTOMETRIC_MINISWHITE;
    const int colour = codec::ColourSamples(model);
    // The first extra sample is the alpha channel when it says so.
    const int alphaIndex = l.spp - l.extraCount;
    format.alpha = l.alpha && l.extraCount <= l.spp && alphaIndex >= colour;
    format.associated = l.alphaType == EXTRASAMPLE_ASSOCALPHA;
    const bool lab = model == TiffModel::CieLab || model == TiffModel::IccLab;
    float* white = nullptr;
    if (lab && TIFFGetField(t, TIFFTAG_WHITEPOINT, &white) && white) {
        format.white[0] = white[0];
        format.white[1] = white[1];
    }
    if (model == TiffModel::Palette && !ReadColourMap(t, l, format.map, failure)) return nullptr;
    format.indexed =
        !format.alpha && (model == TiffModel::Grey || (model == TiffModel::Palette && l.bps <= 8));

    int outBits = format.alpha ? 32 : 24;
    std::vector<std::uint8_t> table;
    if (format.indexed) {
        outBits = model == TiffModel::Grey && l.bps > 8 ? 8 : IndexBits(l.bps);
        const int entries = model == TiffModel::Grey && l.bps > 8 ? 256 : 1 << l.bps;
        table.assign(4 * static_cast<std::size_t>(entries), 0);
        if (model == TiffModel::Palette) {
            for (int i = 0; i < entries; ++i) std::memcpy(&table[4 * i], &format.map[3 * i], 3);
        } else {
            codec::FillGreyTable(table.data(), entries);
            if (format.minIsWhite && l.bps <= 8)
                for (int i = 0; i < entries; ++i)
                    table[4 * i] = table[4 * i + 1] = table[4 * i + 2] =
                        static_cast<std::uint8_t>(255 - table[4 * i]);
        }
    }

    codec::TiffSampleLayout s;
    s.width = l.w;
    s.height = l.h;
    s.samplesPerPixel = l.spp;
    s.bits = l.bps;
    s.planar = l.planar == PLANARCONFIG_SEPARATE && l.spp > 1;
    s.tiled = l.tiled;
    s.signedSamples = l.sampleFormat == SAMPLEFORMAT_INT && !lab;
    s.rowsPerStrip = l.rowsPerStrip;
    s.tileWidth = l.tileWidth;
    s.tileLength = l.tileLength;
    s.orientation = l.orientation;
    for (int i = 0; i < colour; ++i) s.samples[i] = i;
    s.used = colour;
    if (format.alpha) s.samples[s.used++] = alphaIndex;
    const codec::TiffColour converter(std::move(format));
    return codec::ReadTiffSamples(t, s, converter, outBits, table, errors, progress, failure);
}

// Why libtiff's RGBA reader refused the image.
std::string RgbaFailure(TIFF* t, const Fields& l, const codec::TiffErrors& errors) {
    char message[1024] = {};
    if (TIFFRGBAImageOK(t, message)) return errors.Reason("cannot read the image data");
    const std::uint16_t b = l.bps;
    if (b != 1 && b != 2 && b != 4 && b != 8 && b != 16)
        return "TIFF: compression " + std::to_string(l.compression) + " with " + std::to_string(b) +
               " bits per sample is not supported";
    return "TIFF: photometric " + std::to_string(l.photometric) + " with " + std::to_string(l.spp) +
           " samples per pixel is not supported";
}

// libtiff's RGBA raster (bottom row first) into a 24- or 32-bit block.
void ConvertRaster(const std::uint32_t* raster, std::int32_t w, std::int32_t h, bool alpha,
                   std::uint8_t* dib) {
    const auto stride = static_cast<std::size_t>(DibStride(w, alpha ? 32 : 24));
    std::uint8_t* dst = DibBits(dib);
    for (std::int32_t y = 0; y < h; ++y) {  // bottom-left origin: row 0 is the bottom row
        const std::uint32_t* s = raster + static_cast<std::size_t>(y) * w;
        // Raster and block both start with the bottom row, so y is used for both without a flip.
        std::uint8_t* d = dst + stride * y;
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t p = s[x];
            const unsigned r = TIFFGetR(p), g = TIFFGetG(p), b = TIFFGetB(p), a = TIFFGetA(p);
            if (alpha) {
                // The RGBA reader hands out premultiplied colour.
                d[4 * x] = Unpremultiply(b, a);
                d[4 * x + 1] = Unpremultiply(g, a);
                d[4 * x + 2] = Unpremultiply(r, a);
                d[4 * x + 3] = static_cast<std::uint8_t>(a);
            } else {
                d[3 * x] = static_cast<std::uint8_t>(b);
                d[3 * x + 1] = static_cast<std::uint8_t>(g);
                d[3 * x + 2] = static_cast<std::uint8_t>(r);
            }
        }
    }
}

DibPtr ReadViaRgba(TIFF* tif, const Fields& l, const codec::TiffErrors& errors,
                   ProgressSink* progress, Failure* failure) {
    const auto w = static_cast<std::int32_t>(l.w), h = static_cast<std::int32_t>(l.h);
    const bool alpha = l.alpha && l.spp > (l.photometric == PHOTOMETRIC_RGB ? 3 : 1);
    // Left uninitialised: a small file that claims a large image must not cost the memory
    // before its strips turn out to be missing.
    std::unique_ptr<std::uint32_t[]> raster(new (std::nothrow)
                                                std::uint32_t[static_cast<std::size_t>(w) * h]);
    if (!raster) return codec::RefuseAllocation("TIFF: ", w, h, failure);
    if (!TIFFReadRGBAImageOriented(tif, l.w, l.h, raster.get(), ORIENTATION_BOTLEFT, 1))
        return codec::Refuse(failure, RgbaFailure(tif, l, errors));
    ReportProgress(progress, 80);
    DibPtr out = CreateDib(w, h, alpha ? 32 : 24, 0);
    if (!out) return codec::RefuseAllocation("TIFF: ", w, h, failure);
    ConvertRaster(raster.get(), w, h, alpha, out.get());
    return out;
}

}  // namespace

namespace codec {
// The library reports problems on standard error by default; readers only succeed or fail.
void SilenceTiffMessages() {
    // The static's initialiser runs once, even if several threads load images together. It
    // replaces the handlers of the whole process; TiffErrors collects the text for single handles.
    static const bool once = [] {
        TIFFSetErrorHandler(Quiet);
        TIFFSetWarningHandler(Quiet);
        return true;
    }();
    (void)once;
}
}  // namespace codec

DibPtr LoadTiffMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress,
                      Failure* failure) {
    if (!data || size < 8) return codec::Refuse(failure, "TIFF: header cut short");
    codec::TiffChunks chunks;
    if (!codec::CheckTiffShape(codec::ProbeTiffShape(data, size), size, &chunks, failure))
        return nullptr;
    codec::SilenceTiffMessages();
    codec::TiffMemoryFile file{data, size, 0, nullptr};
    codec::TiffErrors errors;
    // A second guard: nothing libtiff allocates for this file needs more than its largest
    // strip or tile, or the file itself.
    errors.LimitAllocation(std::max<std::uint64_t>({codec::kTiffSmallDecode, chunks.bytes, size}) +
                           (std::uint64_t{1} << 20));
    codec::TiffPtr tif(codec::OpenTiffMemory(file, "rm", errors));
    if (!tif) return codec::Refuse(failure, errors.Reason("not a TIFF file"));
    Fields fields;
    if (!ReadFields(tif.get(), fields, failure) || !CheckFields(fields, size, failure))
        return nullptr;
    TiffModel model;
    if (ModelOf(fields, model))
        return ReadDirect(tif.get(), fields, model, errors, progress, failure);
    return ReadViaRgba(tif.get(), fields, errors, progress, failure);
}

}  // namespace mirabel

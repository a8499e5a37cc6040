// TIFF reader through libtiff, from a memory buffer. Common layouts (8-bit RGB, RGBA, grey,
// grey + alpha, palette and bilevel strips) are read sample by sample so that alpha stays
// straight and palettes stay palettes; every other layout goes through libtiff's RGBA reader.
#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/tiff_handle.h"

namespace mirabel {

namespace {

// The handle libtiff passes back to the callbacks below. It borrows the caller's bytes, and pos
// may lie beyond size after a seek.
struct MemFile {
    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t pos;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
    // Covers a position at or beyond the end, so size - pos below cannot wrap; a read near the end
    // returns fewer bytes than asked.
    if (n <= 0 || f->pos >= f->size) return 0;
    const std::uint64_t take =
        std::min<std::uint64_t>(static_cast<std::uint64_t>(n), f->size - f->pos);
    std::memcpy(buf, f->data + f->pos, static_cast<std::size_t>(take));
    f->pos += take;
    return static_cast<tmsize_t>(take);
}
tmsize_t MemWrite(thandle_t, void*, tmsize_t) { return 0; }
toff_t MemSeek(thandle_t h, toff_t off, int whence) {
    auto* f = static_cast<MemFile*>(h);
    // toff_t is unsigned, so a negative offset arrives as a huge number and the addition wraps to
    // the right place: size 100, SEEK_END and -8 give 92. Positions beyond the end are not refused
    // here; MemRead returns 0 for them.
    std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    f->pos = base + off;
    return f->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->size; }
// Returning 0 declines mapping, so the data is reached through MemRead and MemSeek.
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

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
struct TiffLayout {
    std::uint32_t w = 0, h = 0;
    std::uint16_t spp = 1, bps = 1, photometric = 0, planar = PLANARCONFIG_CONTIG;
    std::uint16_t orientation = 1, compression = COMPRESSION_NONE;
    std::uint16_t alphaType = EXTRASAMPLE_UNSPECIFIED;
    bool alpha = false;
    bool simple = false;  // strips of contiguous samples, top row first
    bool rgb8 = false, grey = false, palette = false;
};

bool ReadLayout(TIFF* t, TiffLayout& l, Failure* failure) {
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &l.w)) return Fail(failure, "TIFF: no image width");
    if (!TIFFGetField(t, TIFFTAG_IMAGELENGTH, &l.h)) return Fail(failure, "TIFF: no image length");
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &l.spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &l.bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &l.planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &l.orientation);
    TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    TIFFGetFieldDefaulted(t, TIFFTAG_COMPRESSION, &l.compression);
    // A missing photometric tag is read as min-is-white instead of being an error.
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &l.photometric))
        l.photometric = PHOTOMETRIC_MINISWHITE;
    if (!codec::CheckImageSize("TIFF: ", l.w, l.h, failure)) return false;
    // Every way of reading the pixels needs the codec: refuse an unknown one here, in our words.
    if (!TIFFIsCODECConfigured(l.compression))
        return Fail(failure,
                    "TIFF: compression " + std::to_string(l.compression) + " is not supported");
    // Only the first extra sample can be alpha. An unspecified one does not count, so such a
    // four-sample RGB file is read as 24 bits.
    l.alphaType = extraCount > 0 && extraTypes ? extraTypes[0] : EXTRASAMPLE_UNSPECIFIED;
    l.alpha = l.alphaType == EXTRASAMPLE_ASSOCALPHA || l.alphaType == EXTRASAMPLE_UNASSALPHA;
    // All three conditions are needed by ReadScanlines, which reads whole rows in order from the
    // top and expects a pixel's samples side by side.
    l.simple =
        !TIFFIsTiled(t) && l.planar == PLANARCONFIG_CONTIG && l.orientation == ORIENTATION_TOPLEFT;
    const std::uint16_t pm = l.photometric, spp = l.spp, bps = l.bps;
    // At most one of the three flags is set, since each needs a different photometric value. When
    // none is, for example at 16 bits per sample, the RGBA reader takes over.
    l.rgb8 = pm == PHOTOMETRIC_RGB && bps == 8 && (spp == 3 || spp == 4);
    l.grey =
        (pm == PHOTOMETRIC_MINISBLACK || pm == PHOTOMETRIC_MINISWHITE) &&
        ((bps == 8 && (spp == 1 || (spp == 2 && l.alpha))) || ((bps == 1 || bps == 4) && spp == 1));
    l.palette = pm == PHOTOMETRIC_PALETTE && spp == 1 && (bps == 1 || bps == 4 || bps == 8);
    return true;
}

// Why libtiff's RGBA reader refused the image.
std::string RgbaFailure(TIFF* t, const TiffLayout& l, const codec::TiffErrors& errors) {
    char message[1024] = {};
    // If libtiff accepts the layout, the fault lies in the data and its captured error is the
    // reason. Otherwise the layout is named, by bit depth first and then by photometric and sample
    // count.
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

DibPtr ReadViaRgba(TIFF* tif, const TiffLayout& l, const codec::TiffErrors& errors,
                   ProgressSink* progress, Failure* failure) {
    const auto w = static_cast<std::int32_t>(l.w), h = static_cast<std::int32_t>(l.h);
    // The first extra sample counts as alpha only if there are more than 3 samples for RGB, or
    // more than 1 for any other photometric.
    const bool alpha = l.alpha && l.spp > (l.photometric == PHOTOMETRIC_RGB ? 3 : 1);
    // Left uninitialised: a small file that claims a large image must not cost the memory
    // before its strips turn out to be missing.
    std::unique_ptr<std::uint32_t[]> raster(new (std::nothrow)
                                                std::uint32_t[static_cast<std::size_t>(w) * h]);
    if (!raster) return codec::RefuseAllocation("TIFF: ", w, h, failure);
    // The last argument makes libtiff stop at the first error, so a partly filled raster is
    // refused and its uninitialised pixels are never converted.
    if (!TIFFReadRGBAImageOriented(tif, l.w, l.h, raster.get(), ORIENTATION_BOTLEFT, 1))
        return codec::Refuse(failure, RgbaFailure(tif, l, errors));
    ReportProgress(progress, 80);
    DibPtr out = CreateDib(w, h, alpha ? 32 : 24, 0);
    if (!out) return codec::RefuseAllocation("TIFF: ", w, h, failure);
    ConvertRaster(raster.get(), w, h, alpha, out.get());
    return out;
}

// The colour table of a palette or grey image with `entries` entries.
bool FillTable(TIFF* t, const TiffLayout& l, int entries, std::uint8_t* table, Failure* failure) {
    if (l.palette) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b))
            return Fail(failure, "TIFF: palette image without a colour map");
        // Most writers use 16-bit entries; a map that never exceeds 255 was written as 8-bit.
        bool eightBit = true;
        // The whole map is scanned before the shift is chosen, because a single entry of 256 or
        // more proves 16-bit values. A 16-bit 65535 becomes 255 by the shift, while in an 8-bit
        // map 200 stays 200.
        for (int i = 0; i < entries && eightBit; ++i)
            eightBit = r[i] < 256 && g[i] < 256 && b[i] < 256;
        const int shift = eightBit ? 0 : 8;
        for (int i = 0; i < entries; ++i) {
            table[4 * i] = static_cast<std::uint8_t>(b[i] >> shift);
            table[4 * i + 1] = static_cast<std::uint8_t>(g[i] >> shift);
            table[4 * i + 2] = static_cast<std::uint8_t>(r[i] >> shift);
        }
    } else if (entries > 0) {
        codec::FillGreyTable(table, entries);
        // With min-is-white, sample 0 means white. Inverting the table rather than the pixels lets
        // ReadScanlines copy the packed rows unchanged.
        if (l.photometric == PHOTOMETRIC_MINISWHITE)
            for (int i = 0; i < entries; ++i)
                table[4 * i] = table[4 * i + 1] = table[4 * i + 2] =
                    static_cast<std::uint8_t>(255 - table[4 * i]);
    }
    return true;
}

// One scanline of 8-bit RGB(A) or grey + alpha into a block row of `bits` bits.
void ConvertLine(const TiffLayout& l, int bits, const std::uint8_t* s, std::uint8_t* d) {
    const auto w = static_cast<std::int32_t>(l.w);
    const bool assoc = l.alphaType == EXTRASAMPLE_ASSOCALPHA;
    if (l.rgb8) {
        // The step is spp, so a fourth sample that is not alpha is passed over. 32-bit output is
        // chosen only for spp = 4, so s[3] exists.
        for (std::int32_t x = 0; x < w; ++x, s += l.spp) {
            if (bits == 32) {
                const unsigned a = s[3];
                // Only associated alpha was multiplied into the colour; unassociated samples are
                // copied as they are.
                d[4 * x] = assoc ? Unpremultiply(s[2], a) : s[2];
                d[4 * x + 1] = assoc ? Unpremultiply(s[1], a) : s[1];
                d[4 * x + 2] = assoc ? Unpremultiply(s[0], a) : s[0];
                d[4 * x + 3] = static_cast<std::uint8_t>(a);
            } else {
                d[3 * x] = s[2];
                d[3 * x + 1] = s[1];
                d[3 * x + 2] = s[0];
            }
        }
        return;
    }
    const bool invertGrey = l.photometric == PHOTOMETRIC_MINISWHITE;  // grey + alpha
    for (std::int32_t x = 0; x < w; ++x, s += 2) {
        unsigned v = invertGrey ? 255u - s[0] : s[0];
        const unsigned a = s[1];
        if (assoc) v = Unpremultiply(v, a);
        d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = static_cast<std::uint8_t>(v);
        d[4 * x + 3] = static_cast<std::uint8_t>(a);
    }
}

// The common layouts, scanline by scanline, into a block of their own depth.
DibPtr ReadScanlines(TIFF* t, const TiffLayout& l, const codec::TiffErrors& errors,
                     ProgressSink* progress, Failure* failure) {
    const auto iw = static_cast<std::int32_t>(l.w), ih = static_cast<std::int32_t>(l.h);
    // RGB gives 24 bits, or 32 with alpha; grey with alpha also becomes 32, its grey value
    // repeated in all three colours; the rest keep their 1, 4 or 8 bits.
    const int bits = l.rgb8                   ? (l.spp == 4 && l.alpha ? 32 : 24)
                     : (l.grey && l.spp == 2) ? 32
                                              : l.bps;
    DibPtr out = bits <= 8 ? codec::CreatePalettised(iw, ih, bits) : CreateDib(iw, ih, bits, 0);
    if (!out) return codec::RefuseAllocation("TIFF: ", iw, ih, failure);
    if (!FillTable(t, l, bits <= 8 ? 1 << bits : 0, DibColorTable(out.get()), failure))
        return nullptr;
    const tmsize_t lineSize = TIFFScanlineSize(t);
    if (lineSize <= 0) return codec::Refuse(failure, errors.Reason("bad scanline size"));
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    const auto stride = static_cast<std::size_t>(DibStride(iw, bits));
    std::uint8_t* dst = DibBits(out.get());
    for (std::int32_t y = 0; y < ih; ++y) {
        // Rows are asked for in rising order, as the rows of a compressed strip can only be
        // decoded forwards.
        if (TIFFReadScanline(t, line.data(), static_cast<std::uint32_t>(y), 0) < 0)
            return codec::Refuse(
                failure, errors.Reason(("cannot read scanline " + std::to_string(y)).c_str()));
        std::uint8_t* d = dst + stride * (ih - 1 - y);
        // The packed samples have the same bit order as the block, so the row is copied whole. The
        // smaller size is used because the two differ: 10 bilevel pixels take 2 bytes in the file
        // row but 4 in the block.
        if (bits <= 8)
            std::memcpy(d, line.data(), std::min<std::size_t>(stride, line.size()));
        else
            ConvertLine(l, bits, line.data(), d);
        if ((y & 255) == 0) ReportProgress(progress, 100 * y / ih);
    }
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
    codec::SilenceTiffMessages();
    // Order matters: tif is declared after file and errors, so it is closed first, while the data
    // and the error handler it points to still exist.
    MemFile file{data, size, 0};
    const codec::TiffErrors errors;
    codec::TiffPtr tif(TIFFClientOpenExt("memory", "rm", &file, MemRead, MemWrite, MemSeek,
                                         MemClose, MemSize, MemMap, MemUnmap, errors.Options()));
    if (!tif) return codec::Refuse(failure, errors.Reason("not a TIFF file"));
    TiffLayout layout;
    if (!ReadLayout(tif.get(), layout, failure)) return nullptr;
    // Both conditions must hold for scanline reading: a known sample layout in tiles or separate
    // planes still goes to the RGBA reader.
    if (!layout.simple || !(layout.rgb8 || layout.grey || layout.palette))
        return ReadViaRgba(tif.get(), layout, errors, progress, failure);
    return ReadScanlines(tif.get(), layout, errors, progress, failure);
}

}  // namespace mirabel

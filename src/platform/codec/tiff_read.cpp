// TIFF reader through libtiff, from a memory buffer. Common layouts (8-bit RGB, RGBA, grey,
// grey + alpha, palette and bilevel strips) are read sample by sample so that alpha stays
// straight and palettes stay palettes; every other layout goes through libtiff's RGBA reader.
#include <tiffio.h>

#include <algorithm>
#include <memory>
#include <new>
#include <vector>

#include "platform/codec/codec.h"

namespace mirabel {

namespace {

struct MemFile {
    const std::uint8_t* data;
    std::uint64_t size;
    std::uint64_t pos;
};

tmsize_t MemRead(thandle_t h, void* buf, tmsize_t n) {
    auto* f = static_cast<MemFile*>(h);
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
    std::uint64_t base = whence == SEEK_CUR ? f->pos : whence == SEEK_END ? f->size : 0;
    f->pos = base + off;
    return f->pos;
}
int MemClose(thandle_t) { return 0; }
toff_t MemSize(thandle_t h) { return static_cast<MemFile*>(h)->size; }
int MemMap(thandle_t, void**, toff_t*) { return 0; }
void MemUnmap(thandle_t, void*, toff_t) {}

void Quiet(const char*, const char*, va_list) {}

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

std::uint8_t Unpremultiply(unsigned c, unsigned a) {
    if (a == 0) return 0;
    const unsigned v = (c * 255 + a / 2) / a;
    return static_cast<std::uint8_t>(v > 255 ? 255 : v);
}

DibPtr ReadViaRgba(TIFF* tif, std::int32_t w, std::int32_t h, bool alpha, ProgressSink* progress) {
    // Left uninitialised: a small file that claims a large image must not cost the memory
    // before its strips turn out to be missing.
    std::unique_ptr<std::uint32_t[]> raster(new (std::nothrow)
                                                std::uint32_t[static_cast<std::size_t>(w) * h]);
    if (!raster || !TIFFReadRGBAImageOriented(tif, static_cast<std::uint32_t>(w),
                                              static_cast<std::uint32_t>(h), raster.get(),
                                              ORIENTATION_BOTLEFT, 1))
        return nullptr;
    ReportProgress(progress, 80);
    const int bits = alpha ? 32 : 24;
    DibPtr out = CreateDib(w, h, bits, 0);
    if (!out) return nullptr;
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    std::uint8_t* dst = DibBits(out.get());
    for (std::int32_t y = 0; y < h; ++y) {  // bottom-left origin: row 0 is the bottom row
        const std::uint32_t* s = raster.get() + static_cast<std::size_t>(y) * w;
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
    return out;
}

}  // namespace

namespace codec {
// The library reports problems on standard error by default; readers only succeed or fail.
void SilenceTiffMessages() {
    static const bool once = [] {
        TIFFSetErrorHandler(Quiet);
        TIFFSetWarningHandler(Quiet);
        return true;
    }();
    (void)once;
}
}  // namespace codec

DibPtr LoadTiffMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress) {
    if (!data || size < 8) return nullptr;
    codec::SilenceTiffMessages();
    MemFile file{data, size, 0};
    TiffPtr tif(TIFFClientOpen("memory", "rm", &file, MemRead, MemWrite, MemSeek, MemClose, MemSize,
                               MemMap, MemUnmap));
    if (!tif) return nullptr;
    TIFF* t = tif.get();
    std::uint32_t w = 0, h = 0;
    std::uint16_t spp = 1, bps = 1, photometric = 0, planar = PLANARCONFIG_CONTIG, orientation = 1;
    std::uint16_t extraCount = 0;
    std::uint16_t* extraTypes = nullptr;
    if (!TIFFGetField(t, TIFFTAG_IMAGEWIDTH, &w) || !TIFFGetField(t, TIFFTAG_IMAGELENGTH, &h))
        return nullptr;
    TIFFGetFieldDefaulted(t, TIFFTAG_SAMPLESPERPIXEL, &spp);
    TIFFGetFieldDefaulted(t, TIFFTAG_BITSPERSAMPLE, &bps);
    TIFFGetFieldDefaulted(t, TIFFTAG_PLANARCONFIG, &planar);
    TIFFGetFieldDefaulted(t, TIFFTAG_ORIENTATION, &orientation);
    TIFFGetFieldDefaulted(t, TIFFTAG_EXTRASAMPLES, &extraCount, &extraTypes);
    if (!TIFFGetField(t, TIFFTAG_PHOTOMETRIC, &photometric)) photometric = PHOTOMETRIC_MINISWHITE;
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF ||
        std::uint64_t{w} * h > static_cast<std::uint64_t>(kMaxImagePixels))
        return nullptr;
    const auto iw = static_cast<std::int32_t>(w), ih = static_cast<std::int32_t>(h);
    const std::uint16_t alphaType =
        extraCount > 0 && extraTypes ? extraTypes[0] : EXTRASAMPLE_UNSPECIFIED;
    const bool alpha = alphaType == EXTRASAMPLE_ASSOCALPHA || alphaType == EXTRASAMPLE_UNASSALPHA;

    const bool simple =
        !TIFFIsTiled(t) && planar == PLANARCONFIG_CONTIG && orientation == ORIENTATION_TOPLEFT;
    const bool rgb8 = photometric == PHOTOMETRIC_RGB && bps == 8 && (spp == 3 || spp == 4);
    const bool grey =
        (photometric == PHOTOMETRIC_MINISBLACK || photometric == PHOTOMETRIC_MINISWHITE) &&
        ((bps == 8 && (spp == 1 || (spp == 2 && alpha))) || ((bps == 1 || bps == 4) && spp == 1));
    const bool palette =
        photometric == PHOTOMETRIC_PALETTE && spp == 1 && (bps == 1 || bps == 4 || bps == 8);
    if (!simple || !(rgb8 || grey || palette)) {
        return ReadViaRgba(t, iw, ih, alpha && spp > (photometric == PHOTOMETRIC_RGB ? 3 : 1),
                           progress);
    }

    int bits;
    if (rgb8)
        bits = spp == 4 && alpha ? 32 : 24;
    else if (grey && spp == 2)
        bits = 32;
    else
        bits = bps;
    DibPtr out = bits <= 8 ? codec::CreatePalettised(iw, ih, bits) : CreateDib(iw, ih, bits, 0);
    if (!out) return nullptr;
    std::uint8_t* table = DibColorTable(out.get());
    const int entries = bits <= 8 ? 1 << bits : 0;
    if (palette) {
        std::uint16_t *r = nullptr, *g = nullptr, *b = nullptr;
        if (!TIFFGetField(t, TIFFTAG_COLORMAP, &r, &g, &b)) return nullptr;
        // Most writers use 16-bit entries; a map that never exceeds 255 was written as 8-bit.
        bool eightBit = true;
        for (int i = 0; i < entries && eightBit; ++i)
            eightBit = r[i] < 256 && g[i] < 256 && b[i] < 256;
        const int shift = eightBit ? 0 : 8;
        for (int i = 0; i < entries; ++i) {
            table[4 * i] = static_cast<std::uint8_t>(b[i] >> shift);
            table[4 * i + 1] = static_cast<std::uint8_t>(g[i] >> shift);
            table[4 * i + 2] = static_cast<std::uint8_t>(r[i] >> shift);
        }
    } else if (bits <= 8) {
        codec::FillGreyTable(table, entries);
        if (photometric == PHOTOMETRIC_MINISWHITE)
            for (int i = 0; i < entries; ++i)
                table[4 * i] = table[4 * i + 1] = table[4 * i + 2] =
                    static_cast<std::uint8_t>(255 - table[4 * i]);
    }

    const tmsize_t lineSize = TIFFScanlineSize(t);
    if (lineSize <= 0) return nullptr;
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    const auto stride = static_cast<std::size_t>(DibStride(iw, bits));
    std::uint8_t* dst = DibBits(out.get());
    const bool invertGrey = photometric == PHOTOMETRIC_MINISWHITE && spp == 2;
    for (std::int32_t y = 0; y < ih; ++y) {
        if (TIFFReadScanline(t, line.data(), static_cast<std::uint32_t>(y), 0) < 0) return nullptr;
        std::uint8_t* d = dst + stride * (ih - 1 - y);
        const std::uint8_t* s = line.data();
        if (bits <= 8) {
            std::memcpy(d, s, std::min<std::size_t>(stride, line.size()));
        } else if (rgb8) {
            const bool assoc = alphaType == EXTRASAMPLE_ASSOCALPHA;
            for (std::int32_t x = 0; x < iw; ++x, s += spp) {
                if (bits == 32) {
                    const unsigned a = s[3];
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
        } else {  // grey + alpha
            const bool assoc = alphaType == EXTRASAMPLE_ASSOCALPHA;
            for (std::int32_t x = 0; x < iw; ++x, s += 2) {
                unsigned v = invertGrey ? 255u - s[0] : s[0];
                const unsigned a = s[1];
                if (assoc) v = Unpremultiply(v, a);
                d[4 * x] = d[4 * x + 1] = d[4 * x + 2] = static_cast<std::uint8_t>(v);
                d[4 * x + 3] = static_cast<std::uint8_t>(a);
            }
        }
        if ((y & 255) == 0) ReportProgress(progress, 100 * y / ih);
    }
    return out;
}

}  // namespace mirabel

// TIFF writer through libtiff with the seven compression choices of the export options.
#include <tiffio.h>

#include <algorithm>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/tiff_handle.h"
#include "platform/codec/tiff_strips.h"
#include "platform/transform/transform.h"

namespace mirabel {

namespace {

// True only for a bottom-up 1-bit block whose first two palette entries are pure black and pure
// white, in either order. Entries are four bytes and the fourth is ignored. whiteFirst ends up
// true only together with a true result, so a caller that starts it at false can keep using it
// after a refusal.
bool IsBlackWhite(const std::uint8_t* dib, bool& whiteFirst) {
    const BitmapInfoHeader h = DibHeader(dib);
    if (h.biBitCount != 1 || h.biHeight < 0 || DibTableEntries(h) < 2) return false;
    const std::uint8_t* t = DibColorTable(dib);
    const bool b0 = t[0] == 0 && t[1] == 0 && t[2] == 0;
    const bool w0 = t[0] == 255 && t[1] == 255 && t[2] == 255;
    const bool b1 = t[4] == 0 && t[5] == 0 && t[6] == 0;
    const bool w1 = t[4] == 255 && t[5] == 255 && t[6] == 255;
    whiteFirst = w0 && b1;
    return (b0 && w1) || (w0 && b1);
}

// Tested on the full 32-bit value because SetImageFields narrows it to 16 bits: 65541 would
// otherwise reach libtiff as 5.
bool KnownCompression(std::uint32_t compression) {
    switch (compression) {
        case kTiffNone:
        case kTiffCcittG3:
        case kTiffCcittG4:
        case kTiffLzw:
        case kTiffJpeg:
        case kTiffAdobeDeflate:
        case kTiffDeflate:
            return true;
        default:
            return false;
    }
}

bool IsBilevel(std::uint32_t compression) {
    return compression == kTiffCcittG3 || compression == kTiffCcittG4;
}

// The block in a depth the compression can take: black and white for the CCITT codecs, 24 bits
// for JPEG and for depths TIFF does not store; `converted` holds a new block when one was made.
bool PrepareSource(const std::uint8_t* dib, std::uint32_t compression, DibPtr& converted,
                   bool& whiteFirst, Failure* failure) {
    const int bits = DibBitCount(dib);
    if (IsBilevel(compression)) {
        // The CCITT codecs are bilevel: anything else is reduced to black and white first.
        if (!IsBlackWhite(dib, whiteFirst)) {
            // Index 0 is black and index 1 white, which agrees with whiteFirst still being false
            // after IsBlackWhite refused the block.
            static const std::uint8_t kBlackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
            converted = ConvertDIBFormat(dib, 1, kBlackWhite);
            if (!converted)
                return Fail(failure, "TIFF: cannot reduce the image to black and white");
        }
    } else if (compression == kTiffJpeg || DibHeader(dib).biHeight < 0 ||
               (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        // A negative height marks a top-down block; it is converted too, because WriteScanlines
        // counts rows from the bottom. For JPEG even a 32-bit block comes here, so its alpha is
        // dropped.
        converted = codec::To24Bit(dib);
        if (!converted) return Fail(failure, "TIFF: cannot convert the image to 24 bits");
    }
    return true;
}

void SetImageFields(TIFF* tif, std::int32_t w, std::int32_t h, std::uint32_t compression) {
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    // Has to precede the JPEG quality, predictor and Group 3 tags: libtiff knows those only once
    // their codec is selected.
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(compression));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0f);
}

// Bits per sample, samples, photometric and the colour map of a palettised block (kept in `map`,
// which libtiff reads when it writes the directory).
void SetPaletteFields(TIFF* tif, const std::uint8_t* src, int bits,
                      std::vector<std::uint16_t>& map) {
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
    TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
    const int n = 1 << bits;
    // Three planes of n values, all red, then all green, then all blue. Slots beyond the block's
    // own table stay 0: an 8-bit image with 16 entries gets black for indices 16 to 255.
    map.assign(3 * static_cast<std::size_t>(n), 0);
    const std::uint8_t* table = DibColorTable(src);
    const std::uint32_t entries = DibTableEntries(DibHeader(src));
    for (int i = 0; i < n && static_cast<std::uint32_t>(i) < entries; ++i) {
        // The table is stored blue, green, red, hence offset 2 for red. Multiplying by 257
        // stretches 8 bits to the full 16-bit range: 255 becomes 65535 and 128 becomes 32896.
        map[i] = static_cast<std::uint16_t>(table[4 * i + 2] * 257);
        map[n + i] = static_cast<std::uint16_t>(table[4 * i + 1] * 257);
        map[2 * n + i] = static_cast<std::uint16_t>(table[4 * i] * 257);
    }
    TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
}

void SetColourFields(TIFF* tif, int bits, std::uint32_t compression) {
    const int spp = bits == 32 ? 4 : 3;
    TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
    TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
    if (spp == 4) {
        // The fourth sample is declared as alpha that has not been multiplied into the colours,
        // since WriteScanlines copies all four bytes without scaling.
        const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
        TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
    }
    if (compression == kTiffJpeg) {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
        TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
        // Lets the codec take RGB rows and do the YCbCr conversion itself. It also makes
        // TIFFScanlineSize count full RGB rows, so it must be set before the strip and line sizes
        // are computed.
        TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
    } else {
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
    }
    // The predictor stores each sample as the difference from the same channel of the pixel to its
    // left, so reds of 100, 102, 104 become 100, 2, 2 and compress better.
    if (compression == kTiffLzw || compression == kTiffAdobeDeflate || compression == kTiffDeflate)
        TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
}

void SetStripSize(TIFF* tif, std::uint32_t compression) {
    // The encoders start afresh in every strip, so larger strips are faster and smaller, while
    // readers that load a strip at a time still need little memory: about 2 MiB for LZW, whose
    // fresh starts cost most, 512 KiB for the others (deflate strips are encoded across the pool,
    // and a photograph then still gives every processor a few of them).
    const tmsize_t target = compression == kTiffLzw ? 2097152 : 524288;
    const tmsize_t rowBytes = std::max<tmsize_t>(1, TIFFScanlineSize(tif));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                 TIFFDefaultStripSize(
                     tif, static_cast<std::uint32_t>(std::max<tmsize_t>(1, target / rowBytes))));
}

// Row y of a 24- or 32-bit block in the file's order: red, green, blue (and alpha).
void FileOrderRow(const std::uint8_t* src, std::uint32_t y, std::uint8_t* line) {
    const int n = DibBitCount(src) / 8;
    const std::int32_t w = DibWidth(src), h = DibHeight(src);
    const std::uint8_t* s =
        DibBits(src) + static_cast<std::size_t>(DibStride(w, n * 8)) * (h - 1 - std::int32_t(y));
    for (std::int32_t x = 0; x < w; ++x) {
        line[n * x] = s[n * x + 2];
        line[n * x + 1] = s[n * x + 1];
        line[n * x + 2] = s[n * x];
        if (n == 4) line[n * x + 3] = s[n * x + 3];
    }
}

// The block's rows, top row first, as scanlines of the file's sample order.
bool WriteScanlines(TIFF* tif, const std::uint8_t* src, ProgressSink* progress,
                    const codec::TiffErrors& errors, Failure* failure) {
    const int bits = DibBitCount(src);
    const std::int32_t w = DibWidth(src), h = DibHeight(src);
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    const std::uint8_t* srcBits = DibBits(src);
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    if (lineSize <= 0) return Fail(failure, errors.Reason("bad scanline size"));
    std::vector<std::uint8_t> line(static_cast<std::size_t>(lineSize));
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = srcBits + stride * (h - 1 - y);
        if (bits <= 8)
            std::memcpy(line.data(), s, std::min(line.size(), stride));
        else
            FileOrderRow(src, static_cast<std::uint32_t>(y), line.data());
        if (TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(y), 0) != 1)
            return Fail(failure, errors.Reason(("cannot write row " + std::to_string(y)).c_str()));
        if ((y & 255) == 0) ReportProgress(progress, 100 * y / h);
    }
    return true;
}

// Colour rows with a table-building codec: the strips are encoded across the cores by libtiff's
// own encoder and written as they come out, the same bytes as scanline by scanline.
bool WriteStripsInParallel(TIFF* tif, const std::uint8_t* src, std::uint32_t compression,
                           ProgressSink* progress, const codec::TiffErrors& errors,
                           Failure* failure) {
    codec::TiffStripFormat format;
    format.width = static_cast<std::uint32_t>(DibWidth(src));
    format.height = static_cast<std::uint32_t>(DibHeight(src));
    format.alpha = DibBitCount(src) == 32;
    format.compression = static_cast<std::uint16_t>(compression);
    if (TIFFGetField(tif, TIFFTAG_ROWSPERSTRIP, &format.rowsPerStrip) != 1 ||
        format.rowsPerStrip == 0)
        return Fail(failure, errors.Reason("bad strip size"));
    format.rowsPerStrip = std::min(format.rowsPerStrip, format.height);
    const std::uint32_t count = (format.height + format.rowsPerStrip - 1) / format.rowsPerStrip;
    std::string writeFailure;
    const bool ok = codec::EncodeTiffStrips(
        format, [src](std::uint32_t y, std::uint8_t* line) { FileOrderRow(src, y, line); },
        [&](std::uint32_t i, const std::uint8_t* bytes, std::size_t size) {
            if (TIFFWriteRawStrip(tif, i, const_cast<std::uint8_t*>(bytes),
                                  static_cast<tmsize_t>(size)) < 0) {
                writeFailure = errors.Reason(("cannot write strip " + std::to_string(i)).c_str());
                return false;
            }
            ReportProgress(progress, static_cast<int>(100ull * (i + 1) / count));
            return true;
        });
    if (!writeFailure.empty()) return Fail(failure, writeFailure);
    if (!ok) return Fail(failure, "TIFF: not enough memory to encode the strips");
    return true;
}

}  // namespace

bool WriteTiffToFd(int fd, const std::uint8_t* dib, std::uint32_t compression,
                   ProgressSink* progress, Failure* failure) {
    codec::UniqueFd file(fd);
    if (!dib) return Fail(failure, "TIFF: no image");
    if (!KnownCompression(compression))
        return Fail(failure,
                    "TIFF: compression " + std::to_string(compression) + " is not a choice");
    const bool bilevel = IsBilevel(compression);
    DibPtr converted;
    bool whiteFirst = false;
    if (!PrepareSource(dib, compression, converted, whiteFirst, failure)) return false;
    const std::uint8_t* src = converted ? converted.get() : dib;
    const int bits = DibBitCount(src);

    codec::SilenceTiffMessages();
    const codec::TiffErrors errors;
    codec::TiffPtr tif(TIFFFdOpenExt(file.Get(), "export", "w", errors.Options()));
    if (!tif) return Fail(failure, errors.Reason("cannot start the file"));
    file.Release();  // closed with the TIFF handle from here on
    SetImageFields(tif.get(), DibWidth(src), DibHeight(src), compression);
    std::vector<std::uint16_t> map;
    if (bilevel) {
        TIFFSetField(tif.get(), TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif.get(), TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif.get(), TIFFTAG_PHOTOMETRIC,
                     whiteFirst ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        if (compression == kTiffCcittG3) TIFFSetField(tif.get(), TIFFTAG_GROUP3OPTIONS, 0u);
    } else if (bits <= 8) {
        SetPaletteFields(tif.get(), src, bits, map);
    } else {
        SetColourFields(tif.get(), bits, compression);
    }
    SetStripSize(tif.get(), compression);
    const bool parallel = !bilevel && bits > 8 &&
                          (compression == kTiffLzw || compression == kTiffAdobeDeflate ||
                           compression == kTiffDeflate);
    if (parallel ? !WriteStripsInParallel(tif.get(), src, compression, progress, errors, failure)
                 : !WriteScanlines(tif.get(), src, progress, errors, failure))
        return false;
    if (TIFFWriteDirectory(tif.get()) != 1)
        return Fail(failure, errors.Reason("cannot write the directory"));
    return true;
}

}  // namespace mirabel

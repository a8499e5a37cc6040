// TIFF writer through libtiff with the seven compression choices of the export options.
#include <tiffio.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/transform/transform.h"

namespace mirabel {

namespace {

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

}  // namespace

bool WriteTiffToFd(int fd, const std::uint8_t* dib, std::uint32_t compression,
                   ProgressSink* progress) {
    if (!dib) {
        ::close(fd);
        return false;
    }
    switch (compression) {
        case kTiffNone:
        case kTiffCcittG3:
        case kTiffCcittG4:
        case kTiffLzw:
        case kTiffJpeg:
        case kTiffAdobeDeflate:
        case kTiffDeflate:
            break;
        default:
            ::close(fd);
            return false;
    }
    const bool bilevel = compression == kTiffCcittG3 || compression == kTiffCcittG4;
    DibPtr converted;
    bool whiteFirst = false;
    int bits = DibBitCount(dib);
    if (bilevel) {
        // The CCITT codecs are bilevel: anything else is reduced to black and white first.
        if (!IsBlackWhite(dib, whiteFirst)) {
            static const std::uint8_t kBlackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
            converted = ConvertDIBFormat(dib, 1, kBlackWhite);
            if (!converted) return ::close(fd), false;
        }
    } else if (compression == kTiffJpeg || DibHeader(dib).biHeight < 0 ||
               (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        converted = codec::To24Bit(dib);
        if (!converted) return ::close(fd), false;
    }
    const std::uint8_t* src = converted ? converted.get() : dib;
    bits = DibBitCount(src);
    const std::int32_t w = DibWidth(src), h = DibHeight(src);

    codec::SilenceTiffMessages();
    TIFF* tif = TIFFFdOpen(fd, "export", "w");
    if (!tif) {
        ::close(fd);
        return false;
    }
    const bool palettised = bits <= 8 && !bilevel;
    TIFFSetField(tif, TIFFTAG_IMAGEWIDTH, static_cast<std::uint32_t>(w));
    TIFFSetField(tif, TIFFTAG_IMAGELENGTH, static_cast<std::uint32_t>(h));
    TIFFSetField(tif, TIFFTAG_ORIENTATION, ORIENTATION_TOPLEFT);
    TIFFSetField(tif, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
    TIFFSetField(tif, TIFFTAG_COMPRESSION, static_cast<std::uint16_t>(compression));
    TIFFSetField(tif, TIFFTAG_RESOLUTIONUNIT, RESUNIT_INCH);
    TIFFSetField(tif, TIFFTAG_XRESOLUTION, 72.0f);
    TIFFSetField(tif, TIFFTAG_YRESOLUTION, 72.0f);
    std::vector<std::uint16_t> map;
    if (bilevel) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 1);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC,
                     whiteFirst ? PHOTOMETRIC_MINISWHITE : PHOTOMETRIC_MINISBLACK);
        if (compression == kTiffCcittG3) TIFFSetField(tif, TIFFTAG_GROUP3OPTIONS, 0u);
    } else if (palettised) {
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, bits);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, 1);
        TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_PALETTE);
        const int n = 1 << bits;
        map.assign(3 * static_cast<std::size_t>(n), 0);
        const std::uint8_t* table = DibColorTable(src);
        const std::uint32_t entries = DibTableEntries(DibHeader(src));
        for (int i = 0; i < n && static_cast<std::uint32_t>(i) < entries; ++i) {
            map[i] = static_cast<std::uint16_t>(table[4 * i + 2] * 257);
            map[n + i] = static_cast<std::uint16_t>(table[4 * i + 1] * 257);
            map[2 * n + i] = static_cast<std::uint16_t>(table[4 * i] * 257);
        }
        TIFFSetField(tif, TIFFTAG_COLORMAP, map.data(), map.data() + n, map.data() + 2 * n);
    } else {
        const int spp = bits == 32 ? 4 : 3;
        TIFFSetField(tif, TIFFTAG_BITSPERSAMPLE, 8);
        TIFFSetField(tif, TIFFTAG_SAMPLESPERPIXEL, spp);
        if (spp == 4) {
            const std::uint16_t extra = EXTRASAMPLE_UNASSALPHA;
            TIFFSetField(tif, TIFFTAG_EXTRASAMPLES, 1, &extra);
        }
        if (compression == kTiffJpeg) {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_YCBCR);
            TIFFSetField(tif, TIFFTAG_JPEGQUALITY, 90);
            TIFFSetField(tif, TIFFTAG_JPEGCOLORMODE, JPEGCOLORMODE_RGB);
        } else {
            TIFFSetField(tif, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
        }
        if (compression == kTiffLzw || compression == kTiffAdobeDeflate ||
            compression == kTiffDeflate)
            TIFFSetField(tif, TIFFTAG_PREDICTOR, PREDICTOR_HORIZONTAL);
    }
    // Strips of about 512 KiB: the encoders reset their tables per strip, so larger strips are
    // faster, while readers that load a strip at a time still need little memory.
    const tmsize_t rowBytes = std::max<tmsize_t>(1, TIFFScanlineSize(tif));
    TIFFSetField(tif, TIFFTAG_ROWSPERSTRIP,
                 TIFFDefaultStripSize(
                     tif, static_cast<std::uint32_t>(std::max<tmsize_t>(1, 524288 / rowBytes))));

    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    const std::uint8_t* srcBits = DibBits(src);
    const tmsize_t lineSize = TIFFScanlineSize(tif);
    bool ok = lineSize > 0;
    std::vector<std::uint8_t> line(ok ? static_cast<std::size_t>(lineSize) : 0);
    for (std::int32_t y = 0; ok && y < h; ++y) {
        const std::uint8_t* s = srcBits + stride * (h - 1 - y);
        if (bits <= 8) {
            std::memcpy(line.data(), s, std::min(line.size(), stride));
        } else {
            const int n = bits / 8;
            for (std::int32_t x = 0; x < w; ++x) {
                line[n * x] = s[n * x + 2];
                line[n * x + 1] = s[n * x + 1];
                line[n * x + 2] = s[n * x];
                if (n == 4) line[n * x + 3] = s[n * x + 3];
            }
        }
        ok = TIFFWriteScanline(tif, line.data(), static_cast<std::uint32_t>(y), 0) == 1;
        if ((y & 255) == 0) ReportProgress(progress, 100 * y / h);
    }
    if (ok) ok = TIFFWriteDirectory(tif) == 1;
    TIFFClose(tif);
    return ok;
}

}  // namespace mirabel

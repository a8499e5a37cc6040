// PNG through libpng's memory interface. Files with an alpha channel or a transparency chunk read
// as 32 bits, palettised files as 8-bit with their palette, grey files as 8-bit grey, others as
// 24 bits; 16-bit samples are reduced to 8.
#include <png.h>

#include <vector>

#include "platform/codec/codec.h"

namespace mirabel {

DibPtr LoadPngMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0) return nullptr;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(&image, data, size)) return nullptr;
    const std::uint32_t w = image.width, h = image.height;
    if (w == 0 || h == 0 || w > 0x7FFFFFFF || h > 0x7FFFFFFF ||
        std::uint64_t{w} * h > static_cast<std::uint64_t>(kMaxImagePixels)) {
        png_image_free(&image);
        return nullptr;
    }
    // Untagged 16-bit files are taken as sRGB-encoded, like 8-bit ones.
    image.flags |= PNG_IMAGE_FLAG_16BIT_sRGB;
    const std::uint32_t fileFormat = image.format;
    int bits;
    if (fileFormat & PNG_FORMAT_FLAG_ALPHA) {
        image.format = PNG_FORMAT_BGRA;
        bits = 32;
    } else if (fileFormat & PNG_FORMAT_FLAG_COLORMAP) {
        image.format = PNG_FORMAT_BGR_COLORMAP;
        bits = 8;
    } else if (!(fileFormat & PNG_FORMAT_FLAG_COLOR)) {
        image.format = PNG_FORMAT_GRAY;
        bits = 8;
    } else {
        image.format = PNG_FORMAT_BGR;
        bits = 24;
    }
    const auto iw = static_cast<std::int32_t>(w), ih = static_cast<std::int32_t>(h);
    DibPtr out = bits == 8 ? codec::CreatePalettised(iw, ih, 8) : CreateDib(iw, ih, bits, 0);
    if (!out) {
        png_image_free(&image);
        return nullptr;
    }
    ReportProgress(progress, 10);
    const std::int64_t stride = DibStride(iw, bits);
    std::uint8_t* bits0 = DibBits(out.get());
    // A negative stride makes libpng put the top row last in the buffer: bottom-up rows.
    std::uint8_t colormap[256 * 3] = {};
    if (!png_image_finish_read(&image, nullptr, bits0, static_cast<png_int_32>(-stride),
                               bits == 8 && (image.format & PNG_FORMAT_FLAG_COLORMAP) ? colormap
                                                                                       : nullptr)) {
        png_image_free(&image);
        return nullptr;
    }
    std::uint8_t* table = DibColorTable(out.get());
    if (image.format == PNG_FORMAT_GRAY) {
        codec::FillGreyTable(table, 256);
    } else if (bits == 8) {
        for (std::uint32_t i = 0; i < image.colormap_entries && i < 256; ++i) {
            table[4 * i] = colormap[3 * i];
            table[4 * i + 1] = colormap[3 * i + 1];
            table[4 * i + 2] = colormap[3 * i + 2];
        }
    }
    ReportProgress(progress, 100);
    return out;
}

bool EncodePng(const std::uint8_t* dib, std::vector<std::uint8_t>& out, ProgressSink* progress) {
    if (!dib) return false;
    const BitmapInfoHeader hd = DibHeader(dib);
    const std::int32_t w = hd.biWidth, h = DibHeight(dib);
    if (w <= 0 || h <= 0) return false;
    const int bits = hd.biBitCount;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(w);
    image.height = static_cast<png_uint_32>(h);

    DibPtr converted;
    std::vector<std::uint8_t> indices;
    std::uint8_t colormap[256 * 3] = {};
    const std::uint8_t* rows;
    std::int64_t stride;
    bool bottomUp = hd.biHeight > 0;
    if (bits <= 8) {
        // Indices as one byte each; libpng packs them to the depth the palette needs.
        const std::uint32_t entries = DibTableEntries(hd);
        if (entries == 0 || entries > 256) return false;
        const std::uint8_t* table = DibColorTable(dib);
        for (std::uint32_t i = 0; i < entries; ++i) {
            colormap[3 * i] = table[4 * i];
            colormap[3 * i + 1] = table[4 * i + 1];
            colormap[3 * i + 2] = table[4 * i + 2];
        }
        image.format = PNG_FORMAT_BGR_COLORMAP;
        image.colormap_entries = entries;
        const std::int64_t srcStride = DibStride(w, bits);
        indices.resize(static_cast<std::size_t>(w) * h);
        const std::uint8_t* src = DibBits(dib);
        for (std::int32_t y = 0; y < h; ++y) {
            const std::uint8_t* s = src + static_cast<std::size_t>(y) * srcStride;
            std::uint8_t* d = &indices[static_cast<std::size_t>(y) * w];
            for (std::int32_t x = 0; x < w; ++x) {
                unsigned index = bits == 8   ? s[x]
                                 : bits == 4 ? ((x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4))
                                             : ((s[x >> 3] >> (7 - (x & 7))) & 1);
                d[x] = static_cast<std::uint8_t>(index < entries ? index : 0);
            }
        }
        rows = indices.data();
        stride = w;
    } else {
        if (bits != 24 && bits != 32) {
            converted = codec::To24Bit(dib);
            if (!converted) return false;
            bottomUp = true;
        }
        const std::uint8_t* src = converted ? converted.get() : dib;
        image.format = bits == 32 ? PNG_FORMAT_BGRA : PNG_FORMAT_BGR;
        rows = DibBits(src);
        stride = DibStride(w, bits == 32 ? 32 : 24);
    }
    // With a negative stride libpng takes the buffer's last row as the top row.
    const std::uint8_t* first = rows;
    const png_int_32 rowStride = static_cast<png_int_32>(bottomUp ? -stride : stride);
    ReportProgress(progress, 10);
    // One pass into a buffer of the largest size the encoder can produce.
    png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
    const std::size_t base = out.size();
    out.resize(base + size);
    if (!png_image_write_to_memory(&image, out.data() + base, &size, 0, first, rowStride,
                                   colormap)) {
        out.resize(base);
        png_image_free(&image);
        return false;
    }
    out.resize(base + size);
    ReportProgress(progress, 100);
    return true;
}

}  // namespace mirabel

// PNG reading through libpng's memory interface (and the fast path for plain colour files).
// Files with an alpha channel or a transparency chunk read as 32 bits, palettised files as 8-bit
// with their palette, grey files as 8-bit grey, others as 24 bits; 16-bit samples are reduced to
// 8. Writing is our own parallel encoder.
#include <png.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/png_encode.h"
#include "platform/codec/png_fast.h"

namespace mirabel {

namespace {

// Owns the state of libpng's simplified reading interface.
struct PngImage {
    png_image image{};
    PngImage() { image.version = PNG_IMAGE_VERSION; }
    ~PngImage() { png_image_free(&image); }
    PngImage(const PngImage&) = delete;
    PngImage& operator=(const PngImage&) = delete;
};

// The first chunk that runs past the end of the data ("chunk tEXt of 2147483647 bytes past the
// end of the file"), or empty; the walk ends at IEND, or at the first IDAT with `headerOnly`.
// libpng reads every chunk before the image data whole and fails on such a file anyway, but only
// after allocating what the length asks for; later chunks it reads only as far as it needs.
std::string ChunkPastTheEnd(const std::uint8_t* data, std::size_t size, bool headerOnly) {
    std::size_t pos = 8;
    while (size >= 12 && pos <= size - 12) {
        const std::uint32_t length = (std::uint32_t{data[pos]} << 24) |
                                     (std::uint32_t{data[pos + 1]} << 16) |
                                     (std::uint32_t{data[pos + 2]} << 8) | data[pos + 3];
        std::string type(4, ' ');
        for (int i = 0; i < 4; ++i) {
            const std::uint8_t c = data[pos + 4 + i];
            type[i] = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ? static_cast<char>(c) : '?';
        }
        if (headerOnly && type == "IDAT") break;
        if (std::uint64_t{length} + 12 > size - pos)
            return "PNG: chunk " + type + " of " + std::to_string(length) +
                   " bytes past the end of the file";
        if (type == "IEND") break;
        pos += std::size_t{length} + 12;
    }
    return {};
}

struct PngLayout {
    png_uint_32 width, height;
    int bitDepth, colorType;
    bool bgr;
    const png_color* palette;
    int paletteSize;
    const std::uint8_t* bits;  // bottom-up rows
    std::size_t stride;
};

// Why libpng refused a file: a chunk that runs past the end of the data is named with its length
// (libpng reports it only as a read error), anything else in libpng's words.
std::string ReadFailure(const std::uint8_t* data, std::size_t size, const char* message) {
    std::string reason = ChunkPastTheEnd(data, size, false);
    return reason.empty() ? std::string("PNG: ") + message : reason;
}

// The palette of a 1-, 4- or 8-bit block into `palette` and the layout. It covers every index
// the rows use, so that the file is valid even when the table is shorter than the pixels need
// (missing entries are black).
void SetPalette(const std::uint8_t* src, std::int32_t w, std::int32_t h, int bits,
                PngLayout& layout, png_color* palette) {
    const std::uint32_t entries =
        std::min<std::uint32_t>(DibTableEntries(DibHeader(src)), 1u << bits);
    unsigned maxIndex = 0;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* row = layout.bits + static_cast<std::size_t>(y) * layout.stride;
        for (std::int32_t x = 0; x < w; ++x) {
            const unsigned index = bits == 8 ? row[x]
                                   : bits == 4
                                       ? ((x & 1) ? (row[x >> 1] & 0x0F) : (row[x >> 1] >> 4))
                                       : ((row[x >> 3] >> (7 - (x & 7))) & 1);
            if (index > maxIndex) maxIndex = index;
        }
    }
    const std::uint8_t* table = DibColorTable(src);
    for (std::uint32_t i = 0; i < entries; ++i)
        palette[i] = {table[4 * i + 2], table[4 * i + 1], table[4 * i]};
    layout.bitDepth = bits;
    layout.colorType = PNG_COLOR_TYPE_PALETTE;
    layout.palette = palette;
    layout.paletteSize = static_cast<int>(std::max(entries, maxIndex + 1));
}

}  // namespace

DibPtr LoadPngMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress,
                     Failure* failure) {
    if (!data || size < 8 || png_sig_cmp(data, 0, 8) != 0)
        return codec::Refuse(failure, "PNG: no PNG signature");
    if (std::string reason = ChunkPastTheEnd(data, size, true); !reason.empty())
        return codec::Refuse(failure, std::move(reason));
    if (DibPtr fast = codec::LoadPngFast(data, size)) {
        ReportProgress(progress, 100);
        return fast;
    }
    PngImage owner;
    png_image& image = owner.image;
    if (!png_image_begin_read_from_memory(&image, data, size))
        return codec::Refuse(failure, ReadFailure(data, size, image.message));
    const std::uint32_t w = image.width, h = image.height;
    if (!codec::CheckImageSize("PNG: ", w, h, failure)) return nullptr;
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
    if (!out) return codec::RefuseAllocation("PNG: ", iw, ih, failure);
    ReportProgress(progress, 10);
    const std::int64_t stride = DibStride(iw, bits);
    std::uint8_t* bits0 = DibBits(out.get());
    // A negative stride makes libpng put the top row last in the buffer: bottom-up rows.
    std::uint8_t colormap[256 * 3] = {};
    if (!png_image_finish_read(
            &image, nullptr, bits0, static_cast<png_int_32>(-stride),
            bits == 8 && (image.format & PNG_FORMAT_FLAG_COLORMAP) ? colormap : nullptr))
        return codec::Refuse(failure, ReadFailure(data, size, image.message));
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

bool EncodePng(const std::uint8_t* dib, std::vector<std::uint8_t>& out, ProgressSink* progress,
               Failure* failure) {
    if (!dib) return Fail(failure, "PNG: no image");
    const BitmapInfoHeader hd = DibHeader(dib);
    const std::int32_t w = hd.biWidth, h = DibHeight(dib);
    if (w <= 0 || h <= 0) return Fail(failure, "PNG: empty image");
    int bits = hd.biBitCount;
    DibPtr converted;
    if (hd.biHeight < 0 || hd.biCompression != kBiRgb ||
        (bits != 1 && bits != 4 && bits != 8 && bits != 24 && bits != 32)) {
        converted = codec::To24Bit(dib);
        if (!converted) return Fail(failure, "PNG: cannot convert the image to 24 bits");
        bits = 24;
    }
    const std::uint8_t* src = converted ? converted.get() : dib;
    PngLayout layout{static_cast<png_uint_32>(w),
                     static_cast<png_uint_32>(h),
                     8,
                     0,
                     false,
                     nullptr,
                     0,
                     DibBits(src),
                     static_cast<std::size_t>(DibStride(w, bits))};
    png_color palette[256] = {};
    if (bits <= 8) {
        SetPalette(src, w, h, bits, layout, palette);
    } else {
        layout.colorType = bits == 32 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB;
        layout.bgr = true;
    }
    codec::PngRows rows;
    rows.width = layout.width;
    rows.height = layout.height;
    rows.bitDepth = layout.bitDepth;
    rows.colorType = layout.colorType;
    rows.bits = layout.bits;
    rows.stride = layout.stride;
    rows.palette = layout.palette ? &layout.palette[0].red : nullptr;
    rows.paletteSize = layout.paletteSize;
    if (!codec::EncodePngRows(rows, out, progress))
        return Fail(failure, "PNG: not enough memory to encode the image");
    return true;
}

}  // namespace mirabel

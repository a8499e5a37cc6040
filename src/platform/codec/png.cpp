// PNG through libpng, from memory. Files with an alpha channel or a transparency chunk read as
// 32 bits, palettised files as 8-bit with their palette, grey files as 8-bit grey, others as
// 24 bits; 16-bit samples are reduced to 8, and colours are given in sRGB. libpng's limits on
// image sizes, chunk allocations and cached chunks are set from the file's size and the load
// limits before it reads a chunk. Writing is our own parallel encoder (png_encode.h).
#include <png.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "platform/codec/codec.h"
#include "platform/codec/png_encode.h"
#include "platform/codec/png_fast.h"

namespace mirabel {

namespace {

// libpng's last error text, kept in plain storage: its error handler jumps out of libpng, so
// nothing with a destructor may be made there.
struct PngError {
    char message[200] = {};
    char firstWarning[200] = {};  // says which limit an "Invalid IHDR data" broke
};

[[noreturn]] void OnPngError(png_structp png, png_const_charp message) {
    if (auto* error = static_cast<PngError*>(png_get_error_ptr(png)); error && message) {
        std::strncpy(error->message, message, sizeof error->message - 1);
        error->message[sizeof error->message - 1] = '\0';
    }
    png_longjmp(png, 1);
}
void OnPngWarning(png_structp png, png_const_charp message) {
    auto* error = static_cast<PngError*>(png_get_error_ptr(png));
    if (error && message && !error->firstWarning[0]) {
        std::strncpy(error->firstWarning, message, sizeof error->firstWarning - 1);
        error->firstWarning[sizeof error->firstWarning - 1] = '\0';
    }
}

// Owns a read struct and its info struct.
class PngReader {
public:
    explicit PngReader(PngError* error)
        : png_(png_create_read_struct(PNG_LIBPNG_VER_STRING, error, OnPngError, OnPngWarning)),
          info_(png_ ? png_create_info_struct(png_) : nullptr) {}
    ~PngReader() {
        if (png_) png_destroy_read_struct(&png_, info_ ? &info_ : nullptr, nullptr);
    }
    PngReader(const PngReader&) = delete;
    PngReader& operator=(const PngReader&) = delete;
    bool Ok() const { return png_ && info_; }
    png_structp Png() const { return png_; }
    png_infop Info() const { return info_; }

private:
    png_structp png_;
    png_infop info_;
};

// The file in memory as libpng reads it.
struct PngSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
};

void ReadData(png_structp png, png_bytep out, png_size_t n) {
    auto* src = static_cast<PngSource*>(png_get_io_ptr(png));
    if (src->size - src->pos < n) png_error(png, "read beyond end of data");
    std::memcpy(out, src->data + src->pos, n);
    src->pos += n;
}

// No chunk of a file is larger than the file; compressed text and profiles inflate at most
// 1032 times. Nothing a picture needs comes near the cap.
constexpr std::size_t kMaxChunkBytes = std::size_t{64} << 20;
constexpr png_uint_32 kMaxCachedChunks = 1000;

void SetLimits(png_structp png, std::size_t fileSize) {
    const auto side = static_cast<png_uint_32>(std::min<std::int64_t>(kMaxImagePixels, 0x7FFFFFFF));
    png_set_user_limits(png, side, side);
    const std::size_t chunk = fileSize < kMaxChunkBytes / 1032 ? fileSize * 1032 : kMaxChunkBytes;
    png_set_chunk_malloc_max(png, std::max<std::size_t>(chunk, 4096));
    // A chunk takes at least 12 bytes of the file.
    png_set_chunk_cache_max(
        png, static_cast<png_uint_32>(std::min<std::size_t>(kMaxCachedChunks, fileSize / 12 + 1)));
}

// What the rows become: the block's depth, and libpng's transformations to get there.
struct PngShape {
    png_uint_32 width = 0, height = 0;
    int bits = 0;  // 8 (palette or grey), 24 or 32
    bool grey = false;
    png_color palette[256] = {};
    int paletteSize = 0;
};

// libpng's calls, kept free of objects with destructors so that its error jump is safe.
bool ReadHeader(png_structp png, png_infop info, PngShape& shape) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_info(png, info);
    int depth = 0, colour = 0;
    png_get_IHDR(png, info, &shape.width, &shape.height, &depth, &colour, nullptr, nullptr,
                 nullptr);
    const bool trns = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    // Untagged files are taken as sRGB; tagged ones are converted to it. Alpha stays straight.
    png_set_alpha_mode(png, PNG_ALPHA_PNG, PNG_DEFAULT_sRGB);
    if (depth == 16) png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_PALETTE && !trns) {
        png_set_packing(png);  // one index a byte
        shape.bits = 8;
    } else if ((colour == PNG_COLOR_TYPE_GRAY) && !trns) {
        png_set_expand_gray_1_2_4_to_8(png);
        shape.bits = 8;
        shape.grey = true;
    } else {
        png_set_expand(png);  // palettes and low depths to 8-bit channels, tRNS to alpha
        if (!(colour & PNG_COLOR_MASK_COLOR)) png_set_gray_to_rgb(png);
        png_set_bgr(png);
        shape.bits = (colour & PNG_COLOR_MASK_ALPHA) || trns ? 32 : 24;
    }
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    if (shape.bits == 8 && !shape.grey) {
        png_colorp palette = nullptr;
        int entries = 0;
        if (png_get_PLTE(png, info, &palette, &entries) && palette) {
            shape.paletteSize = std::min(entries, 256);
            std::memcpy(shape.palette, palette, sizeof(png_color) * shape.paletteSize);
        }
    }
    return true;
}

bool ReadImage(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png))) return false;
    png_read_image(png, rows);
    return true;
}

// The first chunk that runs past the end of the data ("chunk tEXt of 2147483647 bytes past the
// end of the file"), or empty; the walk ends at IEND, or at the first IDAT with `headerOnly`.
// libpng reads every chunk before the image data whole and fails on such a file anyway, but only
// after allocating what the length asks for; later chunks it reads only as far as it needs.
std::string ChunkPastTheEnd(const std::uint8_t* data, std::size_t size, bool headerOnly) {
    std::size_t pos = 8;
    // A chunk whose length and type are there but not its checksum is past the end too.
    while (size >= 8 && pos <= size - 8) {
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

// The bytes of all IDAT chunks that lie within the data.
std::uint64_t ImageDataBytes(const std::uint8_t* data, std::size_t size) {
    std::uint64_t total = 0;
    std::size_t pos = 8;
    while (size >= 12 && pos <= size - 12) {
        const std::uint32_t length = (std::uint32_t{data[pos]} << 24) |
                                     (std::uint32_t{data[pos + 1]} << 16) |
                                     (std::uint32_t{data[pos + 2]} << 8) | data[pos + 3];
        if (std::uint64_t{length} + 12 > size - pos) break;
        if (std::memcmp(data + pos + 4, "IDAT", 4) == 0) total += length;
        if (std::memcmp(data + pos + 4, "IEND", 4) == 0) break;
        pos += std::size_t{length} + 12;
    }
    return total;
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
std::string ReadFailure(const std::uint8_t* data, std::size_t size, const PngError& error) {
    std::string reason = ChunkPastTheEnd(data, size, false);
    if (!reason.empty()) return reason;
    reason = std::string("PNG: ") + error.message;
    if (std::strcmp(error.message, "Invalid IHDR data") == 0 && error.firstWarning[0])
        reason += std::string(" (") + error.firstWarning + ")";
    return reason;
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
    PngError error;
    PngReader reader(&error);
    if (!reader.Ok()) return codec::Refuse(failure, "PNG: cannot create the decoder");
    PngSource source{data, size, 0};
    png_set_read_fn(reader.Png(), &source, ReadData);
    SetLimits(reader.Png(), size);
    auto shape = std::make_unique<PngShape>();
    if (!ReadHeader(reader.Png(), reader.Info(), *shape))
        return codec::Refuse(failure, ReadFailure(data, size, error));
    const std::uint32_t w = shape->width, h = shape->height;
    if (!codec::CheckImageSize("PNG: ", w, h, failure)) return nullptr;
    const int bits = shape->bits;
    const auto iw = static_cast<std::int32_t>(w), ih = static_cast<std::int32_t>(h);
    const auto stride = static_cast<std::size_t>(DibStride(iw, bits));
    const std::size_t rowBytes = png_get_rowbytes(reader.Png(), reader.Info());
    if (rowBytes > stride) return codec::Refuse(failure, "PNG: unexpected row size");
    // Deflate expands at most 1032 times: image data that cannot hold the rows is damaged, and
    // nothing is allocated for the size the header only claims.
    const std::uint64_t idat = ImageDataBytes(data, size);
    if (std::uint64_t{rowBytes} * h > idat * 1032 + 4096)
        return codec::Refuse(failure, "PNG: " + std::to_string(idat) +
                                          " bytes of image data cannot hold " + std::to_string(w) +
                                          " x " + std::to_string(h) + " pixels");
    DibPtr out = bits == 8 ? codec::CreatePalettised(iw, ih, 8) : CreateDib(iw, ih, bits, 0);
    if (!out) return codec::RefuseAllocation("PNG: ", iw, ih, failure);
    ReportProgress(progress, 10);
    // The top row goes last: bottom-up rows.
    std::vector<png_bytep> rows(h);
    std::uint8_t* bits0 = DibBits(out.get());
    for (std::uint32_t y = 0; y < h; ++y) rows[y] = bits0 + (h - 1 - y) * stride;
    if (!ReadImage(reader.Png(), rows.data()))
        return codec::Refuse(failure, ReadFailure(data, size, error));
    std::uint8_t* table = DibColorTable(out.get());
    if (shape->grey) {
        codec::FillGreyTable(table, 256);
    } else if (bits == 8) {
        for (int i = 0; i < shape->paletteSize; ++i) {
            table[4 * i] = shape->palette[i].blue;
            table[4 * i + 1] = shape->palette[i].green;
            table[4 * i + 2] = shape->palette[i].red;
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

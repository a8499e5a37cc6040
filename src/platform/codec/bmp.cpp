// BMP reader (core, info, V4 and V5 headers; 1 to 32 bits; RLE4, RLE8, bit fields; both row
// orders) and writer (40-byte header at the block's depth).
#include <algorithm>
#include <bit>
#include <cstring>
#include <limits>
#include <vector>

#include "dib/rgb_rows.h"
#include "platform/bytes/byte_reader.h"
#include "platform/bytes/byte_writer.h"
#include "platform/codec/codec.h"
#include "platform/services/uninitialised_bytes.h"
#include "platform/threads/parallel_rows.h"

namespace mirabel {

namespace {

using bytes::ByteReader;
using codec::Refuse;

constexpr std::uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One channel of a bit-field pixel scaled to 0..255. Fields of up to 8 bits widen by repeating
// their bits below them (5 bits: 31 gives 255, 16 gives 132), as other decoders do; wider
// fields are scaled with rounding.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int width = 0;
    std::uint64_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        max = (std::uint64_t{m} >> shift);
        width = std::bit_width(max);
    }
    std::uint8_t Get(std::uint32_t v) const {
        if (max == 0) return 0;
        const std::uint64_t f = (std::uint64_t{v & mask} >> shift);
        if (width > 8) return static_cast<std::uint8_t>((f * 255 + max / 2) / max);
        std::uint64_t out = 0;
        for (int at = 8 - width; at > -width; at -= width) out |= at >= 0 ? f << at : f >> -at;
        return static_cast<std::uint8_t>(out);
    }
};

// The fields of the file and info headers that decide how the pixels are read.
struct BmpHeader {
    std::uint32_t offBits = 0;
    std::int64_t width = 0, height = 0;
    std::uint32_t bitCount = 0, compression = 0, clrUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    bool haveMasks = false;
    bool core = false;
    bool topDown = false;

    bool BitFields() const { return compression == kBitFields || compression == kAlphaBitFields; }
    bool Rle() const { return compression == kRle4 || compression == kRle8; }
};

// The 12-byte OS/2 core header after its size field.
bool ParseCoreHeader(ByteReader& r, BmpHeader& hd, Failure* failure) {
    hd.core = true;
    hd.width = r.U16LE();
    hd.height = r.I16LE();
    const std::uint16_t planes = r.U16LE();
    if (r.Ok() && planes != 1) return Fail(failure, "BMP: planes " + std::to_string(planes));
    hd.bitCount = r.U16LE();
    return true;
}

// The 40- to 124-byte info headers after their size field.
bool ParseInfoHeader(ByteReader& r, std::uint32_t infoSize, BmpHeader& hd, Failure* failure) {
    hd.width = r.I32LE();
    hd.height = r.I32LE();
    const std::uint16_t planes = r.U16LE();
    if (r.Ok() && planes != 1) return Fail(failure, "BMP: planes " + std::to_string(planes));
    hd.bitCount = r.U16LE();
    hd.compression = r.U32LE();
    r.Skip(12);
    hd.clrUsed = r.U32LE();
    r.Skip(4);
    if (infoSize >= 52) {  // masks inside the header (V2 and later)
        for (int i = 0; i < (infoSize >= 56 ? 4 : 3); ++i) hd.masks[i] = r.U32LE();
        hd.haveMasks = hd.BitFields();
    }
    return true;
}

// The sizes of the info headers writers use: core, info, the two V2/V3 variants, V4, V5.
bool KnownInfoSize(std::uint32_t size) {
    return size == 12 || size == 40 || size == 52 || size == 56 || size == 108 || size == 124;
}

// File header, info header and the masks that follow a 40-byte header; leaves r behind them.
// A packed bitmap (a .dib or the clipboard's bitmap) starts directly with the info header; its
// pixels follow the masks and the colour table.
bool ParseHeaders(ByteReader& r, BmpHeader& hd, Failure* failure) {
    const std::uint32_t first = r.U32LE();
    r.Seek(0);
    if (r.Ok() && KnownInfoSize(first)) {
        hd.offBits = 0;
    } else {
        if (r.U8() != 'B' || r.U8() != 'M') return Fail(failure, "BMP: no \"BM\" signature");
        r.Skip(8);
        hd.offBits = r.U32LE();
    }
    const std::size_t infoStart = r.Pos();
    const std::uint32_t infoSize = r.U32LE();
    if (!r.Ok()) return Fail(failure, "BMP: file header cut short");
    if (infoSize == 12) {
        if (!ParseCoreHeader(r, hd, failure)) return false;
    } else if (infoSize >= 40 && infoSize <= 124) {
        if (!ParseInfoHeader(r, infoSize, hd, failure)) return false;
    } else {
        return Fail(failure, "BMP: header size " + std::to_string(infoSize) + " is not supported");
    }
    if (!r.Ok() || !r.Seek(infoStart + infoSize))
        return Fail(failure, "BMP: info header cut short");
    if (hd.BitFields() && !hd.haveMasks) {  // masks follow a 40-byte header
        const int n = hd.compression == kAlphaBitFields ? 4 : 3;
        for (int i = 0; i < n; ++i) hd.masks[i] = r.U32LE();
        if (!r.Ok()) return Fail(failure, "BMP: bit field masks cut short");
        hd.haveMasks = true;
    }
    return true;
}

// Depth, compression and size; turns a top-down height positive.
bool ValidateHeader(BmpHeader& hd, Failure* failure) {
    const std::string what = "BMP: compression " + std::to_string(hd.compression) + " with " +
                             std::to_string(hd.bitCount) + " bits per pixel is not supported";
    if (hd.BitFields()) {
        if (hd.bitCount != 16 && hd.bitCount != 32) return Fail(failure, what);
    } else if (hd.compression == kRle8) {
        if (hd.bitCount != 8) return Fail(failure, what);
    } else if (hd.compression == kRle4) {
        if (hd.bitCount != 4) return Fail(failure, what);
    } else if (hd.compression != 0) {
        return Fail(failure,
                    "BMP: compression " + std::to_string(hd.compression) + " is not supported");
    }
    const std::uint32_t b = hd.bitCount;
    if (b != 1 && b != 4 && b != 8 && b != 16 && b != 24 && b != 32)
        return Fail(failure, "BMP: bit count " + std::to_string(b) + " is not supported");
    hd.topDown = hd.height < 0;
    if (hd.topDown) {
        if (hd.Rle()) return Fail(failure, "BMP: top-down rows with run-length compression");
        hd.height = -hd.height;
    }
    return codec::CheckImageSize("BMP: ", hd.width, hd.height, failure);
}

// The colour table of a palettised file into `table` (blue, green, red, 0).
bool ReadColorTable(ByteReader& r, const BmpHeader& hd, std::uint8_t* table, Failure* failure) {
    const std::uint32_t full = 1u << hd.bitCount;
    std::uint32_t entries = hd.clrUsed == 0 || hd.clrUsed > full ? full : hd.clrUsed;
    const std::size_t entrySize = hd.core ? 3 : 4;
    // Some writers promise more entries than they store: take what lies before the bits.
    std::size_t available = r.Remaining() / entrySize;
    if (hd.offBits > r.Pos() && hd.offBits <= r.Size())
        available = std::min<std::size_t>(available, (hd.offBits - r.Pos()) / entrySize);
    entries = static_cast<std::uint32_t>(std::min<std::size_t>(entries, available));
    for (std::uint32_t i = 0; i < entries; ++i) {
        table[4 * i] = r.U8();
        table[4 * i + 1] = r.U8();
        table[4 * i + 2] = r.U8();
        if (!hd.core) r.U8();
    }
    return r.Ok() || Fail(failure, "BMP: colour table cut short");
}

// Decodes RLE4/RLE8 into a zeroed bottom-up block. Data that ends early or runs past the image
// leaves the rest of the image at index 0, which is what other readers show for such files.
void DecodeRle(ByteReader& r, std::uint8_t* bits, std::int32_t w, std::int32_t h, int depth,
               std::size_t stride) {
    std::int32_t x = 0, y = 0;  // y counts stored rows from the bottom
    // Pixels past the end of a row are dropped; x stops at the width so it cannot overflow.
    auto put = [&](std::uint8_t index) {
        if (x >= w) return;
        std::uint8_t* row = bits + static_cast<std::size_t>(y) * stride;
        if (depth == 8)
            row[x] = index;
        else
            row[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? (index & 0x0F) : (index << 4));
        ++x;
    };
    while (r.Remaining() >= 2 && y < h) {
        const std::uint8_t count = r.U8();
        const std::uint8_t value = r.U8();
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(depth == 8 ? value : ((i & 1) ? (value & 0x0F) : (value >> 4)));
            continue;
        }
        if (value == 0) {  // end of line
            x = 0;
            ++y;
        } else if (value == 1) {  // end of bitmap
            return;
        } else if (value == 2) {  // delta
            if (r.Remaining() < 2) return;
            x = std::min(w, x + r.U8());
            y = std::min(h, y + r.U8());
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            const std::size_t bytes = depth == 8 ? value : (value + 1u) / 2;
            if (r.Remaining() < bytes) return;
            const std::uint8_t* p = r.Here();
            for (int i = 0; i < value; ++i)
                put(depth == 8 ? p[i] : ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)));
            r.Skip(bytes + (bytes & 1 && r.Remaining() > bytes ? 1 : 0));
        }
    }
}

// What a decoder needs besides the header: the rows in the file and their stride there.
struct PixelSource {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t start;
    std::size_t stride;
    std::size_t rowBytes;  // the bytes of a row without its padding
};

// The rows must be there; the padding of the last one may be missing (some writers leave it
// out), since nothing of the image lies in it.
bool CheckRows(const PixelSource& src, std::int32_t h, Failure* failure) {
    const std::size_t need = src.stride * static_cast<std::size_t>(h - 1) + src.rowBytes;
    if (src.start <= src.size && need <= src.size - src.start) return true;
    return Fail(failure, "BMP: pixel data cut short (" + std::to_string(src.size - src.start) +
                             " of " + std::to_string(need) + " bytes)");
}

// Copies stored rows into the block, flipping top-down files; a last row without its padding
// is copied as far as it goes and the rest of it cleared.
void CopyRows(const PixelSource& src, std::uint8_t* bits, std::int32_t h, bool topDown,
              ProgressSink* progress) {
    // Bands of rows across the pool: large photographs are mostly this copy and the first
    // touches of the block's pages.
    ParallelRows(
        h, static_cast<std::int64_t>(src.stride / 4), [&](std::int32_t first, std::int32_t last) {
            for (std::int32_t y = first; y < last; ++y) {
                const std::int32_t dst = topDown ? h - 1 - y : y;
                const std::size_t at = src.start + static_cast<std::size_t>(y) * src.stride;
                const std::size_t n = std::min(src.stride, src.size - at);
                std::uint8_t* row = bits + static_cast<std::size_t>(dst) * src.stride;
                std::memcpy(row, src.data + at, n);
                std::memset(row + n, 0, src.stride - n);
                if (first == 0 && (y & 15) == 0) ReportProgress(progress, 100 * y / last);
            }
        });
}

DibPtr DecodePalettised(const BmpHeader& hd, const std::uint8_t* table, const PixelSource& src,
                        ProgressSink* progress, Failure* failure) {
    const auto w = static_cast<std::int32_t>(hd.width), h = static_cast<std::int32_t>(hd.height);
    DibPtr out = codec::CreatePalettised(w, h, static_cast<int>(hd.bitCount));
    if (!out) return codec::RefuseAllocation("BMP: ", w, h, failure);
    std::memcpy(DibColorTable(out.get()), table, 4u << hd.bitCount);
    std::uint8_t* bits = DibBits(out.get());
    if (hd.Rle()) {
        ByteReader rle(src.data + src.start, src.size - src.start);
        DecodeRle(rle, bits, w, h, static_cast<int>(hd.bitCount), src.stride);
        return out;
    }
    if (!CheckRows(src, h, failure)) return nullptr;
    CopyRows(src, bits, h, hd.topDown, progress);
    return out;
}

// 24 bits, 16 bits as 5-5-5 and 32 bits without masks: the rows as they are.
DibPtr DecodeDirect(const BmpHeader& hd, const PixelSource& src, ProgressSink* progress,
                    Failure* failure) {
    const auto w = static_cast<std::int32_t>(hd.width), h = static_cast<std::int32_t>(hd.height);
    DibPtr out = CreateUnclearedDib(w, h, static_cast<int>(hd.bitCount), 0);
    if (!out) return codec::RefuseAllocation("BMP: ", w, h, failure);
    std::uint8_t* bits = DibBits(out.get());
    CopyRows(src, bits, h, hd.topDown, progress);
    if (hd.bitCount == 32) {
        // Without an alpha mask the fourth byte is undefined; all zero means opaque.
        bool anyAlpha = false;
        const std::size_t n = static_cast<std::size_t>(w) * h;
        for (std::size_t i = 0; i < n && !anyAlpha; ++i) anyAlpha = bits[4 * i + 3] != 0;
        if (!anyAlpha)
            for (std::size_t i = 0; i < n; ++i) bits[4 * i + 3] = 255;
    }
    ReportProgress(progress, 100);
    return out;
}

// Bit fields other than 5-5-5: decoded to 24 bits, or to 32 when there is an alpha mask.
DibPtr DecodeBitFields(const BmpHeader& hd, const PixelSource& src, ProgressSink* progress,
                       Failure* failure) {
    const auto w = static_cast<std::int32_t>(hd.width), h = static_cast<std::int32_t>(hd.height);
    const Channel red(hd.masks[0]), green(hd.masks[1]), blue(hd.masks[2]), alpha(hd.masks[3]);
    const bool hasAlpha = hd.masks[3] != 0;
    DibPtr out = CreateDib(w, h, hasAlpha ? 32 : 24, 0);
    if (!out) return codec::RefuseAllocation("BMP: ", w, h, failure);
    const int outBpp = hasAlpha ? 4 : 3;
    const auto outStride = static_cast<std::size_t>(DibStride(w, outBpp * 8));
    std::uint8_t* bits = DibBits(out.get());
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = src.data + src.start + y * src.stride;
        std::uint8_t* d = bits + (hd.topDown ? h - 1 - y : y) * outStride;
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint32_t v;
            if (hd.bitCount == 16)
                v = s[2 * x] | (s[2 * x + 1] << 8);
            else
                v = s[4 * x] | (s[4 * x + 1] << 8) | (s[4 * x + 2] << 16) |
                    (std::uint32_t{s[4 * x + 3]} << 24);
            d[0] = blue.Get(v);
            d[1] = green.Get(v);
            d[2] = red.Get(v);
            if (hasAlpha) d[3] = alpha.Get(v);
            d += outBpp;
        }
        if ((y & 255) == 0) ReportProgress(progress, 100 * y / h);
    }
    return out;
}

bool IsPlain555(const BmpHeader& hd) {
    return hd.masks[0] == 0x7C00 && hd.masks[1] == 0x03E0 && hd.masks[2] == 0x001F &&
           hd.masks[3] == 0;
}

}  // namespace

DibPtr LoadBmpMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress,
                     Failure* failure) {
    ByteReader r(data, size);
    BmpHeader hd;
    if (!ParseHeaders(r, hd, failure) || !ValidateHeader(hd, failure)) return nullptr;
    std::uint8_t table[256 * 4] = {};
    if (hd.bitCount <= 8 && !ReadColorTable(r, hd, table, failure)) return nullptr;
    // Pixel data start: the file header's offset when it is plausible, else right here.
    std::size_t dataStart = r.Pos();
    if (hd.offBits >= r.Pos() && hd.offBits < size) dataStart = hd.offBits;
    const std::int64_t srcStride =
        DibStride(static_cast<std::int32_t>(hd.width), static_cast<int>(hd.bitCount));
    if (srcStride < 0) return Refuse(failure, "BMP: width " + std::to_string(hd.width));
    const std::size_t rowBytes =
        (static_cast<std::size_t>(hd.width) * hd.bitCount + 7) / 8;  // width is within the limits
    const PixelSource src{data, size, dataStart, static_cast<std::size_t>(srcStride), rowBytes};
    if (hd.bitCount <= 8) return DecodePalettised(hd, table, src, progress, failure);
    if (!CheckRows(src, static_cast<std::int32_t>(hd.height), failure)) return nullptr;
    const bool direct = hd.bitCount == 24 || (hd.bitCount == 16 && !hd.haveMasks) ||
                        (hd.bitCount == 16 && IsPlain555(hd)) ||
                        (hd.bitCount == 32 && !hd.haveMasks);
    return direct ? DecodeDirect(hd, src, progress, failure)
                  : DecodeBitFields(hd, src, progress, failure);
}

namespace {

// The BMP of a block at its own depth, or, with trueColour, a 32-bit block as 24 bits (alpha
// dropped, as the conversion to 24 bits does), converted a row at a time.
bool WriteBmpRows(const std::uint8_t* dib, bool trueColour, const ByteSink& sink,
                  ProgressSink* progress, Failure* failure) {
    if (!dib) return Fail(failure, "BMP: no image");
    const BitmapInfoHeader h = DibHeader(dib);
    const int sourceBits = h.biBitCount;
    if (trueColour && sourceBits != 32) return Fail(failure, "BMP: no 32-bit image");
    const int bits = trueColour ? 24 : sourceBits;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32)
        return Fail(failure, "BMP: bit count " + std::to_string(bits) + " cannot be written");
    if (h.biCompression != kBiRgb)
        return Fail(failure,
                    "BMP: compression " + std::to_string(h.biCompression) + " cannot be written");
    const std::int32_t w = h.biWidth, height = DibHeight(dib);
    if (w <= 0 || height <= 0) return Fail(failure, "BMP: empty image");
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    const std::uint32_t entries = bits <= 8 ? DibTableEntries(h) : 0;
    const std::size_t rows = stride * static_cast<std::size_t>(height);
    const std::size_t offBits = 14 + 40 + 4 * std::size_t{entries};
    const std::size_t fileSize = offBits + rows;
    if (fileSize > std::numeric_limits<std::uint32_t>::max())
        return Fail(failure, "BMP: image too large for the format");

    bytes::ByteWriter wr;
    wr.Reserve(offBits);
    wr.U8('B');
    wr.U8('M');
    wr.U32LE(static_cast<std::uint32_t>(fileSize));
    wr.U32LE(0);
    wr.U32LE(static_cast<std::uint32_t>(offBits));
    wr.U32LE(40);
    wr.U32LE(static_cast<std::uint32_t>(w));
    wr.U32LE(static_cast<std::uint32_t>(height));  // bottom-up
    wr.U16LE(1);
    wr.U16LE(static_cast<std::uint16_t>(bits));
    wr.U32LE(kBiRgb);
    wr.U32LE(static_cast<std::uint32_t>(rows));
    wr.U32LE(2835);  // 72 dpi
    wr.U32LE(2835);
    wr.U32LE(bits <= 8 ? entries : 0);
    wr.U32LE(0);
    if (entries) wr.Bytes(DibColorTable(dib), 4 * std::size_t{entries});
    const auto cannotWrite = [failure] { return Fail(failure, "BMP: cannot write the file"); };
    if (!sink(wr.Buffer().data(), wr.Pos())) return cannotWrite();
    // The rows go out in file order, bottom row first, in bands of about 4 MiB: stored bottom-up
    // at the file's depth they go straight from the block; otherwise each band is turned into
    // file rows across the pool first (flipped, or 32-bit pixels without their alpha byte).
    const std::uint8_t* src = DibBits(dib);
    const auto sourceStride = static_cast<std::size_t>(DibStride(w, sourceBits));
    const bool topDown = h.biHeight < 0;
    const bool asStored = !trueColour && !topDown;
    const auto bandRows = static_cast<std::int32_t>(std::clamp<std::size_t>(
        (std::size_t{4} << 20) / stride, 1, static_cast<std::size_t>(height)));
    UninitialisedBytes band(asStored ? 0 : stride * static_cast<std::size_t>(bandRows));
    for (std::int32_t i0 = 0; i0 < height; i0 += bandRows) {
        const std::int32_t count = std::min(bandRows, height - i0);
        const std::uint8_t* out = src + static_cast<std::size_t>(i0) * sourceStride;
        if (!asStored) {
            ParallelRows(count, w, [&](std::int32_t first, std::int32_t last) {
                for (std::int32_t k = first; k < last; ++k) {
                    const std::int32_t y = topDown ? height - 1 - (i0 + k) : i0 + k;
                    const std::uint8_t* row = src + static_cast<std::size_t>(y) * sourceStride;
                    std::uint8_t* d = band.data() + static_cast<std::size_t>(k) * stride;
                    if (!trueColour) {
                        std::memcpy(d, row, stride);
                        continue;
                    }
                    NarrowRgbaRow(row, d, w);
                    std::memset(d + 3 * std::size_t(w), 0, stride - 3 * std::size_t(w));
                }
            });
            out = band.data();
        }
        if (!sink(out, stride * static_cast<std::size_t>(count))) return cannotWrite();
        ReportProgress(progress, static_cast<int>(100LL * (i0 + count) / height));
    }
    ReportProgress(progress, 100);
    return true;
}

}  // namespace

bool WriteBmp(const std::uint8_t* dib, const ByteSink& sink, ProgressSink* progress,
              Failure* failure) {
    return WriteBmpRows(dib, false, sink, progress, failure);
}

bool WriteTrueColourBmp(const std::uint8_t* dib32, const ByteSink& sink, ProgressSink* progress,
                        Failure* failure) {
    return WriteBmpRows(dib32, true, sink, progress, failure);
}

bool EncodeBmp(const std::uint8_t* dib, std::vector<std::uint8_t>& out, ProgressSink* progress,
               Failure* failure) {
    std::vector<std::uint8_t> bytes;
    const ByteSink append = [&bytes](const std::uint8_t* p, std::size_t n) {
        bytes.insert(bytes.end(), p, p + n);
        return true;
    };
    if (!WriteBmp(dib, append, progress, failure)) return false;
    codec::AppendOutput(bytes, out);
    return true;
}

}  // namespace mirabel

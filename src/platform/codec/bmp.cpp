// BMP reader (core, info, V4 and V5 headers; 1 to 32 bits; RLE4, RLE8, bit fields; both row
// orders) and writer (40-byte header at the block's depth).
#include <algorithm>
#include <bit>
#include <limits>

#include "platform/codec/byte_io.h"
#include "platform/codec/codec.h"

namespace mirabel {

namespace {

using codec::ByteReader;

constexpr std::uint32_t kRle8 = 1, kRle4 = 2, kBitFields = 3, kAlphaBitFields = 6;

// One channel of a bit-field pixel scaled to 0..255.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    std::uint64_t max = 0;

    explicit Channel(std::uint32_t m) : mask(m) {
        if (m == 0) return;
        shift = std::countr_zero(m);
        max = (std::uint64_t{m} >> shift);
    }
    std::uint8_t Get(std::uint32_t v) const {
        if (max == 0) return 0;
        const std::uint64_t f = (std::uint64_t{v & mask} >> shift);
        return static_cast<std::uint8_t>((f * 255 + max / 2) / max);
    }
};

// Decodes RLE4/RLE8 into a zeroed bottom-up block; returns false on a structurally broken stream.
// Data that ends early or runs past the image leaves the rest of the image at index 0, which is
// what other readers show for such files.
bool DecodeRle(ByteReader& r, std::uint8_t* bits, std::int32_t w, std::int32_t h, int depth,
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
            return true;
        } else if (value == 2) {  // delta
            if (r.Remaining() < 2) return true;
            x = std::min(w, x + r.U8());
            y = std::min(h, y + r.U8());
        } else {  // absolute run of `value` pixels, padded to a 16-bit boundary
            const std::size_t bytes = depth == 8 ? value : (value + 1u) / 2;
            if (r.Remaining() < bytes) return true;
            const std::uint8_t* p = r.Here();
            for (int i = 0; i < value; ++i)
                put(depth == 8 ? p[i] : ((i & 1) ? (p[i / 2] & 0x0F) : (p[i / 2] >> 4)));
            r.Skip(bytes + (bytes & 1 && r.Remaining() > bytes ? 1 : 0));
        }
    }
    return true;
}

}  // namespace

DibPtr LoadBmpMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress) {
    ByteReader r(data, size);
    if (r.U8() != 'B' || r.U8() != 'M') return nullptr;
    r.Skip(8);
    const std::uint32_t offBits = r.U32LE();
    const std::size_t infoStart = r.Pos();
    const std::uint32_t infoSize = r.U32LE();
    if (!r.Ok()) return nullptr;

    std::int64_t width = 0, height = 0;
    std::uint32_t bitCount = 0, compression = 0, clrUsed = 0;
    std::uint32_t masks[4] = {0, 0, 0, 0};
    bool haveMasks = false;
    bool core = false;
    if (infoSize == 12) {  // OS/2 core header
        core = true;
        width = r.U16LE();
        height = static_cast<std::int16_t>(r.U16LE());
        if (r.U16LE() != 1) return nullptr;
        bitCount = r.U16LE();
    } else if (infoSize >= 40 && infoSize <= 124) {
        width = r.I32LE();
        height = r.I32LE();
        if (r.U16LE() != 1) return nullptr;
        bitCount = r.U16LE();
        compression = r.U32LE();
        r.Skip(12);
        clrUsed = r.U32LE();
        r.Skip(4);
        if (infoSize >= 52) {  // masks inside the header (V2 and later)
            for (int i = 0; i < (infoSize >= 56 ? 4 : 3); ++i) masks[i] = r.U32LE();
            haveMasks = compression == kBitFields || compression == kAlphaBitFields;
        }
    } else {
        return nullptr;
    }
    if (!r.Ok()) return nullptr;
    if (!r.Seek(infoStart + infoSize)) return nullptr;
    if (compression == kBitFields || compression == kAlphaBitFields) {
        if (!haveMasks) {  // masks follow a 40-byte header
            const int n = compression == kAlphaBitFields ? 4 : 3;
            for (int i = 0; i < n; ++i) masks[i] = r.U32LE();
            if (!r.Ok()) return nullptr;
            haveMasks = true;
        }
        if (bitCount != 16 && bitCount != 32) return nullptr;
    } else if (compression == kRle8) {
        if (bitCount != 8) return nullptr;
    } else if (compression == kRle4) {
        if (bitCount != 4) return nullptr;
    } else if (compression != 0) {
        return nullptr;
    }
    if (bitCount != 1 && bitCount != 4 && bitCount != 8 && bitCount != 16 && bitCount != 24 &&
        bitCount != 32)
        return nullptr;
    const bool topDown = height < 0;
    if (topDown) {
        if (compression == kRle4 || compression == kRle8) return nullptr;
        height = -height;
    }
    if (width <= 0 || height <= 0 || width * height > kMaxImagePixels) return nullptr;
    const auto w = static_cast<std::int32_t>(width), h = static_cast<std::int32_t>(height);

    // Colour table.
    std::uint32_t tableEntries = 0;
    std::uint8_t table[256 * 4] = {};
    if (bitCount <= 8) {
        const std::uint32_t full = 1u << bitCount;
        tableEntries = clrUsed == 0 || clrUsed > full ? full : clrUsed;
        const std::size_t entrySize = core ? 3 : 4;
        // Some writers promise more entries than they store: take what lies before the bits.
        std::size_t available = r.Remaining() / entrySize;
        if (offBits > r.Pos() && offBits <= size)
            available = std::min<std::size_t>(available, (offBits - r.Pos()) / entrySize);
        tableEntries = static_cast<std::uint32_t>(std::min<std::size_t>(tableEntries, available));
        for (std::uint32_t i = 0; i < tableEntries; ++i) {
            table[4 * i] = r.U8();
            table[4 * i + 1] = r.U8();
            table[4 * i + 2] = r.U8();
            if (!core) r.U8();
        }
        if (!r.Ok()) return nullptr;
    }
    // Pixel data start: the file header's offset when it is plausible, else right here.
    std::size_t dataStart = r.Pos();
    if (offBits >= r.Pos() && offBits < size) dataStart = offBits;
    r.Seek(dataStart);

    const std::int64_t srcStride = DibStride(w, static_cast<int>(bitCount));
    if (srcStride < 0) return nullptr;

    if (bitCount <= 8) {
        DibPtr out = codec::CreatePalettised(w, h, static_cast<int>(bitCount));
        if (!out) return nullptr;
        std::memcpy(DibColorTable(out.get()), table, 4u << bitCount);
        std::uint8_t* bits = DibBits(out.get());
        const auto stride = static_cast<std::size_t>(srcStride);
        if (compression == kRle4 || compression == kRle8) {
            ByteReader rle(data + dataStart, size - dataStart);
            if (!DecodeRle(rle, bits, w, h, static_cast<int>(bitCount), stride)) return nullptr;
        } else {
            if (!r.Has(stride * static_cast<std::size_t>(h))) return nullptr;
            for (std::int32_t y = 0; y < h; ++y) {
                const std::int32_t dst = topDown ? h - 1 - y : y;
                std::memcpy(bits + dst * stride, data + dataStart + y * stride, stride);
                if ((y & 255) == 0) ReportProgress(progress, 100 * y / h);
            }
        }
        return out;
    }

    const auto stride = static_cast<std::size_t>(srcStride);
    if (!r.Has(stride * static_cast<std::size_t>(h))) return nullptr;
    const std::uint8_t* src = data + dataStart;

    if (bitCount == 24 || (bitCount == 16 && !haveMasks) ||
        (bitCount == 16 && masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F &&
         masks[3] == 0) ||
        (bitCount == 32 && !haveMasks)) {
        DibPtr out = CreateDib(w, h, static_cast<int>(bitCount), 0);
        if (!out) return nullptr;
        std::uint8_t* bits = DibBits(out.get());
        for (std::int32_t y = 0; y < h; ++y) {
            const std::int32_t dst = topDown ? h - 1 - y : y;
            std::memcpy(bits + dst * stride, src + y * stride, stride);
            if ((y & 255) == 0) ReportProgress(progress, 100 * y / h);
        }
        if (bitCount == 32) {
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
    const Channel red(masks[0]), green(masks[1]), blue(masks[2]), alpha(masks[3]);
    const bool hasAlpha = masks[3] != 0;
    DibPtr out = CreateDib(w, h, hasAlpha ? 32 : 24, 0);
    if (!out) return nullptr;
    const int outBpp = hasAlpha ? 4 : 3;
    const auto outStride = static_cast<std::size_t>(DibStride(w, outBpp * 8));
    std::uint8_t* bits = DibBits(out.get());
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = src + y * stride;
        std::uint8_t* d = bits + (topDown ? h - 1 - y : y) * outStride;
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint32_t v;
            if (bitCount == 16)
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

bool EncodeBmp(const std::uint8_t* dib, std::vector<std::uint8_t>& out, ProgressSink* progress) {
    if (!dib) return false;
    const BitmapInfoHeader h = DibHeader(dib);
    const int bits = h.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (h.biCompression != kBiRgb) return false;
    const std::int32_t w = h.biWidth, height = DibHeight(dib);
    if (w <= 0 || height <= 0) return false;
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    const std::uint32_t entries = bits <= 8 ? DibTableEntries(h) : 0;
    const std::size_t rows = stride * static_cast<std::size_t>(height);
    const std::size_t offBits = 14 + 40 + 4 * std::size_t{entries};
    const std::size_t fileSize = offBits + rows;
    if (fileSize > std::numeric_limits<std::uint32_t>::max()) return false;

    codec::ByteWriter wr;
    wr.Buffer().reserve(fileSize);
    wr.U8('B');
    wr.U8('M');
    wr.U32LE(static_cast<std::uint32_t>(fileSize));
    wr.U32LE(0);
    wr.U32LE(static_cast<std::uint32_t>(offBits));
    wr.U32LE(40);
    wr.U32LE(static_cast<std::uint32_t>(w));
    wr.U32LE(static_cast<std::uint32_t>(height));  // bottom-up
    wr.U16LE(1);
    wr.U16LE(static_cast<std::uint32_t>(bits));
    wr.U32LE(kBiRgb);
    wr.U32LE(static_cast<std::uint32_t>(rows));
    wr.U32LE(2835);  // 72 dpi
    wr.U32LE(2835);
    wr.U32LE(bits <= 8 ? entries : 0);
    wr.U32LE(0);
    if (entries) wr.Bytes(DibColorTable(dib), 4 * std::size_t{entries});
    const std::uint8_t* src = DibBits(dib);
    if (h.biHeight < 0) {
        for (std::int32_t y = height - 1; y >= 0; --y) wr.Bytes(src + y * stride, stride);
    } else {
        wr.Bytes(src, rows);
    }
    ReportProgress(progress, 100);
    if (out.empty())
        out.swap(wr.Buffer());
    else
        out.insert(out.end(), wr.Buffer().begin(), wr.Buffer().end());
    return true;
}

}  // namespace mirabel

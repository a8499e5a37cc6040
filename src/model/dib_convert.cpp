#include "model/dib_convert.h"

#include <bit>
#include <cstdlib>
#include <cstring>

#include "platform/transform/pixel_rgb.h"

namespace mirabel {

namespace {

int MaskWidth(std::uint32_t mask) {
    // Number of consecutive one bits starting at the lowest set bit.
    if (mask == 0) return 0;
    return std::countr_one(mask >> std::countr_zero(mask));
}

// (value AND mask) >> right << (8 - width), kept to 8 bits; out-of-range shifts give 0 instead of
// undefined behaviour.
std::uint8_t Field(std::uint32_t value, std::uint32_t mask, int right, int width) {
    std::uint32_t v = value & mask;
    v = right >= 32 ? 0 : v >> right;
    const int left = 8 - width;
    if (left >= 0)
        v = left >= 32 ? 0 : v << left;
    else
        v = -left >= 32 ? 0 : v >> -left;
    return static_cast<std::uint8_t>(v);
}

}  // namespace

DibPtr ConvertToRgba32(const std::uint8_t* dib, const std::uint8_t* mask) {
    if (!dib) return nullptr;
    const BitmapInfoHeader h = DibHeader(dib);
    const std::int32_t w = h.biWidth, height = DibHeight(dib);
    DibPtr out = CreateDib(w, height, 32, 0);
    if (!out) return nullptr;
    const Dib32View dst = View32(out.get());
    const auto stride = static_cast<std::size_t>(DibStride(w, h.biBitCount));
    const std::uint8_t* bits = DibBits(dib);
    const bool topDown = h.biHeight < 0;
    const std::uint8_t* table = DibColorTable(dib);
    const std::uint32_t entries = DibTableEntries(h);

    const bool bitFields16 = h.biBitCount == 16 && h.biCompression == kBiBitFields;
    std::uint32_t rMask = 0, gMask = 0, bMask = 0;
    int rW = 0, gW = 0, bW = 0;
    if (bitFields16) {
        // The masks sit at byte 40: after a 40-byte header, or inside a longer one.
        std::memcpy(&rMask, dib + 40, 4);
        std::memcpy(&gMask, dib + 44, 4);
        std::memcpy(&bMask, dib + 48, 4);
        rW = MaskWidth(rMask);
        gW = MaskWidth(gMask);
        bW = MaskWidth(bMask);
    }

    const std::uint8_t* maskBits = mask ? DibBits(mask) : nullptr;
    const std::size_t maskStride = static_cast<std::size_t>((w + 31) / 32) * 4;

    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t stored = topDown ? y : height - 1 - y;
        const std::uint8_t* row = bits + static_cast<std::size_t>(stored) * stride;
        const std::uint8_t* maskRow =
            maskBits ? maskBits + static_cast<std::size_t>(height - 1 - y) * maskStride : nullptr;
        std::uint32_t* out32 = dst.Row(y);
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint8_t r, g, b;
            if (bitFields16) {
                const std::uint32_t px = row[2 * x] | (std::uint32_t{row[2 * x + 1]} << 8);
                b = Field(px, bMask, 0, bW);
                g = Field(px, gMask, bW, gW);
                r = Field(px, rMask, bW + gW, rW);
            } else {
                GetPixelRGB(row, x, h.biBitCount, table, entries, r, g, b);
            }
            const bool transparent = maskRow && ((maskRow[x >> 3] >> (7 - (x & 7))) & 1u);
            const std::uint32_t a = transparent ? 0u : 255u;
            out32[x] = (a << 24) | (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
        }
    }
    return out;
}

bool IsPlainDib(const std::uint8_t* dib, int bitCount) {
    if (!dib) return false;
    const BitmapInfoHeader h = DibHeader(dib);
    return h.biSize == 40 && h.biBitCount == bitCount && h.biCompression == kBiRgb &&
           h.biWidth > 0 && h.biHeight > 0 && DibBitsOffset(h) == 40;
}

bool WidenRgb24ToRgba32InPlace(DibPtr& dib) {
    if (!IsPlainDib(dib.get(), 24)) return false;
    const std::int32_t w = DibWidth(dib.get()), h = DibHeight(dib.get());
    const auto srcStride = static_cast<std::size_t>(DibStride(w, 24));
    const std::size_t dstStride = std::size_t{4} * static_cast<std::size_t>(w);
    auto* block = static_cast<std::uint8_t*>(std::realloc(dib.get(), 40 + dstStride * h));
    if (!block) return false;
    (void)dib.release();
    dib.reset(block);
    AdviseHugePages(block, 40 + dstStride * h);
    // Back to front: every 32-bit pixel lies at or after its 24-bit source, so no source is
    // overwritten before it is read.
    std::uint8_t* bits = block + 40;
    for (std::int32_t y = h - 1; y >= 0; --y) {
        const std::uint8_t* s = bits + static_cast<std::size_t>(y) * srcStride;
        std::uint8_t* d = bits + static_cast<std::size_t>(y) * dstStride;
        for (std::int32_t x = w - 1; x >= 0; --x) {
            const std::uint32_t v = 0xFF000000u | (std::uint32_t{s[3 * x + 2]} << 16) |
                                    (std::uint32_t{s[3 * x + 1]} << 8) | s[3 * x];
            std::memcpy(d + 4 * static_cast<std::size_t>(x), &v, 4);
        }
    }
    WritePlainDibHeader(block, w, h, 32);
    return true;
}

bool NarrowRgba32ToRgb24InPlace(DibPtr& dib) {
    if (!IsPlainDib(dib.get(), 32)) return false;
    const std::int32_t w = DibWidth(dib.get()), h = DibHeight(dib.get());
    const std::size_t srcStride = std::size_t{4} * static_cast<std::size_t>(w);
    const auto dstStride = static_cast<std::size_t>(DibStride(w, 24));
    const std::size_t row = std::size_t{3} * static_cast<std::size_t>(w);
    // Front to back: every 24-bit pixel lies at or before its 32-bit source.
    std::uint8_t* bits = dib.get() + 40;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = bits + static_cast<std::size_t>(y) * srcStride;
        std::uint8_t* d = bits + static_cast<std::size_t>(y) * dstStride;
        for (std::int32_t x = 0; x < w; ++x) {
            d[3 * x] = s[4 * x];
            d[3 * x + 1] = s[4 * x + 1];
            d[3 * x + 2] = s[4 * x + 2];
        }
        std::memset(d + row, 0, dstStride - row);
    }
    WritePlainDibHeader(dib.get(), w, h, 24);
    // Shrinking keeps the block where it is or hands the pages back; a refusal keeps it larger.
    if (auto* block = static_cast<std::uint8_t*>(std::realloc(dib.get(), 40 + dstStride * h))) {
        (void)dib.release();
        dib.reset(block);
    }
    return true;
}

}  // namespace mirabel

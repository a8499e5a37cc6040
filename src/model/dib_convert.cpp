#include "model/dib_convert.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <functional>

#include "dib/rgb_rows.h"
#include "platform/threads/parallel_rows.h"
#include "platform/transform/pixel_rgb.h"

namespace mirabel {

namespace {

int MaskWidth(std::uint32_t mask) {
    // Number of consecutive one bits starting at the lowest set bit.
    if (mask == 0) return 0;
    // For 0xF800 the shift by 11 leaves 0x1F, so the width is 5. A zero mask has to be caught
    // earlier, since it would ask for a shift by 32.
    return std::countr_one(mask >> std::countr_zero(mask));
}

// (value AND mask) >> right << (8 - width), kept to 8 bits; out-of-range shifts give 0 instead of
// undefined behaviour.
std::uint8_t Field(std::uint32_t value, std::uint32_t mask, int right, int width) {
    std::uint32_t v = value & mask;
    v = right >= 32 ? 0 : v >> right;
    // Narrow fields move to the top of the byte with zeros below: a full 6-bit green of 63 becomes
    // 252, not 255.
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
    // Mask rows are padded to whole 4-byte units, so 33 pixels take 8 bytes.
    const std::size_t maskStride = static_cast<std::size_t>((w + 31) / 32) * 4;

    for (std::int32_t y = 0; y < height; ++y) {
        // In a bottom-up block of 10 rows, the top row is stored row 9. The mask row below ignores
        // topDown.
        const std::int32_t stored = topDown ? y : height - 1 - y;
        const std::uint8_t* row = bits + static_cast<std::size_t>(stored) * stride;
        const std::uint8_t* maskRow =
            maskBits ? maskBits + static_cast<std::size_t>(height - 1 - y) * maskStride : nullptr;
        std::uint32_t* out32 = dst.Row(y);
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint8_t r, g, b;
            if (bitFields16) {
                const std::uint32_t px = row[2 * x] | (std::uint32_t{row[2 * x + 1]} << 8);
                // Shifts follow from the widths, not the mask positions: 0, 5 and 11 for widths 5,
                // 6 and 5.
                b = Field(px, bMask, 0, bW);
                g = Field(px, gMask, bW, gW);
                r = Field(px, rMask, bW + gW, rW);
            } else {
                GetPixelRGB(row, x, h.biBitCount, table, entries, r, g, b);
            }
            // Pixel 10 is bit 5 of byte 1.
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

namespace {

// Rows [first, last) from 24 to 32 bits where they lie, bottom row first and each row back to
// front: every 32-bit pixel lies at or after its 24-bit source.
void WidenRows(std::uint8_t* bits, std::size_t srcStride, std::size_t dstStride, std::int32_t w,
               std::int32_t first, std::int32_t last) {
    for (std::int32_t y = last - 1; y >= first; --y) {
        WidenRgbRow(bits + static_cast<std::size_t>(y) * srcStride,
                    bits + static_cast<std::size_t>(y) * dstStride, w);
    }
}

// Rows [first, last) from 32 to 24 bits where they lie, top row first and each row front to
// back: every 24-bit pixel lies at or before its 32-bit source.
void NarrowRows(std::uint8_t* bits, std::size_t srcStride, std::size_t dstStride, std::int32_t w,
                std::int32_t first, std::int32_t last) {
    const std::size_t row = std::size_t{3} * static_cast<std::size_t>(w);
    for (std::int32_t y = first; y < last; ++y) {
        std::uint8_t* d = bits + static_cast<std::size_t>(y) * dstStride;
        NarrowRgbaRow(bits + static_cast<std::size_t>(y) * srcStride, d, w);
        std::memset(d + row, 0, dstStride - row);
    }
}

// Rows of an in-place conversion go side by side in stages: within a stage, no row writes
// where a row of the same stage or one still to come is read. Widening works up from the
// bottom: rows [s, e) may go together once their destinations start past every source below e.
// Narrowing works down from the top: rows [s, e) may go together while their destinations end
// before the source of row s. Stages shrink or grow by the ratio of the strides, so a tall
// image takes a few dozen of them.
void ConvertInStages(std::int32_t h, std::int32_t w, std::size_t srcStride, std::size_t dstStride,
                     bool widen, const std::function<void(std::int32_t, std::int32_t)>& rows) {
    const auto cost = static_cast<std::int64_t>(w);
    if (widen) {
        std::int32_t e = h;
        while (e > 0) {
            auto s = static_cast<std::int32_t>(
                (static_cast<std::uint64_t>(e) * srcStride + dstStride - 1) / dstStride);
            if (s >= e) s = e - 1;
            ParallelRows(e - s, cost, [&](std::int32_t a, std::int32_t b) { rows(s + a, s + b); });
            e = s;
        }
        return;
    }
    std::int32_t s = 0;
    while (s < h) {
        auto e = static_cast<std::int32_t>(std::min<std::uint64_t>(
            static_cast<std::uint64_t>(s) * srcStride / dstStride, static_cast<std::uint64_t>(h)));
        if (e <= s) e = s + 1;
        ParallelRows(e - s, cost, [&](std::int32_t a, std::int32_t b) { rows(s + a, s + b); });
        s = e;
    }
}

}  // namespace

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
    std::uint8_t* bits = block + 40;
    ConvertInStages(h, w, srcStride, dstStride, true, [&](std::int32_t first, std::int32_t last) {
        WidenRows(bits, srcStride, dstStride, w, first, last);
    });
    WritePlainDibHeader(block, w, h, 32);
    return true;
}

bool NarrowRgba32ToRgb24InPlace(DibPtr& dib) {
    if (!IsPlainDib(dib.get(), 32)) return false;
    const std::int32_t w = DibWidth(dib.get()), h = DibHeight(dib.get());
    const std::size_t srcStride = std::size_t{4} * static_cast<std::size_t>(w);
    const auto dstStride = static_cast<std::size_t>(DibStride(w, 24));
    std::uint8_t* bits = dib.get() + 40;
    ConvertInStages(h, w, srcStride, dstStride, false, [&](std::int32_t first, std::int32_t last) {
        NarrowRows(bits, srcStride, dstStride, w, first, last);
    });
    WritePlainDibHeader(dib.get(), w, h, 24);
    // Shrinking keeps the block where it is or hands the pages back; a refusal keeps it larger.
    if (auto* block = static_cast<std::uint8_t*>(std::realloc(dib.get(), 40 + dstStride * h))) {
        (void)dib.release();
        dib.reset(block);
    }
    return true;
}

}  // namespace mirabel

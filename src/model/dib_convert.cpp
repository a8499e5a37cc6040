/*
 * Turns a block of another depth into a new 32-bit one, walking the picture from its top row down
 * whatever the stored order. Packed 16-bit pixels are taken apart by MaskWidth and Field, other
 * formats by GetPixelRGB, and the optional mask then decides alpha. The input is only read; a null
 * input or a failed allocation gives null.
 */
#include "model/dib_convert.h"

#include <bit>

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

}  // namespace mirabel

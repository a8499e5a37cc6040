/*
 * Turns a DIB of one depth into a new block of another. The entry points first refuse input they
 * cannot read, then pick a route: a plain copy when the source already has the wanted form, Expand
 * to widen a palettised source without loss, ConvertRows to write true colour or 5-5-5 row by row,
 * or the transform library when colours have to be reduced. The grey versions take the colour
 * route and then rewrite only the palette of its result. ConvertRows and Expand store their output
 * bottom-up, whatever the row order of the source.
 */
#include "effects/depth.h"

#include "platform/transform/pixel_rgb.h"
#include "platform/transform/transform.h"

namespace mirabel {

namespace {

// The null test has to come first, because the depth is read from the block itself.
bool SupportedInput(const std::uint8_t* dib) {
    if (!dib) return false;
    const int bits = DibBitCount(dib);
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

// Calls visit(dstRow, srcRow) for each row in storage order, reporting progress after each one.
template <typename Visit>
DibPtr ConvertRows(const std::uint8_t* dib, int outBits, ProgressSink* progress, int offset,
                   Visit visit) {
    const BitmapInfoHeader h = DibHeader(dib);
    const std::int32_t w = h.biWidth, height = DibHeight(dib);
    DibPtr out = CreateDib(w, height, outBits, 0);
    if (!out) return nullptr;
    // As size_t, the strides also widen the row offsets below, so row times stride is not computed
    // in 32-bit int.
    const auto srcStride = static_cast<std::size_t>(DibStride(w, h.biBitCount));
    const auto dstStride = static_cast<std::size_t>(DibStride(w, outBits));
    const std::uint8_t* src = DibBits(dib);
    std::uint8_t* dst = DibBits(out.get());
    for (std::int32_t r = 0; r < height; ++r) {
        // Rows are visited from the top; top-down sources are stored top first.
        const std::int32_t stored = h.biHeight < 0 ? r : height - 1 - r;
        // The output is bottom-up: with height 3, the top row (r = 0) is written to stored row 2.
        const std::int32_t outStored = height - 1 - r;
        visit(dst + outStored * dstStride, src + stored * srcStride, w);
        // 100LL keeps the product from overflowing int on very tall images. With height 4 and
        // offset 100 the sink sees 125, 150, 175, 200.
        ReportProgress(progress, static_cast<int>(100LL * (r + 1) / height + offset));
    }
    return out;
}

// Copy of a palettised block at a larger depth with a full table: the source's entries first,
// the rest black, every index kept.
DibPtr Expand(const std::uint8_t* dib, int outBits) {
    const BitmapInfoHeader h = DibHeader(dib);
    const std::int32_t w = h.biWidth, height = DibHeight(dib);
    const int entries = 1 << outBits;
    DibPtr out = CreateDib(w, height, outBits, entries);
    if (!out) return nullptr;
    const std::uint32_t srcEntries = DibTableEntries(h);
    // Copies the smaller of the two table sizes, so a source table longer than the new one cannot
    // run past its end.
    std::memcpy(DibColorTable(out.get()), DibColorTable(dib),
                4 * std::size_t{srcEntries < static_cast<std::uint32_t>(entries)
                                    ? srcEntries
                                    : static_cast<std::uint32_t>(entries)});
    const auto srcStride = static_cast<std::size_t>(DibStride(w, h.biBitCount));
    const auto dstStride = static_cast<std::size_t>(DibStride(w, outBits));
    const std::uint8_t* src = DibBits(dib);
    std::uint8_t* dst = DibBits(out.get());
    for (std::int32_t y = 0; y < height; ++y) {
        // Here y is the output's stored row, counted from the bottom, so a top-down source is read
        // from its last stored row backwards.
        const std::int32_t stored = h.biHeight < 0 ? height - 1 - y : y;
        const std::uint8_t* s = src + stored * srcStride;
        std::uint8_t* d = dst + y * dstStride;
        for (std::int32_t x = 0; x < w; ++x) {
            // The leftmost pixel sits in the highest bits. At 1 bit, x = 10 reads byte 1 shifted
            // right by 5; at 4 bits, even x takes the high nibble and odd x the low one. Callers
            // pass only these two depths.
            const unsigned index = h.biBitCount == 1
                                       ? (s[x >> 3] >> (7 - (x & 7))) & 1u
                                       : ((x & 1) ? (s[x >> 1] & 0x0Fu) : (s[x >> 1] >> 4));
            // At 4 bits two pixels share a byte and are ORed in, which relies on the new block's
            // pixel bytes starting at zero.
            if (outBits == 8)
                d[x] = static_cast<std::uint8_t>(index);
            else
                d[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? index : index << 4);
        }
    }
    return out;
}

// Takes ownership of the block and hands it back, so a failed conversion passes through as null
// and the caller's input is never greyed.
DibPtr Greyed(DibPtr dib) {
    if (!dib) return nullptr;
    GrayPalette(DibColorTable(dib.get()), DibTableEntries(DibHeader(dib.get())));
    return dib;
}

}  // namespace

DibPtr ConvertTo24Bit(const std::uint8_t* dib, ProgressSink* progress, int offset) {
    if (!SupportedInput(dib)) return nullptr;
    const BitmapInfoHeader h = DibHeader(dib);
    // Only a bottom-up source can be copied as it stands; a top-down one goes through ConvertRows
    // to be flipped. The copy reports 100 + offset once, the same final value the row loop
    // reaches.
    if (h.biBitCount == 24 && h.biHeight > 0) {
        DibPtr copy = CopyDib(dib);
        if (copy) ReportProgress(progress, 100 + offset);
        return copy;
    }
    const std::uint8_t* table = DibColorTable(dib);
    const std::uint32_t entries = DibTableEntries(h);
    const int bits = h.biBitCount;
    return ConvertRows(dib, 24, progress, offset,
                       [&](std::uint8_t* d, const std::uint8_t* s, std::int32_t w) {
                           if (bits == 32) {  // the common export case: drop alpha
                               for (std::int32_t x = 0; x < w; ++x) {
                                   d[3 * x] = s[4 * x];
                                   d[3 * x + 1] = s[4 * x + 1];
                                   d[3 * x + 2] = s[4 * x + 2];
                               }
                               return;
                           }
                           for (std::int32_t x = 0; x < w; ++x) {
                               std::uint8_t* o = d + 3 * x;
                               if (bits == 16) {
                                   // Little-endian 5-5-5 with blue in the lowest bits. Each field
                                   // lands in the top five bits of its byte and the low three stay
                                   // zero, so 0x7FFF becomes 248 per channel, not 255.
                                   const unsigned word = s[2 * x] | (s[2 * x + 1] << 8);
                                   o[0] = static_cast<std::uint8_t>(word * 8);
                                   o[1] = static_cast<std::uint8_t>((word / 4) & ~7u);
                                   o[2] = static_cast<std::uint8_t>((word / 128) & ~7u);
                               } else {
                                   // The outputs are passed in red, green, blue order while the
                                   // pixel is stored blue first, hence the reversed indices.
                                   GetPixelRGB(s, x, bits, table, entries, o[2], o[1], o[0]);
                               }
                           }
                       });
}

DibPtr ConvertTo16Bit(const std::uint8_t* dib, ProgressSink* progress, int offset) {
    if (!SupportedInput(dib)) return nullptr;
    const BitmapInfoHeader h = DibHeader(dib);
    // The compression must be plain RGB as well, so a 16-bit source with any other value is
    // decoded and packed again.
    if (h.biBitCount == 16 && h.biCompression == kBiRgb && h.biHeight > 0) {
        DibPtr copy = CopyDib(dib);
        if (copy) ReportProgress(progress, 100 + offset);
        return copy;
    }
    const std::uint8_t* table = DibColorTable(dib);
    const std::uint32_t entries = DibTableEntries(h);
    const int bits = h.biBitCount;
    return ConvertRows(
        dib, 16, progress, offset, [&](std::uint8_t* d, const std::uint8_t* s, std::int32_t w) {
            for (std::int32_t x = 0; x < w; ++x) {
                std::uint8_t r, g, b;
                GetPixelRGB(s, x, bits, table, entries, r, g, b);
                // Drops the low three bits of each channel and packs red into bits 10-14, green
                // into 5-9 and blue into 0-4. Red 200, green 100, blue 50 give 25600 + 384 + 6 =
                // 0x6586, stored as 0x86, 0x65.
                const unsigned word = ((r & 0xF8u) * 128) | ((g & 0xF8u) * 4) | (b / 8u);
                d[2 * x] = static_cast<std::uint8_t>(word);
                d[2 * x + 1] = static_cast<std::uint8_t>(word >> 8);
            }
        });
}

DibPtr ConvertToBlackWhite(const std::uint8_t* dib) {
    if (!SupportedInput(dib)) return nullptr;
    static const std::uint8_t kBlackWhite[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    return ConvertDIBFormat(dib, 1, kBlackWhite);
}

DibPtr ConvertTo16Colors(const std::uint8_t* dib, int colors, ProgressSink* progress, int flag) {
    if (!SupportedInput(dib)) return nullptr;
    const int bits = DibBitCount(dib);
    // Two colours always fit, so the indices are kept and colors, progress and flag play no part.
    if (bits == 1) return Expand(dib, 4);
    // A 4-bit source asked for fewer than 16 colours still goes through the reduction.
    if (bits == 4 && colors == 16) return CopyDib(dib);
    return ReduceColorQuantity(dib, 4, colors, progress, flag);
}

DibPtr ConvertTo256Colors(const std::uint8_t* dib, int colors, ProgressSink* progress, int flag) {
    if (!SupportedInput(dib)) return nullptr;
    const int bits = DibBitCount(dib);
    // At most 16 colours widen without loss, so colors is ignored here and no progress is
    // reported.
    if (bits == 1 || bits == 4) return Expand(dib, 8);
    if (bits == 8 && colors == 256) return CopyDib(dib);
    return ReduceColorQuantity(dib, 8, colors, progress, flag);
}

DibPtr ConvertTo16Grays(const std::uint8_t* dib, int colors, ProgressSink* progress, int flag) {
    return Greyed(ConvertTo16Colors(dib, colors, progress, flag));
}

DibPtr ConvertTo256Grays(const std::uint8_t* dib, int colors, ProgressSink* progress, int flag) {
    return Greyed(ConvertTo256Colors(dib, colors, progress, flag));
}

void GrayPalette(std::uint8_t* table, std::uint32_t count) {
    if (!table) return;
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint8_t* e = table + 4 * i;
        // Same weights and order of addition as GrayDib, so a palette entry and a pixel of one
        // colour get the same grey. Blue 10, green 20, red 30 give 21.9, stored as 21. The fourth
        // byte is left alone.
        const auto grey = static_cast<std::uint8_t>(e[0] * 0.11 + e[1] * 0.59 + e[2] * 0.3);
        e[0] = e[1] = e[2] = grey;
    }
}

DibPtr BuildExactPalette(const std::uint8_t* dib24) {
    if (!dib24 || DibBitCount(dib24) != 24) return nullptr;
    const BitmapInfoHeader h = DibHeader(dib24);
    const std::int32_t w = h.biWidth, height = DibHeight(dib24);
    const auto stride = static_cast<std::size_t>(DibStride(w, 24));
    const std::uint8_t* bits = DibBits(dib24);
    ColorIndexMap map;
    // Keys use only 24 bits, so this start value matches no pixel and the first one is always
    // looked up.
    std::uint32_t n = 0, lastKey = 0xFFFFFFFFu;
    for (std::int32_t y = 0; y < height; ++y) {
        const std::int32_t stored = h.biHeight < 0 ? y : height - 1 - y;
        const std::uint8_t* row = bits + stored * stride;
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t key = (std::uint32_t{row[3 * x + 2]} << 16) |
                                      (std::uint32_t{row[3 * x + 1]} << 8) | row[3 * x];
            // Runs of one colour skip the map lookup.
            if (key == lastKey) continue;
            lastKey = key;
            if (map.contains(key)) continue;
            // Reached only for a colour not yet in the map, so an image with exactly 256 colours
            // still succeeds.
            if (n == 256) return nullptr;  // a 257th colour: no exact palette
            map.emplace(key, n++);
        }
    }
    // An image without pixels gets a single black entry, so the map passed on is never empty.
    if (n == 0) map.emplace(0u, 0u);
    return Convert24BitsDIBToLowerBitsDIB(dib24, map);
}

}  // namespace mirabel

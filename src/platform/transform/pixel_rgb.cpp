/*
 * Reads single pixels at the usual bitmap depths and packs a 24-bit image into a palettised one
 * without loss. GetPixelRGB works on one stored row and leaves the choice of row to its caller.
 * Convert24BitsDIBToLowerBitsDIB first sizes the palette from the map, then fills the colour
 * table, and last translates the pixels, giving up at the first colour the map lacks.
 */
#include "platform/transform/pixel_rgb.h"

namespace mirabel {

void GetPixelRGB(const std::uint8_t* row, std::int32_t x, int bitCount,
                 const std::uint8_t* colorTable, std::uint32_t tableEntries, std::uint8_t& red,
                 std::uint8_t& green, std::uint8_t& blue) {
    auto fromTable = [&](std::uint32_t index) {
        if (!colorTable || index >= tableEntries) {
            red = green = blue = 0;
            return;
        }
        const std::uint8_t* e = colorTable + 4 * index;
        blue = e[0];
        green = e[1];
        red = e[2];
    };
    switch (bitCount) {
        case 1:
            // The leftmost pixel sits in the top bit: x = 10 reads byte 1 shifted right by 5.
            fromTable((row[x >> 3] >> (7 - (x & 7))) & 1u);
            return;
        case 4:
            // Even pixels take the high half of the byte, odd ones the low half.
            fromTable((x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4));
            return;
        case 8:
            fromTable(row[x]);
            return;
        case 16: {
            // Five bits widen by repeating their top bits below them, so 31 becomes 255.
            const unsigned v = row[2 * x] | (unsigned{row[2 * x + 1]} << 8);
            auto five = [](unsigned c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); };
            blue = five(v & 0x1Fu);
            green = five((v >> 5) & 0x1Fu);
            red = five((v >> 10) & 0x1Fu);
            return;
        }
        case 24:
            blue = row[3 * x];
            green = row[3 * x + 1];
            red = row[3 * x + 2];
            return;
        case 32:
            blue = row[4 * x];
            green = row[4 * x + 1];
            red = row[4 * x + 2];
            return;
        default:
            red = green = blue = 0;
    }
}

DibPtr Convert24BitsDIBToLowerBitsDIB(const std::uint8_t* dib24, const ColorIndexMap& colorIndex) {
    if (!dib24 || DibBitCount(dib24) != 24 || colorIndex.size() > 256) return nullptr;
    // Counts up to the highest index, not the number of keys: indices 0 and 5 alone give 6 entries
    // and therefore 4 bits.
    std::uint32_t count = 0;
    for (const auto& [key, index] : colorIndex) {
        (void)key;
        if (index >= 256) return nullptr;
        if (index + 1 > count) count = index + 1;
    }
    const int bits = count <= 2 ? 1 : count <= 16 ? 4 : 8;
    const std::int32_t w = DibWidth(dib24), h = DibHeight(dib24);
    // An empty map still asks for one entry; the first pixel then fails its lookup.
    DibPtr out = CreateDib(w, h, bits, static_cast<int>(count > 0 ? count : 1));
    if (!out) return nullptr;
    std::uint8_t* table = DibColorTable(out.get());
    for (const auto& [key, index] : colorIndex) {
        table[4 * index] = static_cast<std::uint8_t>(key);
        table[4 * index + 1] = static_cast<std::uint8_t>(key >> 8);
        table[4 * index + 2] = static_cast<std::uint8_t>(key >> 16);
    }
    const auto srcStride = static_cast<std::size_t>(DibStride(w, 24));
    const auto dstStride = static_cast<std::size_t>(DibStride(w, bits));
    const std::uint8_t* src = DibBits(dib24);
    std::uint8_t* dst = DibBits(out.get());
    // Rows are converted in storage order; both blocks are bottom-up.
    std::uint32_t lastKey = 0xFFFFFFFFu, lastIndex = 0;
    for (std::int32_t r = 0; r < h; ++r) {
        const std::uint8_t* s = src + r * srcStride;
        std::uint8_t* d = dst + r * dstStride;
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint32_t key =
                (std::uint32_t{s[3 * x + 2]} << 16) | (std::uint32_t{s[3 * x + 1]} << 8) | s[3 * x];
            // Runs of one colour skip the hash lookup. A key has only 24 bits, so the starting
            // value of lastKey cannot match and the first pixel is looked up.
            if (key != lastKey) {
                const auto it = colorIndex.find(key);
                if (it == colorIndex.end()) return nullptr;
                lastKey = key;
                lastIndex = it->second;
            }
            switch (bits) {
                case 1:
                    // Several pixels share a byte, so each is merged with OR, which relies on the
                    // new block's pixel bytes starting at zero. The index fits its field because
                    // bits was chosen from the highest index.
                    d[x >> 3] |= static_cast<std::uint8_t>(lastIndex << (7 - (x & 7)));
                    break;
                case 4:
                    d[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? lastIndex : lastIndex << 4);
                    break;
                default:
                    d[x] = static_cast<std::uint8_t>(lastIndex);
            }
        }
    }
    return out;
}

}  // namespace mirabel

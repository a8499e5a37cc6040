/*
 * Packs and unpacks one channel's bytes in place at a fixed stride inside the pixels, without a
 * buffer in between. The encoder walks its samples once, choosing a repeat or a literal packet at
 * each position; the decoder fills row after row and reports input that runs out.
 */
#include "formats/packbits.h"

#include <algorithm>

namespace mirabel {

int EncodePackBits(const std::uint8_t* source, int bitsPerPixel, int count,
                   std::uint8_t* destination) {
    // Depths below 8 bits would give a step of 0 and read the same byte forever, hence the minimum
    // of 1.
    const int step = std::max(1, bitsPerPixel / 8);
    auto at = [&](int i) { return source[static_cast<std::ptrdiff_t>(i) * step]; };
    std::uint8_t* out = destination;
    int i = 0;
    while (i < count) {
        if (i + 1 < count && at(i) == at(i + 1)) {
            int run = 2;
            while (i + run < count && run < 128 && at(i + run) == at(i)) ++run;
            *out++ = static_cast<std::uint8_t>(1 - run);
            *out++ = at(i);
            i += run;
            continue;
        }
        std::uint8_t* header = out++;
        int len = 0;
        while (i < count && len < 128) {
            const bool pairStarts = i + 1 < count && at(i) == at(i + 1);
            *out++ = at(i++);
            ++len;
            // For A B B B the literal takes A and the first B, and the other two become a repeat:
            // 01 A B FF B.
            if (pairStarts) break;
        }
        *header = static_cast<std::uint8_t>(len - 1);
    }
    return static_cast<int>(out - destination);
}

bool DecodePackBitsChannel(formats::ByteReader& in, int width, int rows, int bytesPerPixel,
                           std::uint8_t* firstByte, std::ptrdiff_t rowStep, bool discard) {
    std::uint8_t* row = firstByte;
    for (int y = 0; y < rows; ++y, row += discard ? 0 : rowStep) {
        int x = 0;
        while (x < width) {
            std::uint8_t header;
            if (!in.U8(header)) return false;
            const int n = static_cast<std::int8_t>(header);
            if (n >= 0) {
                const int len = n + 1;
                // Checked for the whole literal, not only the part used, because all of it is
                // skipped below.
                if (static_cast<std::size_t>(len) > in.Remaining()) return false;
                const int use = std::min(len, width - x);
                if (!discard) {
                    const std::uint8_t* src = in.Current();
                    for (int k = 0; k < use; ++k)
                        row[static_cast<std::ptrdiff_t>(x + k) * bytesPerPixel] = src[k];
                }
                in.Skip(static_cast<std::size_t>(len));
                x += use;
            } else if (n != -128) {
                std::uint8_t value;
                if (!in.U8(value)) return false;
                const int use = std::min(1 - n, width - x);
                if (!discard)
                    for (int k = 0; k < use; ++k)
                        row[static_cast<std::ptrdiff_t>(x + k) * bytesPerPixel] = value;
                x += use;
            }
        }
    }
    return true;
}

}  // namespace mirabel

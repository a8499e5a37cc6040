/*
 * Packs and unpacks rows of samples that lie a fixed number of bytes apart, so one channel of
 * interleaved pixels is handled in place. The two row functions do the work; the other two convert
 * their callers' units and deal with empty sizes. Packed rows carry no length here: a row ends
 * once width samples are produced, and the input pointer left there is the start of the next row.
 */
#include "platform/bytes/packbits.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mirabel {

std::size_t PackBitsEncodeRow(const std::uint8_t* s, std::size_t step, std::size_t width,
                              std::uint8_t* out) {
    std::uint8_t* o = out;
    std::size_t i = 0;
    while (i < width) {
        const std::uint8_t b = s[i * step];
        std::size_t run = 1;
        while (run < 128 && i + run < width && s[(i + run) * step] == b) ++run;
        // Two equal samples are enough for a repeat. The control byte is 257 - run, so 2 is stored
        // as 255 and 128 as 129.
        if (run >= 2) {
            *o++ = static_cast<std::uint8_t>(257 - run);
            *o++ = b;
            i += run;
            continue;
        }
        // A literal grows one sample at a time and stops at the row's end, at 128 samples, or
        // before a sample equal to the one just taken (that pair starts the next packet).
        std::uint8_t* control = o++;
        std::size_t length = 0;
        std::uint8_t last = 0;
        do {
            last = s[i * step];
            *o++ = last;
            ++length;
            ++i;
        } while (i < width && length < 128 && s[i * step] != last);
        *control = static_cast<std::uint8_t>(length - 1);
    }
    return static_cast<std::size_t>(o - out);
}

// On failure *in is left unchanged, though part of dst may already be written.
bool PackBitsDecodeRow(const std::uint8_t** in, const std::uint8_t* end, std::uint8_t* dst,
                       std::size_t step, std::size_t width) {
    const std::uint8_t* p = *in;
    std::size_t x = 0;
    while (x < width) {
        if (p >= end) return false;
        const std::uint8_t n = *p++;
        if (n < 128) {
            const std::size_t count = std::size_t{n} + 1;
            if (static_cast<std::size_t>(end - p) < count) return false;
            // Only what fits is copied, but the input moves past the whole literal: with 2 samples
            // left and a count of 4, two are stored and four bytes consumed.
            const std::size_t take = count < width - x ? count : width - x;
            if (step == 1) {
                std::memcpy(dst + x, p, take);
            } else {
                for (std::size_t k = 0; k < take; ++k) dst[(x + k) * step] = p[k];
            }
            x += take;
            p += count;
        } else if (n > 128) {
            if (p >= end) return false;
            const std::uint8_t v = *p++;
            // The reverse of the encoder's control byte: 255 means 2 copies and 129 means 128.
            std::size_t count = 257 - std::size_t{n};
            if (count > width - x) count = width - x;
            if (step == 1) {
                std::memset(dst + x, v, count);
            } else {
                for (std::size_t k = 0; k < count; ++k) dst[(x + k) * step] = v;
            }
            x += count;
        }
    }
    *in = p;
    return true;
}

int EncodePackBits(const std::uint8_t* source, int bitsPerPixel, int count,
                   std::uint8_t* destination) {
    if (count <= 0) return 0;
    // 32 bits per pixel gives a step of 4; depths below 8 still step by one byte.
    const auto step = static_cast<std::size_t>(std::max(1, bitsPerPixel / 8));
    return static_cast<int>(
        PackBitsEncodeRow(source, step, static_cast<std::size_t>(count), destination));
}

bool DecodePackBitsChannel(bytes::ByteReader& in, int width, int rows, int bytesPerPixel,
                           std::uint8_t* firstByte, std::ptrdiff_t rowStep, bool discard) {
    if (width <= 0 || rows <= 0) return true;
    const auto w = static_cast<std::size_t>(width);
    // When discarding, each row is unpacked into this one-row buffer, since only decoding reveals
    // where it ends.
    std::vector<std::uint8_t> scratch(discard ? w : 0);
    const std::uint8_t* p = in.Here();
    const std::uint8_t* end = in.Data() + in.Size();
    std::uint8_t* row = firstByte;
    // A negative rowStep walks up through a bottom-up block.
    for (int y = 0; y < rows; ++y, row += discard ? 0 : rowStep) {
        std::uint8_t* dst = discard ? scratch.data() : row;
        const std::size_t step = discard ? 1 : static_cast<std::size_t>(bytesPerPixel);
        if (!PackBitsDecodeRow(&p, end, dst, step, w)) {
            in.Fail("run-length data cut short");
            return false;
        }
    }
    // The reader moves only after all rows succeed; a failure leaves its position at the start of
    // the channel.
    in.Skip(static_cast<std::size_t>(p - in.Here()));
    return true;
}

}  // namespace mirabel

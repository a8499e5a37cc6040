#include "platform/bytes/packbits.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace mirabel {

namespace {

constexpr std::uint64_t kLowBytes = 0x0101010101010101ull;
constexpr std::uint64_t kHighBits = 0x8080808080808080ull;

std::uint64_t Load64(const std::uint8_t* p) {
    std::uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
// Bytes of v that are zero have their high bit set in the result (exact for the lowest one).
std::uint64_t ZeroBytes(std::uint64_t v) { return (v - kLowBytes) & ~v & kHighBits; }

// Length of the run of b starting at s[0], at most limit.
std::size_t RunLength(const std::uint8_t* s, std::size_t limit) {
    const std::uint64_t pattern = kLowBytes * s[0];
    std::size_t n = 0;
    while (n + 8 <= limit) {
        const std::uint64_t diff = Load64(s + n) ^ pattern;
        if (diff) return n + static_cast<std::size_t>(__builtin_ctzll(diff) / 8);
        n += 8;
    }
    while (n < limit && s[n] == s[0]) ++n;
    return n;
}

// Length of a literal starting at s[0]: up to the first j > 0 with s[j] == s[j - 1], at most
// limit samples.
std::size_t LiteralLength(const std::uint8_t* s, std::size_t limit) {
    std::size_t j = 1;
    while (j + 8 <= limit) {
        const std::uint64_t equal = ZeroBytes(Load64(s + j) ^ Load64(s + j - 1));
        if (equal) return j + static_cast<std::size_t>(__builtin_ctzll(equal) / 8);
        j += 8;
    }
    while (j < limit && s[j] != s[j - 1]) ++j;
    return j;
}

// Rows of contiguous samples: a run of two or more samples becomes a run packet (at most 128);
// otherwise a literal grows until the row's end, 128 samples, or a sample equal to the one
// before it (that pair starts the next packet).
std::size_t EncodeContiguous(const std::uint8_t* s, std::size_t width, std::uint8_t* out) {
    std::uint8_t* o = out;
    std::size_t i = 0;
    while (i < width) {
        const std::size_t limit = std::min<std::size_t>(128, width - i);
        const std::size_t run = RunLength(s + i, limit);
        if (run >= 2) {
            *o++ = static_cast<std::uint8_t>(257 - run);
            *o++ = s[i];
            i += run;
            continue;
        }
        const std::size_t length = LiteralLength(s + i, limit);
        *o++ = static_cast<std::uint8_t>(length - 1);
        std::memcpy(o, s + i, length);
        o += length;
        i += length;
    }
    return static_cast<std::size_t>(o - out);
}

}  // namespace

std::size_t PackBitsEncodeRow(const std::uint8_t* s, std::size_t step, std::size_t width,
                              std::uint8_t* out) {
    if (step == 1) return EncodeContiguous(s, width, out);
    // Interleaved samples are gathered first so that the packets are found a word at a time.
    thread_local std::vector<std::uint8_t> gathered;
    if (gathered.size() < width) gathered.resize(width);
    std::uint8_t* g = gathered.data();
    for (std::size_t i = 0; i < width; ++i) g[i] = s[i * step];
    return EncodeContiguous(g, width, out);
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

bool PackBitsSkipRow(const std::uint8_t** in, const std::uint8_t* end, std::size_t width) {
    const std::uint8_t* p = *in;
    std::size_t x = 0;
    while (x < width) {
        if (p >= end) return false;
        const std::uint8_t n = *p++;
        if (n < 128) {
            const std::size_t count = std::size_t{n} + 1;
            if (static_cast<std::size_t>(end - p) < count) return false;
            x += count;
            p += count;
        } else if (n > 128) {
            if (p >= end) return false;
            ++p;
            x += 257 - std::size_t{n};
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

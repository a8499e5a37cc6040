// Rows of pixels between 24 bits (blue, green, red) and 32 bits (blue, green, red, alpha), four
// pixels at a time as three 32-bit words against four: the inner loops of every conversion of
// whole photographs between the two depths.
#pragma once

#include <cstdint>
#include <cstring>

namespace mirabel {

// 24-bit pixels to 32-bit ones with alpha 255. Works back to front, so the 32-bit row may start
// where the 24-bit row starts (or anywhere after it): every pixel is read before it is covered.
inline void WidenRgbRow(const std::uint8_t* src, std::uint8_t* dst, std::int32_t w) {
    constexpr std::uint32_t kOpaque = 0xFF000000u;
    std::int32_t x = w;
    for (; x % 4 != 0; --x) {
        const std::uint8_t* s = src + 3 * static_cast<std::size_t>(x - 1);
        const std::uint32_t v =
            kOpaque | (std::uint32_t{s[2]} << 16) | (std::uint32_t{s[1]} << 8) | s[0];
        std::memcpy(dst + 4 * static_cast<std::size_t>(x - 1), &v, 4);
    }
    for (; x > 0; x -= 4) {
        std::uint32_t w3[3];
        std::memcpy(w3, src + 3 * static_cast<std::size_t>(x - 4), 12);
        const std::uint32_t p[4] = {
            kOpaque | (w3[0] & 0xFFFFFFu),
            kOpaque | (w3[0] >> 24) | ((w3[1] & 0xFFFFu) << 8),
            kOpaque | (w3[1] >> 16) | ((w3[2] & 0xFFu) << 16),
            kOpaque | (w3[2] >> 8),
        };
        std::memcpy(dst + 4 * static_cast<std::size_t>(x - 4), p, 16);
    }
}

// 32-bit pixels to 24-bit ones, alpha dropped. Works front to back, so the 24-bit row may start
// where the 32-bit row starts (or anywhere before it).
inline void NarrowRgbaRow(const std::uint8_t* src, std::uint8_t* dst, std::int32_t w) {
    std::int32_t x = 0;
    for (; x + 4 <= w; x += 4) {
        std::uint32_t p[4];
        std::memcpy(p, src + 4 * static_cast<std::size_t>(x), 16);
        const std::uint32_t w3[3] = {
            (p[0] & 0xFFFFFFu) | (p[1] << 24),
            ((p[1] >> 8) & 0xFFFFu) | (p[2] << 16),
            ((p[2] >> 16) & 0xFFu) | (p[3] << 8),
        };
        std::memcpy(dst + 3 * static_cast<std::size_t>(x), w3, 12);
    }
    for (; x < w; ++x) {
        const std::uint8_t* s = src + 4 * static_cast<std::size_t>(x);
        std::uint8_t* d = dst + 3 * static_cast<std::size_t>(x);
        d[0] = s[0];
        d[1] = s[1];
        d[2] = s[2];
    }
}

}  // namespace mirabel

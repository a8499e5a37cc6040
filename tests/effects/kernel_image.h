// Plain top-down images for kernel tests, and their conversion to and from 32-bit blocks.
#pragma once

#include <cstdint>
#include <random>
#include <vector>

#include "dib/dib.h"

namespace mirabel::test {

struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> px;  // row-major, y = 0 the top row; 0xAARRGGBB

    std::uint32_t At(int x, int y) const { return px[static_cast<std::size_t>(y) * width + x]; }
    std::uint32_t& At(int x, int y) { return px[static_cast<std::size_t>(y) * width + x]; }
    bool operator==(const Image&) const = default;
};

inline Image MakeImage(int w, int h, std::uint32_t value = 0) {
    return {w, h, std::vector<std::uint32_t>(static_cast<std::size_t>(w) * h, value)};
}

inline Image RandomImage(std::mt19937& rng, int w, int h) {
    Image im = MakeImage(w, h);
    for (auto& p : im.px) p = static_cast<std::uint32_t>(rng());
    return im;
}

// Flat tiles of a few colours: weighted averages over a flat area are whole numbers in exact
// arithmetic, so they show every difference in how the rounding errors of doubles fall.
inline Image TiledImage(std::mt19937& rng, int w, int h) {
    Image im = MakeImage(w, h);
    const int tile = 1 + static_cast<int>(rng() % 9);
    const std::uint32_t palette[4] = {static_cast<std::uint32_t>(rng()),
                                      static_cast<std::uint32_t>(rng()), 0xFFFFFFFFu,
                                      0x17171717u * static_cast<std::uint32_t>(1 + rng() % 11)};
    std::vector<std::uint32_t> tiles(static_cast<std::size_t>((w / tile + 1) * (h / tile + 1)));
    for (auto& t : tiles) t = palette[rng() % 4];
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            im.At(x, y) = tiles[static_cast<std::size_t>((y / tile) * (w / tile + 1) + x / tile)];
    return im;
}

inline DibPtr ToDib(const Image& im) {
    DibPtr dib = CreateDib(im.width, im.height, 32, 0);
    const Dib32View v = View32(dib.get());
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) v.Row(y)[x] = im.At(x, y);
    return dib;
}

inline Image FromDib(const std::uint8_t* dib) {
    const ConstDib32View v = ConstView32(dib);
    Image im = MakeImage(v.width, v.height);
    for (int y = 0; y < im.height; ++y)
        for (int x = 0; x < im.width; ++x) im.At(x, y) = v.Row(y)[x];
    return im;
}

inline int Channel(std::uint32_t p, int c) { return static_cast<int>((p >> (8 * c)) & 0xFF); }
inline std::uint32_t Pack(int b, int g, int r, int a) {
    return static_cast<std::uint32_t>(b) | (static_cast<std::uint32_t>(g) << 8) |
           (static_cast<std::uint32_t>(r) << 16) | (static_cast<std::uint32_t>(a) << 24);
}

}  // namespace mirabel::test

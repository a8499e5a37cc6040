// A benchmark image with 30 % transparent, 30 % opaque and the rest partially transparent
// pixels, in runs of 1 to 16 like the edges of a real cut-out.
#pragma once

#include <cstdint>
#include <random>

#include "dib/dib.h"

namespace mirabel::bench {

inline DibPtr MixedAlphaImage(std::int32_t w, std::int32_t h, unsigned seed) {
    DibPtr d = CreateDib(w, h, 32, 0);
    std::mt19937 rng(seed);
    std::uint32_t* p = View32(d.get()).bits;
    const std::size_t n = std::size_t(w) * std::size_t(h);
    for (std::size_t i = 0; i < n;) {
        const std::uint32_t kind = rng() % 10;
        const std::size_t run = 1 + rng() % 16;
        for (std::size_t k = 0; k < run && i < n; ++k, ++i) {
            const std::uint32_t a = kind < 3 ? 0 : kind < 6 ? 255 : 1 + rng() % 254;
            p[i] = (a << 24) | (rng() & 0xFFFFFF);
        }
    }
    return d;
}

}  // namespace mirabel::bench

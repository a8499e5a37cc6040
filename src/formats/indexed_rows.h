// Reading the stored rows of palettised images and their one-bit masks, shared by the GIF
// writer's preparation and its encoder.
#pragma once

#include <cstdint>

namespace mirabel {

// Index of pixel x of a stored row of a 1-, 4- or 8-bit image.
inline std::uint8_t IndexAt(const std::uint8_t* row, int x, int bits) {
    switch (bits) {
        case 1:
            return (row[x >> 3] >> (7 - (x & 7))) & 1u;
        case 4:
            return (x & 1) ? (row[x >> 1] & 0x0Fu) : (row[x >> 1] >> 4);
        default:
            return row[x];
    }
}

// Bit x of a one-bit mask row (most significant bit first).
inline bool MaskBit(const std::uint8_t* maskRow, int x) {
    return ((maskRow[x >> 3] >> (7 - (x & 7))) & 1u) != 0;
}

}  // namespace mirabel

// Conversion of a block of any depth to the 32-bit working format.
#pragma once

#include <cstdint>

#include "dib/dib.h"

namespace mirabel {

// A new 32-bit block of the same size. Alpha is 255, or 0 where the optional 1-bit mask (same
// size, bottom-up, leftmost pixel in the top bit) has a set bit. 16-bit blocks with bit fields
// read their fields packed from bit 0 as blue, green, red, with the masks' widths.
DibPtr ConvertToRgba32(const std::uint8_t* dib, const std::uint8_t* mask);

}  // namespace mirabel

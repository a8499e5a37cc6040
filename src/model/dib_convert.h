// Conversion of a block of any depth to the 32-bit working format.
#pragma once

#include <cstdint>

#include "dib/dib.h"

namespace mirabel {

// A new 32-bit block of the same size. Alpha is 255, or 0 where the optional 1-bit mask (same
// size, bottom-up, leftmost pixel in the top bit) has a set bit. 16-bit blocks with bit fields
// read their fields packed from bit 0 as blue, green, red, with the masks' widths.
DibPtr ConvertToRgba32(const std::uint8_t* dib, const std::uint8_t* mask);

// The conversions between the plain bottom-up 24-bit and 32-bit forms inside the given block,
// grown or shrunk with realloc, so that a large picture is never held twice. The results are
// byte for byte those of the copying conversions: a block as CreateDib makes it, alpha 255 on
// widening, alpha dropped and zero row padding on narrowing. A block of another form (a colour
// table, bit fields, top-down rows) is handed back unchanged; so is the original block when it
// cannot be grown, and then the call answers false.
bool IsPlainDib(const std::uint8_t* dib, int bitCount);
bool WidenRgb24ToRgba32InPlace(DibPtr& dib);
bool NarrowRgba32ToRgb24InPlace(DibPtr& dib);

}  // namespace mirabel

// Pixel reading and lossless palettising shared by the model and the codecs.
#pragma once

#include <cstdint>
#include <unordered_map>

#include "dib/dib.h"

namespace mirabel {

// The colour of pixel x of one stored row. colorTable is the block's table (blue, green, red,
// reserved) with tableEntries entries at depths up to 8; indices past the table read as black.
// 16-bit pixels without bit fields are 5-5-5; 32-bit pixels are blue, green, red, alpha.
void GetPixelRGB(const std::uint8_t* row, std::int32_t x, int bitCount,
                 const std::uint8_t* colorTable, std::uint32_t tableEntries, std::uint8_t& red,
                 std::uint8_t& green, std::uint8_t& blue);

// Colour key red x 65536 + green x 256 + blue, mapped to a dense palette index below 256.
using ColorIndexMap = std::unordered_map<std::uint32_t, std::uint32_t>;

// A lossless palettised copy of a 24-bit image: entry k of the table is the colour with index k.
// The depth is the smallest of 1, 4 or 8 bits that holds the palette. Null when an image colour
// is missing from the map, the map holds more than 256 entries or indices, or memory runs out.
DibPtr Convert24BitsDIBToLowerBitsDIB(const std::uint8_t* dib24, const ColorIndexMap& colorIndex);

}  // namespace mirabel

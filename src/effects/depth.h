// Depth conversion for exports: true colour and 5-5-5 colour, black and white, 16 or 256 colours
// or greys, and a lossless palette for images with at most 256 colours. Every converter returns
// a new block (the input stays untouched), or null for a null input, an unsupported depth or when
// memory runs out.
#pragma once

#include <cstdint>

#include "dib/dib.h"
#include "platform/services/progress.h"

namespace mirabel {

// After each finished row r the progress is set to 100 x (r + 1) / height + offset.
DibPtr ConvertTo24Bit(const std::uint8_t* dib, ProgressSink* progress, int offset);
DibPtr ConvertTo16Bit(const std::uint8_t* dib, ProgressSink* progress, int offset);
// Two entries, black then white.
DibPtr ConvertToBlackWhite(const std::uint8_t* dib);
DibPtr ConvertTo16Colors(const std::uint8_t* dib, int colors, ProgressSink* progress, int flag);
DibPtr ConvertTo256Colors(const std::uint8_t* dib, int colors, ProgressSink* progress, int flag);
// As the colour versions, then the table turned grey; pixel indices are kept.
DibPtr ConvertTo16Grays(const std::uint8_t* dib, int colors, ProgressSink* progress, int flag);
DibPtr ConvertTo256Grays(const std::uint8_t* dib, int colors, ProgressSink* progress, int flag);

// Every entry (blue, green, red, reserved) becomes trunc(blue x 0.11 + green x 0.59 + red x 0.3).
void GrayPalette(std::uint8_t* table, std::uint32_t count);

// A lossless palettised copy of a 24-bit image with at most 256 colours, indices given in order
// of first appearance from the top row; null when there are more colours.
DibPtr BuildExactPalette(const std::uint8_t* dib24);

constexpr std::uint16_t SwapBytes16(std::uint16_t v) {
    return static_cast<std::uint16_t>((v / 256) | ((v & 0xFF) * 256));
}
constexpr std::uint32_t SwapBytes32(std::uint32_t v) {
    return (std::uint32_t{SwapBytes16(static_cast<std::uint16_t>(v & 0xFFFF))} * 65536) |
           SwapBytes16(static_cast<std::uint16_t>(v >> 16));
}

}  // namespace mirabel

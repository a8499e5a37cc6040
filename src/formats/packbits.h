// PackBits run-length rows as PSD channels use them: a signed header byte n, 0..127 for n + 1
// literal bytes, -1..-127 for the next byte repeated 1 - n times, -128 ignored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "formats/byte_io.h"

namespace mirabel {

// Encodes count bytes taken every bitsPerPixel / 8 bytes from source into destination (which
// holds at least 2 x count bytes); returns the number of bytes written. Runs of two or more
// equal bytes become repeat packets; a literal packet ends after the first byte of an equal
// pair, or at 128 bytes.
int EncodePackBits(const std::uint8_t* source, int bitsPerPixel, int count,
                   std::uint8_t* destination);

// Decodes rows of width bytes each into every bytesPerPixel-th byte from firstByte (the top
// row), stepping rowStep bytes from one row to the next; with discard set it only consumes the
// data. Packets never continue into the next row: a literal's surplus bytes are skipped and a
// repeat is cut. False when the input ends before the last row is complete; the rows decoded
// up to there are kept.
bool DecodePackBitsChannel(formats::ByteReader& in, int width, int rows, int bytesPerPixel,
                           std::uint8_t* firstByte, std::ptrdiff_t rowStep, bool discard);

}  // namespace mirabel

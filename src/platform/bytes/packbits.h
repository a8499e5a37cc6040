// PackBits rows, the one implementation behind the native format's planes and the PSD channels:
// each row of one channel is packed on its own, so that no run crosses the end of a row. A signed
// control byte n: 0..127 for n + 1 literal bytes, -1..-127 for the next byte repeated 1 - n
// times, -128 for nothing.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/bytes/byte_reader.h"

namespace mirabel {

// Largest packed size of a row of width samples. Literals stop before every equal pair, so a
// literal can hold as few as two samples (three bytes), and a last lone sample takes two bytes.
inline constexpr std::size_t PackBitsBound(std::size_t width) { return 2 * width; }

// Smallest packed size of a row of width samples (runs of 128, two bytes each).
inline constexpr std::size_t PackBitsMinimum(std::size_t width) {
    return 2 * ((width + 127) / 128);
}

// Packs width samples taken every `step` bytes from `samples` into `out` (at least
// PackBitsBound(width) bytes) and returns the packed size. Runs of 2 to 128 equal samples become
// a repeat; everything else becomes literals that stop before a pair of equal samples, so
// A B C C D packs as 2, A, B, C, 1, C, D.
std::size_t PackBitsEncodeRow(const std::uint8_t* samples, std::size_t step, std::size_t width,
                              std::uint8_t* out);

// Unpacks one row of width samples from [*in, end) into dst, every `step` bytes. Literal bytes
// past the row's end are skipped and the rest of a repeat that would pass it is dropped; control
// byte 128 means nothing. Advances *in past what the row used. False when the input ends before
// the row is complete.
bool PackBitsDecodeRow(const std::uint8_t** in, const std::uint8_t* end, std::uint8_t* dst,
                       std::size_t step, std::size_t width);

// Moves *in past one packed row of width samples without unpacking it, with exactly the checks
// of PackBitsDecodeRow: false when the input ends before the row is complete.
bool PackBitsSkipRow(const std::uint8_t** in, const std::uint8_t* end, std::size_t width);

// The PSD writer's and reader's entry points, in their units.
// Packs count samples taken every bitsPerPixel / 8 bytes from source (PackBitsEncodeRow);
// destination holds at least 2 x count bytes. Returns the packed size.
int EncodePackBits(const std::uint8_t* source, int bitsPerPixel, int count,
                   std::uint8_t* destination);

// Unpacks `rows` rows of width samples each from the reader's position into every
// bytesPerPixel-th byte from firstByte (the top row), stepping rowStep bytes from one row to
// the next; with discard set it only consumes the data. False (and the reader failed) when the
// input ends before the last row is complete; the rows decoded up to there are kept.
bool DecodePackBitsChannel(bytes::ByteReader& in, int width, int rows, int bytesPerPixel,
                           std::uint8_t* firstByte, std::ptrdiff_t rowStep, bool discard);

}  // namespace mirabel

// PackBits rows as the native format stores them: each row of one channel is packed on its own,
// so that no run crosses the end of a row.
#pragma once

#include <cstddef>
#include <cstdint>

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

}  // namespace mirabel

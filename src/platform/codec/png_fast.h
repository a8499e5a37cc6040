// The common PNG layouts decoded without libpng: 8-bit RGB and RGBA, not interlaced, with no
// chunk that changes how colours are read. The image data is inflated in one call through
// libdeflate and the rows are unfiltered in place, which is several times faster than libpng's
// row-by-row inflate for large photographs. Everything else, and every damaged file, is left
// to libpng, so that its results and its reasons stay what they are.
#pragma once

#include <cstddef>
#include <cstdint>

#include "dib/dib.h"

namespace mirabel::codec {

// The image as LoadPngMemory gives it (24-bit for RGB, 32-bit for RGBA), or null when the file
// is not one of those layouts, is damaged in any way, or memory runs out.
DibPtr LoadPngFast(const std::uint8_t* data, std::size_t size);

}  // namespace mirabel::codec

// What a TIFF file may ask of the reader before libtiff touches it. libtiff sizes its strip
// tables and decode buffers from the first directory's fields while it opens the file, so a file
// of a few hundred bytes could make it allocate gigabytes; our own bounds-checked parse of that
// directory refuses such a file first, and the same limits are checked again on the fields
// libtiff settles on.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/services/failure.h"

namespace mirabel::codec {

// Samples per pixel beyond any colour model with its extra channels that we show.
inline constexpr std::uint32_t kTiffMaxSamplesPerPixel = 32;
// Decoded bytes below this are never refused for being out of proportion with the file.
inline constexpr std::uint64_t kTiffSmallDecode = std::uint64_t{64} << 20;

// The fields of one image directory that decide how much the decoder allocates and decodes.
struct TiffShape {
    std::uint64_t width = 0, height = 0;
    std::uint32_t samplesPerPixel = 1, bitsPerSample = 1;
    std::uint32_t compression = 1, planar = 1, sampleFormat = 1;
    bool tiled = false;
    std::uint64_t rowsPerStrip = 0;  // 0: the whole image is one strip
    std::uint64_t tileWidth = 0, tileLength = 0;
};

// The largest strip or tile, decoded, and how many there are.
struct TiffChunks {
    std::uint64_t bytes = 0;  // of the largest chunk
    std::uint64_t count = 0;
};

// The shape of the first directory of a classic or BigTIFF file. A file whose structure is
// broken gives the default shape, which passes: libtiff refuses it in its own words.
TiffShape ProbeTiffShape(const std::uint8_t* data, std::size_t size);

// Checks a shape against the load limits and against what `fileSize` bytes can hold: samples per
// pixel, bits per sample, the image size, the number of strips or tiles and their decoded size.
// A shape without a positive width and height passes (libtiff refuses it with its own words).
bool CheckTiffShape(const TiffShape& shape, std::uint64_t fileSize, TiffChunks* chunks,
                    Failure* failure);

}  // namespace mirabel::codec

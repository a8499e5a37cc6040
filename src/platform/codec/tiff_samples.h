// Reading a TIFF image's samples ourselves: strips or tiles, contiguous or planar, 1 to 16 bits,
// decoded by libtiff a strip or tile at a time, converted a stored row at a time and placed by
// the image's orientation (1 to 8, 5 to 8 transposed).
#pragma once

#include <tiffio.h>

#include <cstdint>
#include <vector>

#include "dib/dib.h"
#include "platform/codec/tiff_colour.h"
#include "platform/codec/tiff_handle.h"
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel::codec {

struct TiffSampleLayout {
    std::uint32_t width = 0, height = 0;  // as stored
    unsigned samplesPerPixel = 1, bits = 8;
    bool planar = false, tiled = false, signedSamples = false;
    std::uint32_t rowsPerStrip = 0, tileWidth = 0, tileLength = 0;
    std::uint16_t orientation = 1;
    // The samples the colour needs, colour first and then alpha, as indices within a pixel.
    int samples[5] = {0, 1, 2, 3, 4};
    int used = 1;
};

// The image as a block of `outBits` bits (1, 4 or 8 with `table`'s BGRA entries, 24 or 32).
DibPtr ReadTiffSamples(TIFF* tif, const TiffSampleLayout& layout, const TiffColour& colour,
                       int outBits, const std::vector<std::uint8_t>& table,
                       const TiffErrors& errors, ProgressSink* progress, Failure* failure);

}  // namespace mirabel::codec

// The strips of a TIFF encoded across the thread pool by libtiff's own encoders: each strip goes
// through a one-strip file in memory with the same fields, whose encoded bytes are then written
// into the real file as they are. The codecs start afresh at every strip, so the bytes are the
// ones a scanline-by-scanline write gives, for any number of threads.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <vector>

namespace mirabel::codec {

// 8-bit RGB or RGBA (unassociated alpha) with the horizontal predictor.
struct TiffStripFormat {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t rowsPerStrip = 0;
    bool alpha = false;
    std::uint16_t compression = 0;  // LZW or either deflate
};

// Row y (top row 0) of the image in the file's sample order, width x 3 or 4 bytes. Called from
// several threads at once.
using TiffRowSource = std::function<void(std::uint32_t y, std::uint8_t* line)>;

// Receives strip i's encoded bytes, in strip order, on the calling thread; false stops.
using TiffStripSink =
    std::function<bool(std::uint32_t index, const std::uint8_t* bytes, std::size_t size)>;

// Encodes the strips a few dozen at a time across the pool and hands each wave to put before
// the next, so that only a wave of encoded strips is held; false when a strip cannot be encoded
// (memory) or put refuses one.
bool EncodeTiffStrips(const TiffStripFormat& format, const TiffRowSource& row,
                      const TiffStripSink& put);

}  // namespace mirabel::codec

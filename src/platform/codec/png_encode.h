// The PNG encoder: rows filtered with the usual adaptive choice and deflated in independent
// pieces of about 128 KB across the cores, each piece primed with the 32 KB that precede it,
// the pieces joined into one valid zlib stream (sync-flushed, one Adler-32 over all). The
// pieces follow the rows, not the threads, so the bytes are the same for any thread count.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/services/progress.h"

namespace mirabel::codec {

struct PngRows {
    std::uint32_t width = 0, height = 0;
    int bitDepth = 8;                    // 8 for colour; 1, 4 or 8 for palettes
    int colorType = 2;                   // 2 RGB, 6 RGBA (rows in blue-green-red order), 3 palette
    const std::uint8_t* bits = nullptr;  // bottom-up rows
    std::size_t stride = 0;
    const std::uint8_t* palette = nullptr;  // red, green, blue triples
    int paletteSize = 0;
};

// Appends the whole file to out; false (out as it was) when memory runs out.
bool EncodePngRows(const PngRows& rows, std::vector<std::uint8_t>& out, ProgressSink* progress);

}  // namespace mirabel::codec

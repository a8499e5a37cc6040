// Mapping pixels onto a palette with error diffusion, across the cores. The picture is cut into
// bands of 64 rows that are diffused independently (serpentine Floyd-Steinberg), so the indices
// are the same for any number of threads.
#pragma once

#include <cstdint>

#include "platform/services/progress.h"

namespace mirabel {

struct PaletteColour {
    std::uint8_t r = 0, g = 0, b = 0;
};

// rgba: width x height top-down pixels (red, green, blue, unused); indices: width x height.
// An image whose colours are all in the palette maps onto them exactly.
void RemapDithered(const std::uint8_t* rgba, std::int32_t width, std::int32_t height,
                   const PaletteColour* palette, int count, std::uint8_t* indices,
                   ProgressSink* progress = nullptr);

}  // namespace mirabel

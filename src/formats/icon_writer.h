// Writing of one-image icon, cursor and animated-cursor files from a merged picture: a colour
// image (palettised when it has at most 256 colours, else 24-bit) and a transparency mask.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "model/picture.h"
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel {

// hotSpot: x in the low 16 bits, y in the high 16 bits; icons ignore it. A null mask writes
// every pixel opaque.
bool EncodeIconFile(const std::uint8_t* color, const std::uint8_t* mask, bool isIcon,
                    std::uint32_t hotSpot, std::vector<std::uint8_t>& out, ProgressSink* progress);
bool EncodeAnimatedCursorFile(const std::uint8_t* color, const std::uint8_t* mask,
                              std::uint32_t hotSpot, std::vector<std::uint8_t>& out,
                              ProgressSink* progress);

// The picture's visible objects merged on white with fully transparent pixels as the mask.
bool WriteIconFile(const CPicture& picture, const std::string& path, bool isIcon,
                   std::uint32_t hotSpot, ProgressSink* progress, Failure* failure = nullptr);
bool WriteAnimatedCursorFile(const CPicture& picture, const std::string& path,
                             std::uint32_t hotSpot, ProgressSink* progress,
                             Failure* failure = nullptr);

}  // namespace mirabel

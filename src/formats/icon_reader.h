// Reading of icon (ICO), cursor (CUR) and animated-cursor (ANI) files. Every image of an icon
// file and every frame of an animated cursor becomes one hidden object at (0, 0); the canvas
// grows to the largest image.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "model/picture.h"
#include "platform/bytes/byte_reader.h"
#include "platform/bytes/load_limits.h"
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel {

// Decodes PNG data (an icon entry stored compressed) into a block of any depth; null on
// failure. The codec library supplies it; without one, PNG entries fail to read.
using PngBlockDecoder = DibPtr (*)(const std::uint8_t* data, std::size_t size);

struct IconReadContext {
    PngBlockDecoder png = nullptr;
    bytes::PixelBudget budget;
};

// Reads one image at the reader's position (a bitmap header, table, XOR and AND rows, or PNG
// data of at most `length` bytes) and appends it as an object. readMask and convert false keep
// the file's own depth without transparency (previews).
// failure, when given, says which field was wrong ("depth 7", "pixel data past the end").
bool ReadIconImage(CPicture& picture, bytes::ByteReader& file, std::size_t length, bool readMask,
                   bool convert, IconReadContext& context, Failure* failure = nullptr);

bool ReadIconFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                  PngBlockDecoder png = nullptr, Failure* failure = nullptr);
bool ReadIconMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                    ProgressSink* progress, PngBlockDecoder png = nullptr,
                    Failure* failure = nullptr);
bool ReadIconPreview(CPicture& picture, const std::string& path, PngBlockDecoder png = nullptr);

bool ReadAnimatedCursorFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                            PngBlockDecoder png = nullptr, Failure* failure = nullptr);
bool ReadAnimatedCursorMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                              ProgressSink* progress, PngBlockDecoder png = nullptr,
                              Failure* failure = nullptr);
bool ReadAnimatedCursorPreview(CPicture& picture, const std::string& path,
                               PngBlockDecoder png = nullptr);

// 1/60 s to 1/100 s, rounded half up: 10 gives 17, 6 gives 10, 12 gives 20.
std::uint32_t AniRateToDelay(std::uint32_t rate);

}  // namespace mirabel

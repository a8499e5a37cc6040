// The program's own picture files (.mrb): the canvas, the GIF settings and every object with its
// name, position, flags, transparency and 32-bit pixels, without loss.
//
// Layout (little-endian): "MRB " "2000", a 36-byte header, one 76-byte record per object (back
// to front), then per object four PackBits planes (red, green, blue, alpha), each row packed on
// its own, top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "model/picture.h"
#include "platform/services/progress.h"

namespace mirabel {

inline constexpr std::size_t kNativeHeaderSize = 36;
inline constexpr std::size_t kNativeRecordSize = 76;
inline constexpr std::size_t kNativeNameSize = 48;

// Reads a native file into a picture the caller has reset: sets the canvas size and the GIF
// fields and appends one object per record (visibility and lock as stored, nothing selected,
// names as stored). Progress goes to the sink after each object. Returns false on an unreadable
// or malformed file; the picture is then left as it was.
bool ReadPictureFile(const std::string& path, CPicture& picture, ProgressSink* progress);
// The same from bytes in memory.
bool ReadPictureMemory(const std::uint8_t* data, std::size_t size, CPicture& picture,
                       ProgressSink* progress);

// Writes the picture as a native file. The file is written beside the target under a temporary
// name and renamed over it only when complete, so a failed save leaves an existing file intact.
bool WritePictureFile(const std::string& path, const CPicture& picture, ProgressSink* progress);
// The same bytes, into memory.
bool WritePictureMemory(const CPicture& picture, std::vector<std::uint8_t>& out,
                        ProgressSink* progress);

}  // namespace mirabel

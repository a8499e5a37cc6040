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
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel {

inline constexpr std::size_t kNativeHeaderSize = 36;
inline constexpr std::size_t kNativeRecordSize = 76;
inline constexpr std::size_t kNativeNameSize = 48;

// The header, field by field at its offset (little-endian in the file).
struct NativeHeader {
    char tag[4];                     // 0: "MRB "
    char version[4];                 // 4: "2000"
    std::uint32_t transparentColor;  // 8
    std::int32_t backgroundIndex;    // 12: the GIF background index
    std::int32_t canvasWidth;        // 16
    std::int32_t canvasHeight;       // 20
    std::uint16_t reserved1;         // 24: written 0, not read
    std::uint16_t frameDelay;        // 26
    std::uint8_t transparentIndex;   // 28: the GIF fields
    std::uint8_t controlFlags;       // 29
    std::uint8_t imageFlags;         // 30
    std::uint8_t reserved2;          // 31
    std::uint32_t count;             // 32: object records that follow
};
static_assert(sizeof(NativeHeader) == kNativeHeaderSize);

// One object's record, back to front in the file.
struct NativeRecord {
    std::uint32_t width, height;  // 0, 4
    char name[kNativeNameSize];   // 8: NUL-padded, not terminated when it fills the field
    std::int32_t x, y;            // 56, 60
    std::uint8_t visible;         // 64
    std::uint8_t locked;          // 65
    std::uint8_t transparency;    // 66
    std::uint8_t reserved;        // 67
    std::uint32_t offset;         // 68: the object's planes from the file's start
    std::uint32_t length;         // 72: their packed size
};
static_assert(sizeof(NativeRecord) == kNativeRecordSize);

// Reads a native file into a picture the caller has reset: sets the canvas size and the GIF
// fields and appends one object per record (visibility and lock as stored, nothing selected,
// names as stored). Progress goes to the sink after each object. Returns false on an unreadable
// or malformed file, with the reason in failure when given; the picture is then left as it was.
bool ReadPictureFile(const std::string& path, CPicture& picture, ProgressSink* progress,
                     Failure* failure = nullptr);
// The same from bytes in memory.
bool ReadPictureMemory(const std::uint8_t* data, std::size_t size, CPicture& picture,
                       ProgressSink* progress, Failure* failure = nullptr);

// Writes the picture as a native file. The file is written beside the target under a temporary
// name and renamed over it only when complete, so a failed save leaves an existing file intact.
bool WritePictureFile(const std::string& path, const CPicture& picture, ProgressSink* progress,
                      Failure* failure = nullptr);
// The same bytes, into memory.
bool WritePictureMemory(const CPicture& picture, std::vector<std::uint8_t>& out,
                        ProgressSink* progress, Failure* failure = nullptr);

}  // namespace mirabel

// The program's private clipboard block: "MRB " "2000", an item count, then per item its width,
// height, bit count, the transparency of the object it came from, the length of its pixel data
// and the data: one PackBits plane per byte of a pixel (red, green, blue, then alpha), each row
// packed on its own as in the native picture format. Positions are not stored.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "dib/dib.h"

namespace mirabel {

// One image on the clipboard and the transparency of the object it came from.
struct ClipboardItem {
    DibPtr dib;  // 32-bit
    std::uint8_t transparency = 0;
};

// An item to write: a 32-bit block that stays the caller's.
struct ClipboardPiece {
    const std::uint8_t* dib = nullptr;
    std::uint8_t transparency = 0;
};

inline constexpr std::size_t kClipboardHeaderSize = 12;
inline constexpr std::size_t kClipboardItemHeaderSize = 20;

// The block for the pieces in their order (bottom of the stack first).
std::vector<std::uint8_t> WriteClipboardBlock(const std::vector<ClipboardPiece>& pieces);

struct ClipboardRead {
    bool ok = false;
    std::vector<ClipboardItem> items;
    std::string reason;  // why the block was rejected
};

// Reads a whole block or nothing: a wrong tag or version, an item cut short or reaching past
// its data length, a bit count other than 32 or 24, a transparency above 255, or an image
// larger than a picture may hold rejects the block. 24-bit items come back as opaque 32-bit
// images, as every object holds.
ClipboardRead ReadClipboardPictures(const std::uint8_t* data, std::size_t size);

}  // namespace mirabel

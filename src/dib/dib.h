// PackedDib: one heap block in the device-independent-bitmap layout (40-byte header, optional
// bit-field masks or colour table, bottom-up rows padded to 4 bytes). Files, the clipboard and
// the codec library exchange these blocks as they are, so the bytes stay exactly that layout.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>

namespace mirabel {

// Largest image the system accepts, in pixels (16384 x 16384).
inline constexpr std::int64_t kMaxImagePixels = std::int64_t{1} << 28;

struct BitmapInfoHeader {
    std::uint32_t biSize;
    std::int32_t biWidth;
    std::int32_t biHeight;
    std::uint16_t biPlanes;
    std::uint16_t biBitCount;
    std::uint32_t biCompression;
    std::uint32_t biSizeImage;
    std::int32_t biXPelsPerMeter;
    std::int32_t biYPelsPerMeter;
    std::uint32_t biClrUsed;
    std::uint32_t biClrImportant;
};
static_assert(sizeof(BitmapInfoHeader) == 40);

inline constexpr std::uint32_t kBiRgb = 0;
inline constexpr std::uint32_t kBiBitFields = 3;

// Blocks are allocated with malloc and released with free, the allocator every holder shares.
struct DibFree {
    void operator()(std::uint8_t* p) const noexcept { std::free(p); }
};
// Owning handle of a PackedDib.
using DibPtr = std::unique_ptr<std::uint8_t, DibFree>;

// Header fields are read through a copy so that blocks inside file buffers need no alignment.
inline BitmapInfoHeader DibHeader(const std::uint8_t* dib) {
    BitmapInfoHeader h;
    std::memcpy(&h, dib, sizeof h);
    return h;
}
inline std::int32_t DibWidth(const std::uint8_t* dib) { return DibHeader(dib).biWidth; }
// Absolute height (negative heights mark top-down rows in outside blocks).
std::int32_t DibHeight(const std::uint8_t* dib);
inline int DibBitCount(const std::uint8_t* dib) { return DibHeader(dib).biBitCount; }

// Stride of one row in bytes for the given width and depth; -1 when it does not fit in 32 bits.
std::int64_t DibStride(std::int64_t width, int bitCount);
// Bytes of bit-field masks between a 40-byte header and the table or rows: 12 with bit fields.
// Longer headers (108, 124 bytes) hold the masks inside themselves, at byte 40.
std::size_t DibMasksAfterHeader(const BitmapInfoHeader& h);
// Number of colour-table entries of a block with this header (0 above 8 bits).
std::uint32_t DibTableEntries(const BitmapInfoHeader& h);
// Offset of the pixel rows from the start of the block.
std::size_t DibBitsOffset(const BitmapInfoHeader& h);
// Total size of a block computed from its header.
std::size_t DibSize(const std::uint8_t* dib);

std::uint8_t* DibBits(std::uint8_t* dib);
const std::uint8_t* DibBits(const std::uint8_t* dib);
// Colour table (blue, green, red, reserved entries), or null above 8 bits.
const std::uint8_t* DibColorTable(const std::uint8_t* dib);
std::uint8_t* DibColorTable(std::uint8_t* dib);

// Asks for huge pages under a large block that is about to be filled (CreateDib does it; a block
// grown by realloc needs it again). Advice only.
void AdviseHugePages(std::uint8_t* block, std::size_t size);
// Writes the header of a plain bottom-up block of this size and depth (as CreateDib makes it)
// at the start of block.
void WritePlainDibHeader(std::uint8_t* block, std::int32_t width, std::int32_t height, int bitCount,
                         int colorsUsed = 0);

// A new zero-filled block; null for non-positive sizes, images above 2^28 pixels, bit counts
// other than 1, 4, 8, 16, 24, 32, or when memory runs out.
DibPtr CreateDib(std::int32_t width, std::int32_t height, int bitCount, int colorsUsed);
// The same block with its colour table and pixels left as the memory came, for a caller that
// writes every byte of them (across threads: the first touch of a page then runs in parallel).
DibPtr CreateUnclearedDib(std::int32_t width, std::int32_t height, int bitCount, int colorsUsed);
DibPtr CopyDib(const std::uint8_t* dib);
// A block of dib's size with its header and colour table, the pixels left uncleared.
DibPtr CreateUnclearedLike(const std::uint8_t* dib);
DibPtr CreateTransparentDib(std::int32_t width, std::int32_t height);

// Checks a block that came from outside (a file, the clipboard) against the bytes it has:
// header size, planes, depth, compression, dimensions, table and rows must all fit in length.
// Returns the block's total size when valid.
std::optional<std::size_t> ValidateDib(const std::uint8_t* block, std::size_t length);

// Top-down access to a 32-bit block: pixel (x, y) with y = 0 the top row.
struct Dib32View {
    std::uint32_t* bits = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;

    std::uint32_t* Row(std::int32_t y) const {
        return bits + static_cast<std::ptrdiff_t>(height - 1 - y) * width;
    }
    bool Contains(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
};
// View of a 32-bit block (the block must be 32-bit with a positive height).
Dib32View View32(std::uint8_t* dib);
struct ConstDib32View {
    const std::uint32_t* bits = nullptr;
    std::int32_t width = 0;
    std::int32_t height = 0;

    const std::uint32_t* Row(std::int32_t y) const {
        return bits + static_cast<std::ptrdiff_t>(height - 1 - y) * width;
    }
    bool Contains(std::int32_t x, std::int32_t y) const {
        return x >= 0 && y >= 0 && x < width && y < height;
    }
};
ConstDib32View ConstView32(const std::uint8_t* dib);

// Rows of 32-bit pixels anywhere in memory, top row first, each stride pixels after the one
// above it (negative for a bottom-up block): a 32-bit block, a band of one, or a window's
// image, so that drawing can write where the pixels are shown.
struct PixelRows {
    std::uint32_t* first = nullptr;
    std::ptrdiff_t stride = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;

    std::uint32_t* Row(std::int32_t y) const { return first + y * stride; }
    // Rows y0 to y0 + count - 1, clipped to these rows.
    PixelRows Band(std::int32_t y0, std::int32_t count) const;
};
// The rows of a 32-bit block; empty for any other block.
PixelRows RowsOf(std::uint8_t* dib);

inline std::uint8_t AlphaOf(std::uint32_t px) { return static_cast<std::uint8_t>(px >> 24); }

// True when the point lies inside the 32-bit block and its alpha is not 0.
bool IsOpaqueAt(const std::uint8_t* dib32, std::int32_t x, std::int32_t y);

struct Margins {
    std::int32_t top = 0, left = 0, right = 0, bottom = 0;
    bool operator==(const Margins&) const = default;
};
Margins FindTransparentMargins(const std::uint8_t* dib32);
DibPtr CropDib(const std::uint8_t* dib32, std::int32_t left, std::int32_t top, std::int32_t right,
               std::int32_t bottom);

void FillCheckerboard(std::uint8_t* dib32, std::uint8_t red1, std::uint8_t green1,
                      std::uint8_t blue1, std::uint8_t red2, std::uint8_t green2,
                      std::uint8_t blue2, std::int32_t phaseX, std::int32_t phaseY);
// The same squares with every alpha set to 255, for surfaces that are shown as they are.
void FillCheckerboardOpaque(std::uint8_t* dib32, std::uint8_t red1, std::uint8_t green1,
                            std::uint8_t blue1, std::uint8_t red2, std::uint8_t green2,
                            std::uint8_t blue2, std::int32_t phaseX, std::int32_t phaseY);
void FillCheckerboardOpaque(const PixelRows& rows, std::uint8_t red1, std::uint8_t green1,
                            std::uint8_t blue1, std::uint8_t red2, std::uint8_t green2,
                            std::uint8_t blue2, std::int32_t phaseX, std::int32_t phaseY);

}  // namespace mirabel

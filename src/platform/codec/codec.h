// The plain single-image formats as functions from bytes to PackedDibs and back. Readers return a
// new block of the file's own depth (32 bits when the file carries transparency), bottom-up, or
// null on any failure; they never read outside the buffer they are given. Encoders append a
// complete file to `out` and return false when the image cannot be written. Every reader and
// writer says why it failed in `failure` when one is given ("BMP: width 0").
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel {

DibPtr LoadBmpMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress = nullptr,
                     Failure* failure = nullptr);
DibPtr LoadPcxMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress = nullptr,
                     Failure* failure = nullptr);
DibPtr LoadTgaMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress = nullptr,
                     Failure* failure = nullptr);
DibPtr LoadPngMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress = nullptr,
                     Failure* failure = nullptr);
DibPtr LoadJpegMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress = nullptr,
                      Failure* failure = nullptr);
DibPtr LoadTiffMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress = nullptr,
                      Failure* failure = nullptr);
// The merged image of an 8-bit RGB or greyscale PSD file (its image data section).
DibPtr LoadPsdCompositeMemory(const std::uint8_t* data, std::size_t size,
                              ProgressSink* progress = nullptr, Failure* failure = nullptr);

// Where a streaming writer sends its bytes, in order; false stops the write.
using ByteSink = std::function<bool(const std::uint8_t* data, std::size_t size)>;

// BMP at the block's depth: 1, 4, 8 with the colour table, 16 as 5-5-5, 24, 32. WriteBmp hands
// the header and then one stored row at a time to the sink, so that a file save needs no copy
// of the image; EncodeBmp collects the same bytes.
bool WriteBmp(const std::uint8_t* dib, const ByteSink& sink, ProgressSink* progress = nullptr,
              Failure* failure = nullptr);
// A 32-bit block as a 24-bit BMP, converted a row at a time (the same bytes as converting the
// block to 24 bits first, without that copy).
bool WriteTrueColourBmp(const std::uint8_t* dib32, const ByteSink& sink,
                        ProgressSink* progress = nullptr, Failure* failure = nullptr);
bool EncodeBmp(const std::uint8_t* dib, std::vector<std::uint8_t>& out,
               ProgressSink* progress = nullptr, Failure* failure = nullptr);
// PCX: palettised blocks as 8 bits with the 256-colour palette, everything else as 24 bits.
bool EncodePcx(const std::uint8_t* dib, std::vector<std::uint8_t>& out,
               ProgressSink* progress = nullptr, Failure* failure = nullptr);
// TGA flag bits of the export options.
inline constexpr std::uint32_t kTgaRle = 1;
inline constexpr std::uint32_t kTgaBottomUp = 2;
bool EncodeTga(const std::uint8_t* dib, std::uint32_t flags, std::vector<std::uint8_t>& out,
               ProgressSink* progress = nullptr, Failure* failure = nullptr);
bool EncodePng(const std::uint8_t* dib, std::vector<std::uint8_t>& out,
               ProgressSink* progress = nullptr, Failure* failure = nullptr);
// quality 0..100 (values outside are clamped).
bool EncodeJpeg(const std::uint8_t* dib, int quality, std::vector<std::uint8_t>& out,
                ProgressSink* progress = nullptr, Failure* failure = nullptr);

// TIFF compression codes of the export options.
enum TiffCompression : std::uint32_t {
    kTiffNone = 1,
    kTiffCcittG3 = 3,
    kTiffCcittG4 = 4,
    kTiffLzw = 5,
    kTiffJpeg = 7,
    kTiffAdobeDeflate = 8,
    kTiffDeflate = 32946,
};
// Writes through an open file descriptor, which it closes (also when it fails). Bilevel
// compressions reduce the image to black and white first; JPEG compression writes 24-bit colour.
bool WriteTiffToFd(int fd, const std::uint8_t* dib, std::uint32_t compression,
                   ProgressSink* progress = nullptr, Failure* failure = nullptr);

namespace codec {

// Sets the reason and returns null, for readers: `return Refuse(failure, "BMP: width 0")`.
std::nullptr_t Refuse(Failure* failure, std::string reason);
// The reason for a block that could not be allocated ("BMP: cannot allocate 9000 x 9000 pixels").
std::nullptr_t RefuseAllocation(const char* format, std::int64_t width, std::int64_t height,
                                Failure* failure);
// False, with "<format>width 0" or "... exceed the limit", unless 0 < width, 0 < height and
// width x height is within bytes::kMaxLoadPixels. `format` is the reason's prefix ("BMP: ").
bool CheckImageSize(const char* format, std::int64_t width, std::int64_t height, Failure* failure);
// Moves an encoder's bytes to the end of `out`.
void AppendOutput(std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& out);

// A block converted to 24 bits (any supported depth in), for writers that need true colour.
DibPtr To24Bit(const std::uint8_t* dib);
// A block whose colour table has the full 2^bits entries, zero-filled past `used`.
DibPtr CreatePalettised(std::int32_t width, std::int32_t height, int bits);
void SilenceTiffMessages();
// Fills a table with a grey ramp over `entries` entries.
void FillGreyTable(std::uint8_t* table, int entries);

}  // namespace codec

}  // namespace mirabel

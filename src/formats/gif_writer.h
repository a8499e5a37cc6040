// Single-image GIF89a writing: colour reduction to a table of at most 256 entries with one
// transparent index, and LZW encoding with a 5003-slot open-addressing hash.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "model/picture.h"
#include "platform/bytes/byte_writer.h"
#include "platform/services/failure.h"
#include "platform/services/progress.h"

namespace mirabel {

// Colour reduction of any block to a palettised one of bitCount bits with at most maxColors
// entries (biClrUsed holding the count); null on failure. The transform library supplies it.
using ColorReducer = DibPtr (*)(const std::uint8_t* dib, int bitCount, int maxColors);

// The smallest power of two that is at least n and at least 2 (n from 1 to 256).
int GifTableSize(int n);

// An index below tableSize used by no opaque pixel of a 1-, 4- or 8-bit image (a pixel whose
// mask bit is clear): preferred when free, else the lowest free one, else -1.
int FindFreeIndex(const std::uint8_t* image, const std::uint8_t* mask, int preferred,
                  int tableSize);

class CGifWriter {
public:
    explicit CGifWriter(ColorReducer reducer = nullptr) : reducer_(reducer) {}

    // image: any palettised or true-colour block; mask: 1-bit, set bits fully transparent, or
    // null. Both stay the caller's and must outlive the writer.
    void SetImage(const std::uint8_t* image, const std::uint8_t* mask, int preferredIndex);
    // Reduces colours and chooses the transparent index and the table size.
    bool Prepare();
    // Starts the output; the file is written when Close succeeds.
    bool Create(const std::string& path);
    // Starts an output kept in memory (Bytes()).
    void CreateInMemory();

    void WriteScreen(int width, int height, const std::uint8_t* colorTable, int colorCount,
                     int tableSize, int bitsPerPixel, int backgroundIndex);
    void WriteImageHeader(int left, int top, bool interlaced, bool localTable, int disposal,
                          std::uint16_t delay);
    void WriteImageData(ProgressSink* progress);
    void WriteBlockTerminator() { out_.U8(0); }
    void WriteTrailer() { out_.U8(0x3B); }
    // Writes the file (replacing any old one only once complete); true in memory mode.
    bool Close();

    // The 8-bit (or 1- or 4-bit) image actually written, valid after Prepare.
    const std::uint8_t* Image() const { return image8_; }
    int TransparentIndex() const { return transparentIndex_; }
    int TableSize() const { return tableSize_; }
    int ColorCount() const;
    const std::vector<std::uint8_t>& Bytes() const { return out_.Buffer(); }

private:
    ColorReducer reducer_;
    const std::uint8_t* source_ = nullptr;
    const std::uint8_t* mask_ = nullptr;
    DibPtr reduced_;
    const std::uint8_t* image8_ = nullptr;
    int transparentIndex_ = -1;
    int tableSize_ = 2;
    bool interlaced_ = false;
    std::string path_;
    bool toFile_ = false;
    bytes::ByteWriter out_;

    int initCodeSize_ = 3;  // LZW minimum code size + 1
};

struct GifWriteOptions {
    int preferredTransparentIndex = 0;
    int backgroundIndex = 0;
    bool interlaced = false;
    std::uint16_t delay = 0;
    ColorReducer reducer = nullptr;
};

// The whole single-image file from a merged image and its mask, as the GIF export writes it.
bool EncodeGifImage(const std::uint8_t* image, const std::uint8_t* mask,
                    const GifWriteOptions& options, std::vector<std::uint8_t>& out,
                    ProgressSink* progress, Failure* failure = nullptr);
bool WriteGifImageFile(const std::string& path, const std::uint8_t* image, const std::uint8_t* mask,
                       const GifWriteOptions& options, ProgressSink* progress,
                       Failure* failure = nullptr);

// The GIF export: the picture merged on white with its transparent colour, its transparent and
// background indices and the low 16 bits of its frame delay.
bool WriteGifFile(const CPicture& picture, const std::string& path, bool interlaced,
                  ColorReducer reducer, ProgressSink* progress, Failure* failure = nullptr);

}  // namespace mirabel

// The GIF writer's image encoder: the rows of a 1-, 4- or 8-bit image (a set mask bit makes a
// pixel the transparent index) become LZW codes with a 5003-slot open-addressing hash, appended
// least significant bit first, and the code stream is cut into sub-blocks of 254 bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/services/progress.h"

namespace mirabel {

class GifEncoder {
public:
    // image: a palettised block; mask: 1-bit of the same size or null. initCodeSize is the LZW
    // minimum code size plus one. Both blocks stay the caller's.
    GifEncoder(const std::uint8_t* image, const std::uint8_t* mask, int transparentIndex,
               int initCodeSize, bool interlaced);

    // Appends the image data's sub-blocks (without the terminating empty block) to out.
    void Encode(std::vector<std::uint8_t>& out, ProgressSink* progress);

private:
    // The code writer: the bits not yet stored, where the next four bytes go, the code size and
    // the next free code. Encode keeps it in a local, which the stores through the stream and
    // the table cannot alias.
    struct Codes {
        std::uint8_t* at = nullptr;
        std::uint64_t acc = 0;
        int accBits = 0;
        int initCodeSize = 0, clear = 0;
        int codeSize = 0, maxCode = 0, nextFree = 0;
        bool clearFlag = false;

        void Emit(int code);
        void Flush();
    };

    // The indices of row y (top-down), read from the image or built in rowBuffer_.
    const std::uint8_t* RowIndices(int y);
    // Feeds one row's indices to the hash, emitting a code whenever a string ends; current is
    // the code of the string being extended, -1 before the first pixel.
    void EncodeRow(Codes& c, int& current, const std::uint8_t* row);
    void PutSubBlocks(std::vector<std::uint8_t>& out) const;

    const std::uint8_t* pix_;
    const std::uint8_t* mbits_;
    int width_, height_, bits_;
    std::size_t stride_, maskStride_;
    std::uint8_t transparent_;
    bool interlaced_;

    std::unique_ptr<std::uint8_t[]> stream_;  // uninitialised; filled from the front
    std::vector<std::uint32_t> table_;
    std::vector<std::uint8_t> rowBuffer_;
    Codes codes_;
};

}  // namespace mirabel

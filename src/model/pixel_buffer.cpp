/*
 * Swaps the pixel block a buffer owns, keeping the cached size, depth and bits pointer in step
 * with it, and reads single pixels.
 */
#include "model/pixel_buffer.h"

namespace mirabel {

DibPtr CPixelBuffer::SetDib(DibPtr dib) {
    DibPtr old = std::move(dib_);
    dib_ = std::move(dib);
    if (!dib_) {
        width_ = height_ = bitCount_ = 0;
        bits_ = nullptr;
    } else {
        width_ = static_cast<std::uint32_t>(DibWidth(dib_.get()));
        height_ = static_cast<std::uint32_t>(DibHeight(dib_.get()));
        bitCount_ = static_cast<std::uint32_t>(DibBitCount(dib_.get()));
        bits_ = DibBits(dib_.get());
    }
    return old;
}

// Also 0 without a 32-bit block, so the result cannot be told from a pixel whose value is 0.
std::uint32_t CPixelBuffer::GetPixel(std::int32_t x, std::int32_t y) const {
    if (!dib_ || bitCount_ != 32) return 0;
    const ConstDib32View v = ConstView32(dib_.get());
    return v.Contains(x, y) ? v.Row(y)[x] : 0;
}

}  // namespace mirabel

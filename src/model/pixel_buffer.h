// The content of one object: its 32-bit pixels, its name and its selection mark.
#pragma once

#include <cstdint>
#include <string>

#include "dib/dib.h"
#include "model/ref_object.h"

namespace mirabel {

class CPixelBuffer : public CRefObject {
public:
    CPixelBuffer() = default;

    // Replaces the held block and returns the previous one: dropping the result frees it, keeping
    // it (an undo action does) keeps it alive. A null block clears every cached field.
    DibPtr SetDib(DibPtr dib);

    std::uint32_t Width() const { return width_; }
    std::uint32_t Height() const { return height_; }
    std::uint32_t BitCount() const { return bitCount_; }
    const std::uint8_t* Dib() const { return dib_.get(); }
    std::uint8_t* Dib() { return dib_.get(); }
    std::uint8_t* Bits() { return bits_; }
    const std::uint8_t* Bits() const { return bits_; }

    // The 32-bit pixel at top-down (x, y), or 0 outside the buffer.
    std::uint32_t GetPixel(std::int32_t x, std::int32_t y) const;

    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    bool Selected() const { return selected_ != 0; }
    void SetSelected(bool selected) { selected_ = selected ? 1 : 0; }

private:
    std::uint32_t width_ = 0;
    std::uint32_t height_ = 0;
    std::uint32_t bitCount_ = 0;
    DibPtr dib_;
    std::uint8_t* bits_ = nullptr;
    std::string name_;
    std::uint32_t selected_ = 0;
};

}  // namespace mirabel

// One object of a picture: where its content sits, whether it is visible or locked and how
// transparent it is drawn. The content is a referenced CPixelBuffer.
#pragma once

#include <cstdint>
#include <string>

#include "dib/dib.h"
#include "dib/geometry.h"
#include "model/pixel_buffer.h"
#include "model/ref_object.h"

namespace mirabel {

class CImageObject : public CRefObject {
public:
    CImageObject() = default;
    ~CImageObject() override;

    // Releases the old buffer and references the new one (null allowed).
    void SetBuffer(CPixelBuffer* buffer);
    CPixelBuffer* Buffer() const { return buffer_; }

    std::int32_t X() const { return x_; }
    std::int32_t Y() const { return y_; }
    Point Position() const { return {x_, y_}; }
    void SetPosition(std::int32_t x, std::int32_t y) {
        x_ = x;
        y_ = y;
    }
    bool Visible() const { return visible_ != 0; }
    void SetVisible(bool v) { visible_ = v ? 1 : 0; }
    bool Locked() const { return locked_ != 0; }
    void SetLocked(bool v) { locked_ = v ? 1 : 0; }
    std::uint8_t Transparency() const { return static_cast<std::uint8_t>(transparency_); }
    void SetTransparency(std::uint8_t t) { transparency_ = t; }
    void SetFallbackSize(std::int32_t w, std::int32_t h) {
        fallbackWidth_ = w;
        fallbackHeight_ = h;
    }
    Size FallbackSize() const { return {fallbackWidth_, fallbackHeight_}; }

    // True when the object's buffer is marked selected.
    bool Selected() const { return buffer_ && buffer_->Selected(); }

    // The buffer's size, or the fallback size without a buffer.
    Size GetSize() const;
    // (x, y, x + width, y + height), right and bottom exclusive.
    Rect GetRect() const;
    // Inside the rectangle and, when there are pixels, on a pixel whose alpha is not 0.
    bool HitTest(Point canvasPoint) const;

private:
    std::int32_t fallbackWidth_ = 0, fallbackHeight_ = 0;
    std::int32_t x_ = 0, y_ = 0;
    std::uint32_t locked_ = 0;
    CPixelBuffer* buffer_ = nullptr;
    std::uint32_t visible_ = 0;
    std::uint32_t transparency_ = 0;
};

// Makes an object from a block: a new hidden, unlocked, opaque object at (0, 0) whose new buffer
// holds dib and name. The caller places it and sets the flags its source records.
RefPtr<CImageObject> MakeImageObject(DibPtr dib, std::string name = {});

}  // namespace mirabel

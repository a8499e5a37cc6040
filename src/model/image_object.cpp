/*
 * Ties a placed object to the pixel buffer it holds a counted reference to, and answers size and
 * hit questions from that buffer, or from the fallback size without one.
 */
#include "model/image_object.h"

namespace mirabel {

CImageObject::~CImageObject() { SetBuffer(nullptr); }

RefPtr<CImageObject> MakeImageObject(DibPtr dib, std::string name) {
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(std::move(dib));
    buffer->SetName(std::move(name));
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    return object;
}

void CImageObject::SetBuffer(CPixelBuffer* buffer) {
    // The new reference comes first, so setting the buffer already held cannot destroy it.
    if (buffer) buffer->AddRef();
    if (buffer_) buffer_->Release();
    buffer_ = buffer;
}

Size CImageObject::GetSize() const {
    if (!buffer_) return {fallbackWidth_, fallbackHeight_};
    return {static_cast<std::int32_t>(buffer_->Width()),
            static_cast<std::int32_t>(buffer_->Height())};
}

Rect CImageObject::GetRect() const {
    const Size s = GetSize();
    return {x_, y_, std::int64_t{x_} + s.width, std::int64_t{y_} + s.height};
}

bool CImageObject::HitTest(Point p) const {
    if (!GetRect().Contains(p.x, p.y)) return false;
    // Without pixels to look at, the whole rectangle counts as hit.
    if (!buffer_ || !buffer_->Dib()) return true;
    return IsOpaqueAt(buffer_->Dib(), static_cast<std::int32_t>(std::int64_t{p.x} - x_),
                      static_cast<std::int32_t>(std::int64_t{p.y} - y_));
}

}  // namespace mirabel

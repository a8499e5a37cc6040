/*
 * Each layer moves the block on: AddObjectTo calls MakeObject, which calls SetUpObject, where a
 * new pixel buffer takes it over. The caller's DibPtr is given up on the way.
 */
#include "support/objects.h"

#include <utility>

namespace mirabel::test {

DibPtr SolidDib(std::int32_t w, std::int32_t h, std::uint32_t argb) {
    DibPtr dib = CreateDib(w, h, 32, 0);
    Dib32View v = View32(dib.get());
    for (std::int32_t y = 0; y < h; ++y)
        for (std::int32_t x = 0; x < w; ++x) v.Row(y)[x] = argb;
    return dib;
}

// The list must hold at least w * h values, as the index is not checked: with w 4, pixel (1, 2) is
// px[9].
DibPtr MakeDib32(int w, int h, const std::vector<std::uint32_t>& px) {
    DibPtr d = CreateDib(w, h, 32, 0);
    Dib32View v = View32(d.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.Row(y)[x] = px[static_cast<std::size_t>(y * w + x)];
    return d;
}

// Name and selection are set on the buffer, the rest on the object, so objects that shared a
// buffer would share those two.
void SetUpObject(CImageObject& object, DibPtr dib, const ObjectProps& props) {
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(std::move(dib));
    buffer->SetName(props.name);
    buffer->SetSelected(props.selected);
    object.SetBuffer(buffer.get());
    object.SetPosition(props.x, props.y);
    object.SetVisible(props.visible);
    object.SetLocked(props.locked);
    object.SetTransparency(props.transparency);
}

RefPtr<CImageObject> MakeObject(DibPtr dib, const ObjectProps& props) {
    auto object = MakeRef<CImageObject>();
    SetUpObject(*object, std::move(dib), props);
    return object;
}

CImageObject* AddObjectTo(CPicture& picture, DibPtr dib, const ObjectProps& props) {
    RefPtr<CImageObject> object = MakeObject(std::move(dib), props);
    picture.objects.AddTail(object.get());
    return object.get();
}

}  // namespace mirabel::test

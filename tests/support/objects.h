// Building the blocks, objects and pictures that tests start from.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "model/image_object.h"
#include "model/picture.h"
#include "model/pixel_buffer.h"
#include "model/ref_object.h"

namespace mirabel::test {

// How an object starts; what is not given keeps the model's default.
struct ObjectProps {
    std::string name = {};
    std::int32_t x = 0, y = 0;
    bool visible = false;
    bool locked = false;
    bool selected = false;
    std::uint8_t transparency = 0;
};

// A 32-bit block of one pixel value (0xAARRGGBB), w x h.
DibPtr SolidDib(std::int32_t w, std::int32_t h, std::uint32_t argb);
// A 32-bit block filled from a top-down list of 0xAARRGGBB pixels.
DibPtr MakeDib32(int w, int h, const std::vector<std::uint32_t>& px);

// Gives the object a buffer of its own holding the block, and the properties.
void SetUpObject(CImageObject& object, DibPtr dib, const ObjectProps& props = {});
// A new object so set up.
RefPtr<CImageObject> MakeObject(DibPtr dib, const ObjectProps& props = {});
// A new object so set up on top of the picture's stack; the picture holds it.
CImageObject* AddObjectTo(CPicture& picture, DibPtr dib, const ObjectProps& props = {});

}  // namespace mirabel::test

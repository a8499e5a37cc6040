// Any bytes through the GIF reader, as the import and as the 8-bit preview.
#include <cstddef>
#include <cstdint>

#include "formats/gif_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::CPicture picture;
    mirabel::Failure failure;  // the reasons are built on every path too
    mirabel::ReadGifMemory(data, size, picture, nullptr, &failure);
    mirabel::CGifReader preview;
    if (preview.OpenMemory(data, size)) {
        mirabel::RefPtr<mirabel::CImageObject> object;
        std::uint8_t controlFlags, imageFlags;
        std::uint16_t delay;
        int transparent;
        preview.ReadNextImage(object, controlFlags, imageFlags, delay, transparent, true, nullptr);
    }
    return 0;
}

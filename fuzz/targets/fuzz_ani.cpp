// Any bytes through the animated-cursor reader.
#include <cstddef>
#include <cstdint>

#include "formats/icon_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::CPicture picture;
    mirabel::Failure failure;  // the reasons are built on every path too
    mirabel::ReadAnimatedCursorMemory(picture, data, size, nullptr, nullptr, &failure);
    return 0;
}

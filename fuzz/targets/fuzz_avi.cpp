// Any bytes through the AVI header probe and the frame import.
#include <cstddef>
#include <cstdint>

#include "formats/avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::CPicture picture;
    mirabel::Failure failure;  // the reasons are built on every path too
    mirabel::ReadAviMemory(picture, data, size, nullptr, &failure);
    return 0;
}

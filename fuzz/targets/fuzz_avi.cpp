// Any bytes through the AVI header probe and the frame import.
#include <cstddef>
#include <cstdint>

#include "formats/avi_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::CPicture picture;
    mirabel::ReadAviMemory(picture, data, size, nullptr);
    return 0;
}

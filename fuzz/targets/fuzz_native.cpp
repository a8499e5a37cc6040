// Any bytes through the native picture reader.
#include <cstddef>
#include <cstdint>

#include "formats/native_format.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::CPicture picture;
    mirabel::Failure failure;  // the reasons are built on every path too
    mirabel::ReadPictureMemory(data, size, picture, nullptr, &failure);
    return 0;
}

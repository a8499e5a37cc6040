// Any bytes through the codec library's BMP reader.
#include <cstddef>
#include <cstdint>

#include "platform/codec/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::LoadBmpMemory(data, size, nullptr);
    return 0;
}

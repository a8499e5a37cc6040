// Any bytes through the codec library's PCX reader.
#include <cstddef>
#include <cstdint>

#include "platform/codec/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::LoadPcxMemory(data, size, nullptr);
    return 0;
}

// Any bytes through the codec library's PSD composite reader.
#include <cstddef>
#include <cstdint>

#include "platform/codec/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::LoadPsdCompositeMemory(data, size, nullptr);
    return 0;
}

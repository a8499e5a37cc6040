// Any bytes through the codec library's JPEG reader. A refused input must say why, and an
// accepted one must leave the reason empty.
#include <cstddef>
#include <cstdint>

#include "platform/codec/codec.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::Failure failure;
    const mirabel::DibPtr dib = mirabel::LoadJpegMemory(data, size, nullptr, &failure);
    if (!dib == failure.Empty()) __builtin_trap();
    return 0;
}

// Any bytes through the codec library's JPEG reader. A refused input must say why, and an
// accepted one must leave the reason empty.
#include <cstddef>
#include <cstdint>

#include "platform/codec/codec.h"

namespace {

// The pixel count the first frame header declares, or 0. libjpeg decodes a truncated image of
// any size within the reader's limit (filling what is missing), so the time an input costs
// follows the declared size rather than the input; the fuzzer skips the large ones to keep its
// runs short. The size limit itself is tested by the unit tests.
std::uint64_t DeclaredPixels(const std::uint8_t* data, std::size_t size) {
    std::size_t i = 2;
    while (i + 9 <= size && data[i] == 0xFF) {
        const std::uint8_t marker = data[i + 1];
        if (marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC)
            return static_cast<std::uint64_t>((data[i + 5] << 8) | data[i + 6]) *
                   static_cast<std::uint64_t>((data[i + 7] << 8) | data[i + 8]);
        i += 2 + ((data[i + 2] << 8) | data[i + 3]);
    }
    return 0;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (DeclaredPixels(data, size) > (std::uint64_t{1} << 22)) return 0;
    mirabel::Failure failure;
    const mirabel::DibPtr dib = mirabel::LoadJpegMemory(data, size, nullptr, &failure);
    if (!dib == failure.Empty()) __builtin_trap();
    return 0;
}

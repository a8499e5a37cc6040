// Any bytes through the PSD probe and the layered PSD reader.
#include <cstddef>
#include <cstdint>

#include "formats/psd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::ProbePsdMemory(data, size);
    mirabel::CPicture picture;
    mirabel::ReadLayeredPsdMemory(picture, data, size, nullptr);
    return 0;
}

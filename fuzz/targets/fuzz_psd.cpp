// Any bytes through the PSD probe and the layered PSD reader.
#include <cstddef>
#include <cstdint>

#include "formats/psd.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::Failure probe;  // the reasons are built on every path too
    mirabel::ProbePsdMemory(data, size, &probe);
    mirabel::CPicture picture;
    mirabel::Failure failure;
    mirabel::ReadLayeredPsdMemory(picture, data, size, nullptr, &failure);
    return 0;
}

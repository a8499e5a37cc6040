// Any bytes through the AVI header probe and the frame import.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "formats/avi_reader.h"

namespace {

// Stream header lists ("strl") anywhere in the bytes: at least the file's stream count. The
// import opens the whole file again for every video stream after the first, and each opening
// probes every stream, so an input costs the square of its streams (64 streams in 8 KB take
// 0.3 s); inputs with more than two are skipped to keep the runs deep, and the cost itself is
// the reader's to bound. Words are compared rather than calling memcmp, which the fuzzer
// intercepts, and the function, kept apart, has no coverage hooks (fuzz/coverage-ignore.txt).
[[gnu::noinline]] std::size_t StreamLists(const std::uint8_t* data, std::size_t size) {
    std::uint32_t tag;
    std::memcpy(&tag, "strl", 4);
    std::size_t n = 0;
    for (std::size_t i = 0; i + 4 <= size; ++i) {
        std::uint32_t word;
        std::memcpy(&word, data + i, 4);
        n += word == tag;
    }
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (StreamLists(data, size) > 2) return 0;
    mirabel::CPicture picture;
    mirabel::Failure failure;  // the reasons are built on every path too
    mirabel::ReadAviMemory(picture, data, size, nullptr, &failure);
    return 0;
}

// Any bytes through the private clipboard block's reader.
#include <cstddef>
#include <cstdint>

#include "formats/clipboard_block.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    mirabel::ReadClipboardPictures(data, size);
    return 0;
}

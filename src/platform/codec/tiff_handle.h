// Owners of the codec's libtiff handles (file descriptors: platform/io), and the capture of
// libtiff's error text for the failure reason ("TIFF: LZWDecode: Corrupted LZW table at scanline
// 3").
#pragma once

#include <tiffio.h>
#include <unistd.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/io/unique_fd.h"

namespace mirabel::codec {

using mirabel::UniqueFd;

struct TiffCloser {
    void operator()(TIFF* t) const { TIFFClose(t); }
};
using TiffPtr = std::unique_ptr<TIFF, TiffCloser>;

// Open options that send a handle's errors to `message` (the first one is kept) and drop its
// warnings, instead of the library's process-wide handlers.
class TiffErrors {
public:
    TiffErrors();
    ~TiffErrors();
    TiffErrors(const TiffErrors&) = delete;
    TiffErrors& operator=(const TiffErrors&) = delete;

    TIFFOpenOptions* Options() const { return options_; }
    // Refuses any single allocation of libtiff's above `bytes` for handles opened with these.
    void LimitAllocation(std::uint64_t bytes);
    // libtiff's first error message for the handle; empty when there was none.
    const std::string& Message() const { return message_; }
    // "TIFF: " + the message, or "TIFF: " + fallback when libtiff said nothing.
    std::string Reason(const char* fallback) const;

private:
    static int OnError(TIFF*, void* self, const char* module, const char* format, va_list args);
    static int OnWarning(TIFF*, void*, const char*, const char*, va_list) { return 1; }

    TIFFOpenOptions* options_;
    std::string message_;
};

// A file in memory for libtiff's client interface: reads `data`, and when `grow` is given,
// writes into that buffer (data and size then follow it), so one kind of handle serves both
// decoding a buffer and encoding into one.
struct TiffMemoryFile {
    const std::uint8_t* data = nullptr;
    std::uint64_t size = 0;
    std::uint64_t pos = 0;
    std::vector<std::uint8_t>* grow = nullptr;
};
// mode as for TIFFOpen ("rm", "w"); the file must outlive the handle.
TIFF* OpenTiffMemory(TiffMemoryFile& file, const char* mode, const TiffErrors& errors);

}  // namespace mirabel::codec

// What a file may ask of the picture: every image and the canvas positive and at most 2^28
// pixels, all images of one file together at most 2^30 pixels, positions within +-2^30. The
// checks run on header values, before anything is allocated. Every reader (the program's own
// formats, the native format and the codec library's) shares these numbers.
#pragma once

#include <cstdint>
#include <string>

#include "dib/dib.h"

namespace mirabel::bytes {

// The largest image a reader accepts. The fuzz build defines MIRABEL_FUZZ_PIXEL_LIMIT to a far
// smaller number: a few bytes may claim any size within the limit, and a fuzzer that allocates
// and fills a quarter of a gigapixel for them spends its time in memset instead of the parsers.
#ifdef MIRABEL_FUZZ_PIXEL_LIMIT
inline constexpr std::int64_t kMaxLoadPixels = MIRABEL_FUZZ_PIXEL_LIMIT;
static_assert(kMaxLoadPixels > 0 && kMaxLoadPixels <= kMaxImagePixels);
#else
inline constexpr std::int64_t kMaxLoadPixels = kMaxImagePixels;
#endif
inline constexpr std::int64_t kMaxFilePixels = 4 * kMaxLoadPixels;
inline constexpr std::int64_t kMaxPosition = std::int64_t{1} << 30;

inline bool ImageSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxLoadPixels && height <= kMaxLoadPixels &&
           width * height <= kMaxLoadPixels;
}

// Why ImageSizeAllowed refuses a size, in the words of a failure reason ("width 0",
// "70000 x 70000 pixels beyond the limit of 268435456"); empty when it is allowed.
inline std::string SizeProblem(std::int64_t width, std::int64_t height) {
    if (width <= 0) return "width " + std::to_string(width);
    if (height <= 0) return "height " + std::to_string(height);
    if (ImageSizeAllowed(width, height)) return {};
    return std::to_string(width) + " x " + std::to_string(height) + " pixels beyond the limit of " +
           std::to_string(kMaxLoadPixels);
}

inline bool PositionAllowed(std::int64_t x, std::int64_t y) {
    return x >= -kMaxPosition && x <= kMaxPosition && y >= -kMaxPosition && y <= kMaxPosition;
}

// The pixels one file has claimed so far.
class PixelBudget {
public:
    // False when the image would take the file past its total.
    bool Take(std::int64_t width, std::int64_t height) {
        if (!ImageSizeAllowed(width, height)) return false;
        if (used_ + width * height > kMaxFilePixels) return false;
        used_ += width * height;
        return true;
    }
    std::int64_t Used() const { return used_; }
    // Why Take refuses a size (SizeProblem, or the file's total); empty when it would not.
    std::string Problem(std::int64_t width, std::int64_t height) const {
        std::string size = SizeProblem(width, height);
        if (!size.empty() || used_ + width * height <= kMaxFilePixels) return size;
        return "images together beyond the limit of " + std::to_string(kMaxFilePixels) + " pixels";
    }

private:
    std::int64_t used_ = 0;
};

}  // namespace mirabel::bytes

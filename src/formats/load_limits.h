// What a file may ask of the picture: every image and the canvas positive and at most 2^28
// pixels, all images of one file together at most 2^30 pixels, positions within +-2^30. The
// checks run on header values, before anything is allocated.
#pragma once

#include <cstdint>

#include "dib/dib.h"

namespace mirabel::formats {

inline constexpr std::int64_t kMaxFilePixels = std::int64_t{1} << 30;
inline constexpr std::int64_t kMaxPosition = std::int64_t{1} << 30;

inline bool ImageSizeAllowed(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImagePixels && height <= kMaxImagePixels &&
           width * height <= kMaxImagePixels;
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

private:
    std::int64_t used_ = 0;
};

}  // namespace mirabel::formats

// Sunspot: brightens towards a light point with a quadratic fall-off.
#include <algorithm>

#include "effects/kernel_support.h"
#include "effects/kernels.h"

namespace mirabel {

using kernels::PrepareSameSize;
using kernels::SameSizeKernel;

// horizontal is a percentage from the left column and vertical one from the last row upwards: on a
// 101 x 101 image, 25 and 100 give x = 25, y = 0.
SunspotCentre SunspotLightPoint(int width, int height, int horizontal, int vertical) {
    SunspotCentre c;
    c.x = static_cast<int>(std::int64_t{width - 1} * horizontal / 100);
    // Evaluated as a double on purpose: vertical 80 on 101 rows gives 19.999... and row 19.
    c.y = static_cast<int>((1.0 - vertical * 0.01) * (height - 1));
    return c;
}

DibPtr SunspotDib(const std::uint8_t* dib, int horizontal, int vertical, int brightness) {
    SameSizeKernel io = PrepareSameSize(dib);
    if (!io) return nullptr;
    const ConstDib32View& src = io.src;
    const Dib32View& dst = io.dst;
    const std::int32_t w = src.width, h = src.height;
    const SunspotCentre c = SunspotLightPoint(w, h, horizontal, vertical);
    const std::int64_t left = c.x, right = std::int64_t{w} - 1 - c.x;
    const std::int64_t top = c.y, bottom = std::int64_t{h} - 1 - c.y;
    // Squared distance to the farthest corner. No pixel lies farther from the light point than
    // that, so the fall-off factor below stays within 0..1.
    const std::int64_t far =
        std::max({left * left + top * top, right * right + top * top,
                  right * right + bottom * bottom, left * left + bottom * bottom});
    const double farD = static_cast<double>(far);

    ParallelRows(h, w, [&](std::int32_t first, std::int32_t last) {
        for (std::int32_t y = first; y < last; ++y) {
            const std::uint32_t* s = src.Row(y);
            std::uint32_t* d = dst.Row(y);
            const std::int64_t dy = std::int64_t{y} - c.y;
            for (std::int32_t x = 0; x < w; ++x) {
                const std::int64_t dx = std::int64_t{x} - c.x;
                const std::int64_t dist = dx * dx + dy * dy;
                // A 1 x 1 image has no far corner (0 / 0); its one pixel is the light point.
                const int gain =
                    far == 0
                        ? brightness
                        : static_cast<int>((1.0 - static_cast<double>(dist) / farD) * brightness);
                const std::uint32_t p = s[x];
                // Both ends are clamped, since a negative brightness makes the gain negative; an
                // unclamped value would spill into the neighbouring channel when packed.
                auto up = [gain](std::uint32_t v) -> std::uint32_t {
                    const int r = static_cast<int>(v) + gain;
                    return static_cast<std::uint32_t>(r < 0 ? 0 : (r > 255 ? 255 : r));
                };
                // Alpha is copied unchanged.
                d[x] = (p & 0xFF000000u) | (up((p >> 16) & 0xFF) << 16) |
                       (up((p >> 8) & 0xFF) << 8) | up(p & 0xFF);
            }
        }
    });
    return std::move(io.out);
}

}  // namespace mirabel

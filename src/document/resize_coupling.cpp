/*
 * Keeps the pixel and percent boxes of both axes in step. SetValue() clamps the new value to its
 * own box, derives the other unit of that axis, and with the ratio kept moves the other axis too.
 * The limits are fixed at construction.
 */
#include "document/resize_coupling.h"

#include <algorithm>
#include <cstdint>

namespace mirabel {

namespace {

// Takes 64 bits because products such as 50000 x 50000 overflow an int. Raising hi to lo avoids
// std::clamp's undefined case.
int Clamp(std::int64_t v, int lo, int hi) {
    return int(std::clamp<std::int64_t>(v, lo, std::max(lo, hi)));
}

// Percent limits of one axis: 100 / size rounded up, max(2000, size) x 100 / size truncated.
ResizeBox PercentBox(int size) {
    // A size of 30 gives 4 to 6666 percent. Rounding the minimum up keeps it at one pixel or more:
    // 3 percent of 30 would truncate to 0. The size must not be zero.
    const int maxPx = std::max(2000, size);
    return {int((100 + std::int64_t(size) - 1) / size), int(std::int64_t(maxPx) * 100 / size), 100};
}

}  // namespace

ResizeCoupling::ResizeCoupling(int w0, int h0, bool keepRatio)
    : w0_(std::max(1, w0)), h0_(std::max(1, h0)), keepRatio_(keepRatio) {
    widthPx_ = {1, std::max(2000, w0_), w0_};
    heightPx_ = {1, std::max(2000, h0_), h0_};
    widthPct_ = PercentBox(w0_);
    heightPct_ = PercentBox(h0_);
}

const ResizeBox& ResizeCoupling::Box(ResizeField field) const {
    // The cast is sound because BoxRef() only selects a member and writes nothing.
    return const_cast<ResizeCoupling*>(this)->BoxRef(field);
}

ResizeBox& ResizeCoupling::BoxRef(ResizeField field) {
    switch (field) {
        case ResizeField::WidthPixels:
            return widthPx_;
        case ResizeField::HeightPixels:
            return heightPx_;
        case ResizeField::WidthPercent:
            return widthPct_;
        case ResizeField::HeightPercent:
            return heightPct_;
    }
    return widthPx_;
}

void ResizeCoupling::SetValue(ResizeField field, int v) {
    ResizeBox& box = BoxRef(field);
    v = Clamp(v, box.minimum, box.maximum);
    box.value = v;
    const int maxW = std::max(2000, w0_), maxH = std::max(2000, h0_);
    switch (field) {
        case ResizeField::WidthPixels:
            // One pixel of 300 truncates to 0 percent, so 1 is the floor.
            widthPct_.value = std::max<int>(1, int(std::int64_t(v) * 100 / w0_));
            if (keepRatio_) {
                heightPct_.value = Clamp(widthPct_.value, heightPct_.minimum, heightPct_.maximum);
                // Computed from the pixels, not the truncated percentage: 300 x 200 at width 200
                // gives height 133, where 66 percent would give 132.
                heightPx_.value = Clamp(std::int64_t(h0_) * v / w0_, 1, maxH);
            }
            break;
        case ResizeField::HeightPixels:
            heightPct_.value = std::max<int>(1, int(std::int64_t(v) * 100 / h0_));
            if (keepRatio_) {
                widthPct_.value = Clamp(heightPct_.value, widthPct_.minimum, widthPct_.maximum);
                widthPx_.value = Clamp(std::int64_t(w0_) * v / h0_, 1, maxW);
            }
            break;
        case ResizeField::WidthPercent:
            widthPx_.value = Clamp(std::int64_t(w0_) * v / 100, 1, maxW);
            if (keepRatio_) {
                // Each axis has its own limits. On a 100 x 4000 canvas, 500 percent width gives
                // 500 pixels, while the height stays at 100 percent and 4000 pixels.
                heightPct_.value = Clamp(v, heightPct_.minimum, heightPct_.maximum);
                heightPx_.value = Clamp(std::int64_t(h0_) * v / 100, 1, maxH);
            }
            break;
        case ResizeField::HeightPercent:
            heightPx_.value = Clamp(std::int64_t(h0_) * v / 100, 1, maxH);
            if (keepRatio_) {
                widthPct_.value = Clamp(v, widthPct_.minimum, widthPct_.maximum);
                widthPx_.value = Clamp(std::int64_t(w0_) * v / 100, 1, maxW);
            }
            break;
    }
}

}  // namespace mirabel

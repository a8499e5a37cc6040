#include "document/properties_sizing.h"

#include <algorithm>
#include <cstdint>

namespace mirabel {

namespace {

int Clamp(std::int64_t v, int lo, int hi) {
    return int(std::clamp<std::int64_t>(v, lo, std::max(lo, hi)));
}

int MaxPixels(int size) { return std::max(2000, size); }

// The pixel limits of one axis: 1 to the larger of 2000 and the size.
SizeField PixelRange(int size) { return {1, MaxPixels(size), 1}; }

// The percent limits of one axis: 100 / size rounded up to max(2000, size) x 100 / size.
SizeField PercentRange(int size) {
    return {int((100 + std::int64_t(size) - 1) / size),
            int(std::int64_t(MaxPixels(size)) * 100 / size), 100};
}

int PercentOf(int pixels, int size) {
    const SizeField range = PercentRange(size);
    return Clamp(std::int64_t(pixels) * 100 / size, range.minimum, range.maximum);
}

int PixelsOf(int percent, int size) {
    return Clamp(std::int64_t(size) * percent / 100, 1, MaxPixels(size));
}

}  // namespace

PropertiesSizing::PropertiesSizing(int w0, int h0)
    : w0_(std::max(1, w0)), h0_(std::max(1, h0)), widthPx_(w0_), heightPx_(h0_) {
    ShowFields();
}

void PropertiesSizing::ShowFields() {
    if (unit_ == SizeUnit::Pixels) {
        width_ = PixelRange(w0_);
        height_ = PixelRange(h0_);
        width_.value = widthPx_;
        height_.value = heightPx_;
    } else {
        width_ = PercentRange(w0_);
        height_ = PercentRange(h0_);
        width_.value = PercentOf(widthPx_, w0_);
        height_.value = PercentOf(heightPx_, h0_);
    }
}

void PropertiesSizing::SetUnit(SizeUnit unit) {
    if (unit == unit_) return;
    // The fields convert: percent to pixels by size x percent / 100, pixels to percent within
    // the percent range.
    if (unit == SizeUnit::Pixels) {
        widthPx_ = PixelsOf(width_.value, w0_);
        heightPx_ = PixelsOf(height_.value, h0_);
    }
    unit_ = unit;
    ShowFields();
}

void PropertiesSizing::SetWidth(int v) { Set(true, v); }
void PropertiesSizing::SetHeight(int v) { Set(false, v); }

void PropertiesSizing::Set(bool isWidth, int v) {
    SizeField& field = isWidth ? width_ : height_;
    SizeField& other = isWidth ? height_ : width_;
    const int size = isWidth ? w0_ : h0_;
    const int otherSize = isWidth ? h0_ : w0_;
    int& px = isWidth ? widthPx_ : heightPx_;
    int& otherPx = isWidth ? heightPx_ : widthPx_;
    field.value = Clamp(v, field.minimum, field.maximum);
    if (unit_ == SizeUnit::Pixels) {
        px = field.value;
        if (preserveRatio_) {
            otherPx = Clamp(std::int64_t(otherSize) * px / size, 1, MaxPixels(otherSize));
            other.value = otherPx;
        }
        return;
    }
    px = PixelsOf(field.value, size);
    // With the ratio kept the other percentage becomes this one, limited to its own range;
    // without, the other axis follows its own field.
    if (preserveRatio_) other.value = Clamp(field.value, other.minimum, other.maximum);
    otherPx = PixelsOf(other.value, otherSize);
}

}  // namespace mirabel

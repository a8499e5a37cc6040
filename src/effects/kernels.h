// Pixel kernels on 32-bit PackedDibs (blue, green, red, alpha; straight alpha). Every kernel
// reads its input without changing it and returns a new 32-bit block, or null when memory runs
// out or the input is not a 32-bit block. The arithmetic of each kernel is part of its
// behaviour: optimised and multi-threaded paths give the same bytes as the plain formula.
#pragma once

#include <cstdint>

#include "dib/dib.h"

namespace mirabel {

// Box average over a k x k window (k = smallest of size, width and height, made odd), edge
// pixels repeated; each channel's window sum divided by k x k, truncating.
DibPtr BlurDib(const std::uint8_t* dib, int size);

// Separable Gaussian with sigma = r / 3 (r from the size as for the box blur, at least 1); taps
// outside the image are left out and the remaining weights renormalised; truncated to bytes.
DibPtr GaussianBlurDib(const std::uint8_t* dib, int size);

// Each channel moves away from the mean of its eight neighbours by a whole factor amount / 100.
DibPtr SharpenDib(const std::uint8_t* dib, int amount);

// Grey relief against the neighbour the angle points to; alpha copied.
DibPtr EmbossDib(const std::uint8_t* dib, int elevation, int weight, int angle);

// Neighbour offset (top-down image coordinates) that EmbossDib compares with for an angle in
// degrees (360 acts as 0).
struct EmbossOffset {
    int dx = 0;
    int dy = 0;
    bool operator==(const EmbossOffset&) const = default;
};
EmbossOffset EmbossDirection(int angle);

// Brightens red, green and blue towards a light point at horizontal percent of the width from
// the left and vertical percent of the height from the bottom, falling off quadratically to 0
// at the farthest corner. Alpha copied.
DibPtr SunspotDib(const std::uint8_t* dib, int horizontal, int vertical, int brightness);

// Light point of SunspotDib for an image of the given size (column, row from the top).
struct SunspotCentre {
    int x = 0;
    int y = 0;
};
SunspotCentre SunspotLightPoint(int width, int height, int horizontal, int vertical);

// Red = green = blue = trunc(blue x 0.11 + green x 0.59 + red x 0.3); alpha copied.
DibPtr GrayDib(const std::uint8_t* dib);
// Red, green and blue inverted; alpha copied.
DibPtr NegativeDib(const std::uint8_t* dib);

// The same results written over the block's own pixels, for a caller that does not keep the old
// ones (the command line): no second block. False, with the block untouched, for a block that
// is not a kernel input (32 bits, bottom-up).
bool GrayDibInPlace(std::uint8_t* dib);
bool NegativeDibInPlace(std::uint8_t* dib);
bool MirrorHorizontalDibInPlace(std::uint8_t* dib);
bool MirrorVerticalDibInPlace(std::uint8_t* dib);

// Turns the image clockwise by angle degrees about its centre, nearest neighbour; the block grows
// to hold the whole turned image and uncovered pixels get fill (0x00BBGGRR) with alpha 0.
DibPtr RotateDib(const std::uint8_t* dib, int angle, std::uint32_t fill);

// Size of the block RotateDib returns for a source of width x height.
struct RotatedSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
RotatedSize RotatedDibSize(std::int32_t width, std::int32_t height, int angle);

// Each row reversed left to right.
DibPtr MirrorHorizontalDib(const std::uint8_t* dib);
// Row order reversed top to bottom.
DibPtr MirrorVerticalDib(const std::uint8_t* dib);

}  // namespace mirabel

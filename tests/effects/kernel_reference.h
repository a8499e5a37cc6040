// Straightforward implementations of each kernel's formula, pixel by pixel, with no reuse of
// partial results: the yardstick for the optimised kernels.
#pragma once

#include "kernel_image.h"

namespace mirabel::test {

Image RefBlur(const Image& in, int size);
Image RefGaussian(const Image& in, int size);
Image RefSharpen(const Image& in, int amount);
Image RefEmboss(const Image& in, int elevation, int weight, int angle);
Image RefSunspot(const Image& in, int horizontal, int vertical, int brightness);
Image RefGray(const Image& in);
Image RefNegative(const Image& in);
Image RefRotate(const Image& in, int angle, std::uint32_t fill);
Image RefMirrorHorizontal(const Image& in);
Image RefMirrorVertical(const Image& in);

// The neighbour table of the emboss filter, as listed by angle ranges.
void RefEmbossOffset(int angle, int& dx, int& dy);

}  // namespace mirabel::test

// The image transform library: colour adjustments, resampling, colour reduction and bilevel
// mapping. Every call returns a new block owned by the caller (null on failure) and leaves its
// input untouched. The trailing integer of each call is reserved and passed as 0.
#pragma once

#include <cstdint>

#include "dib/dib.h"
#include "platform/services/progress.h"
#include "platform/transform/pixel_rgb.h"

namespace mirabel {

// 32-bit images, alpha unchanged, 0 = no change.
// Brightness (-255..255) is added to each channel; contrast (-127..127) scales each channel about
// mid-grey 128 by (128 + contrast) / (128 - contrast), so +127 is nearly a threshold and -127 a
// flat grey: out = (c + brightness - 128) x factor + 128, rounded and clamped.
DibPtr AdjustDIBBrightAndConstract(const std::uint8_t* dib, int brightness, int contrast,
                                   ProgressSink* progress, int flag);
// Each channel shifted by its value (-255..255) and clamped.
DibPtr AdjustDIBRGB(const std::uint8_t* dib, int red, int green, int blue, ProgressSink* progress,
                    int flag);
// Hexcone HSL: hue rotated by `hue` degrees (-180..180); saturation and lightness (-100..100)
// move the value toward 0 (negative) or 1 (positive) by that percentage of the distance.
DibPtr AdjustDIBHSL(const std::uint8_t* dib, int hue, int saturation, int lightness,
                    ProgressSink* progress, int flag);
// The same adjustments written over the block's own pixels, for a caller that does not keep the
// old ones (the command line); false, with the block untouched, unless it has 32 bits.
bool AdjustDIBBrightAndConstractInPlace(std::uint8_t* dib, int brightness, int contrast);
bool AdjustDIBRGBInPlace(std::uint8_t* dib, int red, int green, int blue);
bool AdjustDIBHSLInPlace(std::uint8_t* dib, int hue, int saturation, int lightness);

// A 32-bit image resampled to width x height with premultiplied alpha: area averaging along an
// axis that shrinks, bilinear interpolation along one that grows.
DibPtr Scale(const std::uint8_t* dib, std::int32_t width, std::int32_t height,
             ProgressSink* progress, int flag);

// A palettised image of bitCount (4 or 8) bits with at most maxColors entries chosen for the
// image; biClrUsed holds the count. Any input depth.
DibPtr ReduceColorQuantity(const std::uint8_t* dib, int bitCount, int maxColors,
                           ProgressSink* progress, int flag);

// The image mapped to a two-entry palette (bitCount must be 1): each pixel takes the entry whose
// grey value lies nearest its own. palette holds two blue, green, red, reserved entries.
DibPtr ConvertDIBFormat(const std::uint8_t* dib, int bitCount, const std::uint8_t* palette);

// trunc(blue x 0.11 + green x 0.59 + red x 0.3) in double precision.
inline std::uint8_t GreyOf(std::uint8_t red, std::uint8_t green, std::uint8_t blue) {
    return static_cast<std::uint8_t>(blue * 0.11 + green * 0.59 + red * 0.3);
}

}  // namespace mirabel

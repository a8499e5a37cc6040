// The picture part of the view's painting, free of any window: checkerboard fixed to the canvas,
// the objects with the floating image, and the frames of selected objects, for any part of the
// picture rectangle.
#pragma once

#include <cstdint>

#include "dib/dib.h"
#include "model/picture.h"

namespace mirabel {

// A tool's pending image, drawn directly above its target object (on top when none).
struct FloatingImage {
    const CImageObject* target = nullptr;
    const std::uint8_t* image = nullptr;  // 32-bit, or null for none
    Point position;                       // picture coordinates
    std::uint8_t transparency = 0;
};

// White and light grey 8 x 8 squares with full alpha over the whole 32-bit target, whose top-left
// pixel lies at phase from the square grid's origin; the square at the origin is white.
void FillOpaqueCheckerboard(std::uint8_t* target, Point phase);
void FillOpaqueCheckerboard(const PixelRows& target, Point phase);

// Renders the zoomed picture into target (32-bit), whose top-left pixel lies at offset from the
// picture rectangle's top-left corner, in window pixels. The checkerboard squares stay 8 window
// pixels wide and the square at the canvas's top-left corner is white.
void RenderPictureArea(const CPicture& picture, int zoom, Point offset,
                       const FloatingImage& floating, std::uint8_t* target);
// The same onto rows anywhere in memory, such as the part of the window's image the picture
// covers. The rows are drawn a band at a time, checkerboard and objects together, so that each
// band is still in the cache when the objects are blended over it.
void RenderPictureArea(const CPicture& picture, int zoom, Point offset,
                       const FloatingImage& floating, const PixelRows& target);

}  // namespace mirabel

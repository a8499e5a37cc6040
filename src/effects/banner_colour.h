// Colouring of a text banner: the 1-bit banner mask (text 0, background 1) becomes a 32-bit
// image whose text has one colour or a gradient across the whole banner, with optionally
// smoothed edges (the shapes' rule, with text and background as the only classes).
#pragma once

#include "dib/dib.h"
#include "effects/shape_colour.h"

namespace mirabel {

// Mode 0 colours the text with colours.color1; modes 1..5 with the gradient mode - 1 from
// color1 to color2 over the mask's size. Null for anything but a 1-bit mask, or when memory
// runs out.
DibPtr ColourBanner(const std::uint8_t* mask, const ShapeColours& colours, bool smooth);

}  // namespace mirabel

// Rasterised shapes: a rectangle (optionally with rounded corners), the ellipse inscribed in a
// rectangle and polygons become class images that say per pixel whether it belongs to the
// outline, the interior or the outside. The colouring of shape_colour.h turns them into a
// 32-bit image.
//
// Geometry is sampled at pixel centres. The rectangle and the ellipse fill the dragged
// rectangle exactly and their outline lies inside it: a pixel is outline when its centre lies
// in the shape but closer than the line width to its edge, so an outline of width w covers w
// pixels across at every side and the result is mirror-symmetric. A polygon's outline is
// centred on its edges (round joins and ends): its vertices name pixels, whose centres the
// edges join for odd widths and whose top-left corners they join for even widths, so that a
// straight edge is exactly w pixels thick. The polygon's interior follows the even-odd rule.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "dib/geometry.h"
#include "effects/shape_colour.h"

namespace mirabel {

inline constexpr std::uint8_t kShapeOutline = 0;
inline constexpr std::uint8_t kShapeInterior = 1;
inline constexpr std::uint8_t kShapeOutside = 2;

// The class of every pixel of the shape's box (values 0..2, which a 4-bit image would hold),
// one byte per pixel, top row first, rows of exactly width bytes; position is the picture
// position of the box's top-left pixel.
struct ShapeImage {
    Point position;
    std::int32_t width = 0, height = 0;
    std::vector<std::uint8_t> classes;

    std::uint8_t At(std::int32_t x, std::int32_t y) const {
        return classes[static_cast<std::size_t>(y) * width + x];
    }
};

// The rectangle (normalised, exclusive right and bottom, in picture pixels) with an outline of
// lineWidth pixels, an interior when fill is set, and corners rounded by a circle of diameter
// corner.width (corner.height is the same value and not used separately); with ellipse the
// inscribed ellipse instead (corner ignored). Nothing for a rectangle without area, when there
// is neither outline nor interior, or for a box above 2^28 pixels. Both rasterisers throw
// std::bad_alloc when memory runs out.
std::optional<ShapeImage> PaintShapeOnPic(const Rect& rect, std::int32_t lineWidth, bool ellipse,
                                          bool fill, Size corner);

// The closed polygon through count vertices (picture pixels) with an outline of lineWidth and,
// with fill, its even-odd interior. Nothing without vertices, when nothing would be drawn, or
// for a box above 2^28 pixels.
std::optional<ShapeImage> PaintPolygonOnPic(const Point* points, std::size_t count,
                                            std::int32_t lineWidth, bool fill);

// The shape coloured (solid or gradient, see ShapeColours) with smoothed edges; null when
// memory runs out.
DibPtr ColourShapeImage(const ShapeImage& shape, const ShapeColours& colours);

}  // namespace mirabel

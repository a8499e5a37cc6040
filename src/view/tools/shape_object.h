// What the rectangle, ellipse and polygon tools make of a finished gesture: the shape
// rasterised with the shape settings, coloured with the colour buttons' colours (solid or one of
// the gradients, smoothed edges), and added as a new selected object on top of the stack in one
// undo step.
#pragma once

#include <optional>
#include <vector>

#include "dib/dib.h"
#include "dib/geometry.h"
#include "view/tool_context.h"

namespace mirabel {

struct AppSettings;

enum class ShapeKind { Rectangle, Ellipse, Polygon };

struct ShapeObjectImage {
    DibPtr dib;
    Point position;  // picture position of the image's top-left pixel
};

// The rectangle (rounded by RoundRadius fiftieths of its shorter side) or inscribed ellipse
// spanned by two picture points. Nothing when the shape has no pixels; std::bad_alloc when
// memory runs out.
std::optional<ShapeObjectImage> BuildShapeObjectImage(ShapeKind kind, Point a, Point b,
                                                      const AppSettings& settings,
                                                      ToolColors colors);
// The polygon through the vertices (picture coordinates).
std::optional<ShapeObjectImage> BuildPolygonObjectImage(const std::vector<Point>& vertices,
                                                        const AppSettings& settings,
                                                        ToolColors colors);

// The image becomes the only selected object, on top, with ShapeOpacity as its transparency;
// labelled "Undo paint rectangle", "Undo paint ellipse" or "Undo paint polygon".
void AddShapeObject(ToolContext& context, ShapeKind kind, ShapeObjectImage image);

}  // namespace mirabel

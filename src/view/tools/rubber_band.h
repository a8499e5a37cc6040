// Rubber bands drawn by inverting the window's pixels: the one-pixel inner edge of a shape
// (given in view coordinates), painted over a fresh repaint of the view.
#pragma once

#include <QPainter>
#include <QRegion>

#include <vector>

#include "view/tool_context.h"

namespace mirabel {

// The pixels of the region with a 4-neighbour outside it.
QRegion InnerEdge(const QRegion& region);

// Inverts every pixel of `viewRegion`'s inner edge once.
void InvertEdge(ToolContext& context, QPainter& painter, const QRegion& viewRegion);

// Inverts a chain of one-pixel lines through the vertices (view coordinates) and the rubber
// line from `from` to `to` unless they coincide, each pixel once so that crossings are
// inverted like the rest; a lone vertex without a rubber line is one pixel.
void InvertChain(ToolContext& context, QPainter& painter, const std::vector<Point>& vertices,
                 Point from, Point to);

}  // namespace mirabel

// Rubber bands drawn by inverting the window's pixels: the one-pixel inner edge of a shape
// (given in view coordinates), painted over a fresh repaint of the view.
#pragma once

#include <QPainter>
#include <QRegion>

#include "view/tool_context.h"

namespace mirabel {

// The pixels of the region with a 4-neighbour outside it.
QRegion InnerEdge(const QRegion& region);

// Inverts every pixel of `viewRegion`'s inner edge once.
void InvertEdge(ToolContext& context, QPainter& painter, const QRegion& viewRegion);

}  // namespace mirabel

/*
 * Draws outlines by inverting destination pixels, where painting a pixel twice would make it
 * vanish again. Both drawing functions therefore reduce their shape to distinct pixels first:
 * InvertEdge through a QRegion, whose rectangles do not overlap, and InvertChain through a sorted
 * pixel list. They then shift from view to client coordinates and restore the painter afterwards.
 */
#include "view/tools/rubber_band.h"

#include <algorithm>
#include <cstdlib>

namespace mirabel {
namespace {

// The pixels of a one-pixel line from a to b, both ends included.
void LinePixels(Point a, Point b, std::vector<QPoint>& out) {
    // dy is kept negative so that one error term serves both axes. From (0,0) to (3,1) err starts
    // at 2 and the pixels are (0,0), (1,0), (2,1), (3,1); equal ends give one pixel.
    const int dx = std::abs(b.x - a.x), dy = -std::abs(b.y - a.y);
    const int sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int err = dx + dy;
    for (Point p = a;;) {
        out.emplace_back(p.x, p.y);
        if (p == b) break;
        const int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            p.x += sx;
        }
        if (e2 <= dx) {
            err += dx;
            p.y += sy;
        }
    }
}

}  // namespace

QRegion InnerEdge(const QRegion& region) {
    // Each shifted copy keeps the pixels that have a neighbour on one side, so the intersection is
    // the interior. A 3x3 square has its centre as interior and 8 edge pixels; a strip two pixels
    // wide is all edge.
    const QRegion inner = region.intersected(region.translated(1, 0))
                              .intersected(region.translated(-1, 0))
                              .intersected(region.translated(0, 1))
                              .intersected(region.translated(0, -1));
    return region.subtracted(inner);
}

void InvertEdge(ToolContext& context, QPainter& painter, const QRegion& viewRegion) {
    const Point origin = context.ViewPointToClient({0, 0});
    const QRegion edge = InnerEdge(viewRegion).translated(origin.x, origin.y);
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const QRect& r : edge) painter.fillRect(r, Qt::black);
    painter.restore();
}

void InvertChain(ToolContext& context, QPainter& painter, const std::vector<Point>& vertices,
                 Point from, Point to) {
    if (vertices.empty()) return;
    std::vector<QPoint> pixels;
    for (std::size_t i = 1; i < vertices.size(); ++i)
        LinePixels(vertices[i - 1], vertices[i], pixels);
    if (to != from) LinePixels(from, to, pixels);
    if (vertices.size() == 1 && to == from) pixels.emplace_back(from.x, from.y);
    // Consecutive lines both emit their shared vertex, and std::unique drops only adjacent equals,
    // hence the sort. For (0,0), (2,0), (2,2) six pixels become five.
    std::sort(pixels.begin(), pixels.end(), [](const QPoint& a, const QPoint& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    pixels.erase(std::unique(pixels.begin(), pixels.end()), pixels.end());
    const Point origin = context.ViewPointToClient({0, 0});
    painter.save();
    painter.setCompositionMode(QPainter::RasterOp_NotDestination);
    for (const QPoint& p : pixels)
        painter.fillRect(QRect(p.x() + origin.x, p.y() + origin.y, 1, 1), Qt::black);
    painter.restore();
}

}  // namespace mirabel

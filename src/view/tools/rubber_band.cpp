/*
 * Draws a region's outline by inverting the pixels InnerEdge finds, after shifting them from view
 * to client coordinates.
 */
#include "view/tools/rubber_band.h"

namespace mirabel {

// A pixel survives all four shifts only if its four neighbours are in the region too; a 3 by 3
// square keeps its centre and so has an edge of 8 pixels.
QRegion InnerEdge(const QRegion& region) {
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

}  // namespace mirabel

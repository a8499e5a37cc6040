/*
 * Builds regions from the model's shapes and turns them back into rectangles. Coordinates are
 * clamped on the way into Qt for rectangles and ellipses, and degenerate shapes give an empty
 * region.
 */
#include "platform/region/selection_region.h"

#include <algorithm>
#include <limits>

#include <QPolygon>

namespace mirabel {
namespace {

// Half the int range keeps widths valid: at the extremes, 1073741823 - (-1073741824) = 2147483647,
// the largest int.
int ClampCoord(std::int64_t v) {
    return static_cast<int>(std::clamp<std::int64_t>(v, std::numeric_limits<int>::min() / 2,
                                                     std::numeric_limits<int>::max() / 2));
}

QRect ToQRect(const Rect& r) {
    const int left = ClampCoord(r.left), top = ClampCoord(r.top);
    const int right = ClampCoord(r.right), bottom = ClampCoord(r.bottom);
    if (right <= left || bottom <= top) return {};
    // Built from a size because QRect's second corner is inclusive: left 2 and right 5 give width
    // 3.
    return QRect(QPoint(left, top), QSize(right - left, bottom - top));
}

Rect FromQRect(const QRect& r) {
    if (r.isEmpty()) return {};
    // Adds the width instead of using QRect::right(), which is one less, and adds in 64 bits to
    // avoid overflow.
    return {r.x(), r.y(), std::int64_t{r.x()} + r.width(), std::int64_t{r.y()} + r.height()};
}

}  // namespace

SelectionRegion SelectionRegion::FromRect(const Rect& rect) {
    return SelectionRegion(QRegion(ToQRect(rect)));
}

SelectionRegion SelectionRegion::FromEllipse(const Rect& rect) {
    const QRect r = ToQRect(rect);
    if (r.isEmpty()) return {};
    return SelectionRegion(QRegion(r, QRegion::Ellipse));
}

SelectionRegion SelectionRegion::FromPolygon(const std::vector<Point>& vertices) {
    // Fewer than three vertices enclose no area.
    if (vertices.size() < 3) return {};
    QPolygon polygon;
    polygon.reserve(static_cast<int>(vertices.size()));
    for (const Point& p : vertices) polygon << QPoint(p.x, p.y);
    return SelectionRegion(QRegion(polygon, Qt::OddEvenFill));
}

Rect SelectionRegion::Bounds() const { return FromQRect(region_.boundingRect()); }

std::vector<Rect> SelectionRegion::Rects() const {
    std::vector<Rect> out;
    for (const QRect& r : region_) out.push_back(FromQRect(r));
    return out;
}

}  // namespace mirabel

// The selected area: a set of pixels in picture coordinates, built from rectangles, ellipses
// and even-odd polygons and combined with the usual set operations. Backed by QRegion, which
// needs no running GUI application.
#pragma once

#include <cstdint>
#include <vector>

#include <QRegion>

#include "dib/geometry.h"

namespace mirabel {

class SelectionRegion {
public:
    SelectionRegion() = default;
    explicit SelectionRegion(const QRegion& region) : region_(region) {}

    // Right and bottom are exclusive, as everywhere in the model.
    static SelectionRegion FromRect(const Rect& rect);
    // The ellipse inscribed in the rectangle.
    static SelectionRegion FromEllipse(const Rect& rect);
    // A closed polygon filled with the even-odd rule.
    static SelectionRegion FromPolygon(const std::vector<Point>& vertices);

    bool IsEmpty() const { return region_.isEmpty(); }
    bool Contains(Point p) const { return region_.contains(QPoint(p.x, p.y)); }
    // Bounding rectangle, right and bottom exclusive; empty for an empty region.
    Rect Bounds() const;
    // The region as disjoint rectangles (right and bottom exclusive).
    std::vector<Rect> Rects() const;

    SelectionRegion United(const SelectionRegion& o) const {
        return SelectionRegion(region_.united(o.region_));
    }
    SelectionRegion Subtracted(const SelectionRegion& o) const {
        return SelectionRegion(region_.subtracted(o.region_));
    }
    SelectionRegion Intersected(const SelectionRegion& o) const {
        return SelectionRegion(region_.intersected(o.region_));
    }
    SelectionRegion Xored(const SelectionRegion& o) const {
        return SelectionRegion(region_.xored(o.region_));
    }
    void Offset(std::int32_t dx, std::int32_t dy) { region_.translate(dx, dy); }

    const QRegion& ToQRegion() const { return region_; }
    bool operator==(const SelectionRegion& o) const { return region_ == o.region_; }

private:
    QRegion region_;
};

}  // namespace mirabel

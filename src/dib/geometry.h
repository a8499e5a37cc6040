// Plain integer geometry of the model: points and rectangles with exclusive right and bottom.
#pragma once

#include <algorithm>
#include <cstdint>

namespace mirabel {

struct Point {
    std::int32_t x = 0, y = 0;
    bool operator==(const Point&) const = default;
};

struct Size {
    std::int32_t width = 0, height = 0;
    bool operator==(const Size&) const = default;
};

// Edges are 64-bit so that position + size never overflows, whatever a file or a move put there.
struct Rect {
    std::int64_t left = 0, top = 0, right = 0, bottom = 0;

    bool operator==(const Rect&) const = default;
    bool IsEmpty() const { return right <= left || bottom <= top; }
    std::int64_t Width() const { return right - left; }
    std::int64_t Height() const { return bottom - top; }
    bool Contains(std::int64_t x, std::int64_t y) const {
        return x >= left && x < right && y >= top && y < bottom;
    }
    Rect Intersect(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
               std::min(bottom, o.bottom)};
        if (r.IsEmpty()) return {};
        return r;
    }
    Rect Union(const Rect& o) const {
        if (IsEmpty()) return o;
        if (o.IsEmpty()) return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
                std::max(bottom, o.bottom)};
    }
    Rect Inflated(std::int64_t d) const { return {left - d, top - d, right + d, bottom + d}; }
};

}  // namespace mirabel

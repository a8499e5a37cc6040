#include "effects/shape_raster.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>

namespace mirabel {
namespace {

constexpr std::int64_t kMaxShapePixels = std::int64_t{1} << 28;

bool FitsLimit(std::int64_t w, std::int64_t h) {
    return w > 0 && h > 0 && w <= kMaxShapePixels && h <= kMaxShapePixels &&
           w * h <= kMaxShapePixels;
}

ShapeImage Blank(Point position, std::int32_t w, std::int32_t h) {
    ShapeImage image;
    image.position = position;
    image.width = w;
    image.height = h;
    image.classes.assign(static_cast<std::size_t>(w) * h, kShapeOutside);
    return image;
}

// Sets n bytes; the short spans of polygon outlines (a few pixels each, a million of them for
// a large tangle) are written with overlapping word stores instead of a call to memset.
void SetBytes(std::uint8_t* dst, std::size_t n, std::uint8_t value) {
    if (n >= 16) {
        std::memset(dst, value, n);
        return;
    }
    const std::uint64_t word = 0x0101010101010101u * value;
    if (n >= 8) {
        std::memcpy(dst, &word, 8);
        std::memcpy(dst + n - 8, &word, 8);
    } else if (n >= 4) {
        std::memcpy(dst, &word, 4);
        std::memcpy(dst + n - 4, &word, 4);
    } else {
        for (std::size_t i = 0; i < n; ++i) dst[i] = value;
    }
}

void FillSpan(ShapeImage& image, std::int32_t y, std::int32_t x0, std::int32_t x1,
              std::uint8_t value) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, image.width);
    if (x1 <= x0) return;
    SetBytes(image.classes.data() + static_cast<std::size_t>(y) * image.width + x0,
             static_cast<std::size_t>(x1 - x0), value);
}

// Interior (parity 1) or outside (parity 0) for n pixels, the parity flipping at every set
// byte of flips (bytes 0 or 1). Eight pixels at a time: the prefix XOR of a word's bytes by
// three shifts, carried from word to word.
void SweepParity(const std::uint8_t* flips, std::uint8_t* out, std::size_t n) {
    static_assert(kShapeInterior == 1 && kShapeOutside == 2);
    constexpr std::uint64_t kOnes = 0x0101010101010101u;
    std::uint64_t carry = 0;
    std::size_t x = 0;
    // The shifts move bytes towards higher addresses only on little-endian machines.
    if constexpr (std::endian::native == std::endian::little)
        for (; x + 8 <= n; x += 8) {
            std::uint64_t w;
            std::memcpy(&w, flips + x, 8);
            w ^= w << 8;
            w ^= w << 16;
            w ^= w << 32;
            w ^= carry * kOnes;
            carry = w >> 56;
            const std::uint64_t classes = 2 * kOnes - w;
            std::memcpy(out + x, &classes, 8);
        }
    std::uint8_t parity = static_cast<std::uint8_t>(carry);
    for (; x < n; ++x) {
        parity ^= flips[x];
        out[x] = parity ? kShapeInterior : kShapeOutside;
    }
}

// The columns [x0, x1) of a row of w pixels whose centres lie at most `half` from the row's
// middle. Pixel centres sit at offsets j + 0.5 (even w) or j (odd w) from the middle, so the
// span is symmetric by construction.
struct Span {
    std::int32_t x0 = 0, x1 = 0;
};

Span CentredSpan(std::int32_t w, double half) {
    const double off = w % 2 == 0 ? 0.5 : 0.0;
    if (!(half >= off)) return {};
    const double kd = std::floor(half - off);
    const std::int64_t k = kd > w ? w : static_cast<std::int64_t>(kd);
    std::int64_t x0, x1;
    if (w % 2 == 0) {
        x0 = w / 2 - 1 - k;
        x1 = w / 2 + 1 + k;
    } else {
        x0 = (w - 1) / 2 - k;
        x1 = (w - 1) / 2 + k + 1;
    }
    return {static_cast<std::int32_t>(std::max<std::int64_t>(x0, 0)),
            static_cast<std::int32_t>(std::min<std::int64_t>(x1, w))};
}

// Half the row width at vertical distance dy from the middle of a rectangle of half sizes a, b
// with corners rounded by radius rho (<= a, b); negative when the row misses it.
double RoundedHalf(double a, double b, double rho, double dy) {
    if (a <= 0 || b <= 0 || dy > b) return -1;
    const double straight = b - rho;
    if (dy <= straight) return a;
    const double e = dy - straight;
    return (a - rho) + std::sqrt(std::max(0.0, rho * rho - e * e));
}

// Distance from a point (y0, y1) inside the first quadrant to the ellipse of semi-axes
// e0 >= e1 > 0, by bisection on the parameter of the nearest boundary point.
double DistanceToEllipse(double e0, double e1, double y0, double y1) {
    if (y1 > 0) {
        if (y0 > 0) {
            const double z0 = y0 / e0, z1 = y1 / e1;
            double g = z0 * z0 + z1 * z1 - 1;
            if (g == 0) return 0;
            const double r0 = (e0 / e1) * (e0 / e1);
            const double n0 = r0 * z0;
            double s0 = z1 - 1;
            double s1 = g < 0 ? 0 : std::hypot(n0, z1) - 1;
            double s = 0;
            for (int i = 0; i < 200; ++i) {
                s = (s0 + s1) / 2;
                if (s == s0 || s == s1) break;
                const double q0 = n0 / (s + r0), q1 = z1 / (s + 1);
                g = q0 * q0 + q1 * q1 - 1;
                if (g > 0)
                    s0 = s;
                else if (g < 0)
                    s1 = s;
                else
                    break;
            }
            const double x0 = r0 * y0 / (s + r0), x1 = y1 / (s + 1);
            return std::hypot(x0 - y0, x1 - y1);
        }
        return std::abs(y1 - e1);
    }
    const double numer0 = e0 * y0, denom0 = e0 * e0 - e1 * e1;
    if (numer0 < denom0) {
        const double q = numer0 / denom0;
        const double x0 = e0 * q, x1 = e1 * std::sqrt(std::max(0.0, 1 - q * q));
        return std::hypot(x0 - y0, x1);
    }
    return std::abs(y0 - e0);
}

// Whether a disc of radius r around (x, y), |x| and |y| from the centre, lies inside the
// ellipse of semi-axes a, b.
bool DeepInsideEllipse(double a, double b, double x, double y, double r) {
    if ((x / a) * (x / a) + (y / b) * (y / b) > 1) return false;
    return a >= b ? DistanceToEllipse(a, b, x, y) >= r : DistanceToEllipse(b, a, y, x) >= r;
}

// The inner span of an ellipse row: the pixels whose centres lie at least r inside, found by
// a binary search over the pixel offsets (the eroded ellipse is convex, so the predicate is
// monotone along the row).
Span EllipseInnerSpan(std::int32_t w, double a, double b, double dy, double r, Span outer) {
    if (outer.x1 <= outer.x0) return {};
    const double off = w % 2 == 0 ? 0.5 : 0.0;
    const std::int32_t kOuter = (outer.x1 - outer.x0 - (w % 2 == 0 ? 2 : 1)) / 2;
    if (!DeepInsideEllipse(a, b, off, dy, r)) return {};
    std::int32_t lo = 0, hi = kOuter;  // predicate true at lo
    while (lo < hi) {
        const std::int32_t mid = lo + (hi - lo + 1) / 2;
        if (DeepInsideEllipse(a, b, mid + off, dy, r))
            lo = mid;
        else
            hi = mid - 1;
    }
    return CentredSpan(w, lo + off);
}

// The box's bounding rectangle of pixels that are not outside, or an empty rectangle.
Rect UsedBox(const ShapeImage& image) {
    std::int32_t top = image.height, bottom = -1, left = image.width, right = -1;
    for (std::int32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* row = image.classes.data() + static_cast<std::size_t>(y) * image.width;
        std::int32_t x0 = 0;
        while (x0 < image.width && row[x0] >= kShapeOutside) ++x0;
        if (x0 == image.width) continue;
        std::int32_t x1 = image.width - 1;
        while (row[x1] >= kShapeOutside) --x1;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, x0);
        right = std::max(right, x1);
    }
    if (bottom < 0) return {};
    return {left, top, right + 1, bottom + 1};
}

std::optional<ShapeImage> Cropped(ShapeImage image) {
    const Rect used = UsedBox(image);
    if (used.IsEmpty()) return std::nullopt;
    if (used.Width() == image.width && used.Height() == image.height) return image;
    const auto w = static_cast<std::int32_t>(used.Width());
    const auto h = static_cast<std::int32_t>(used.Height());
    // In place: every row moves to an address at or below its old one, so rows copied in order
    // never overwrite one still to be read.
    std::uint8_t* data = image.classes.data();
    for (std::int32_t y = 0; y < h; ++y)
        std::memmove(data + static_cast<std::size_t>(y) * w,
                     data + static_cast<std::size_t>(y + used.top) * image.width + used.left,
                     static_cast<std::size_t>(w));
    image.classes.resize(static_cast<std::size_t>(w) * h);
    image.position = {image.position.x + static_cast<std::int32_t>(used.left),
                      image.position.y + static_cast<std::int32_t>(used.top)};
    image.width = w;
    image.height = h;
    return image;
}

struct Vec {
    double x, y;
};

// The capsule of radius r around the segment p -> q, cut row by row: the line y = yc meets it
// in an open interval of x. The capsule is convex, so the interval is the hull of what its two
// end discs and its middle band give; the band's part is linear in yc and set up once.
class CapsuleRows {
public:
    CapsuleRows(Vec p, Vec q, double r) : p_(p), q_(q), r_(r) {
        const double dx = q.x - p.x, dy = q.y - p.y;
        len2_ = dx * dx + dy * dy;
        dx_ = dx;
        dy_ = dy;
        if (len2_ > 0 && dy != 0) {
            slope_ = dx / dy;
            half_ = r * std::sqrt(len2_) / std::abs(dy);
        }
        if (dx != 0) invDx_ = 1 / dx;
    }

    bool Row(double yc, double& lo, double& hi) const {
        lo = HUGE_VAL;
        hi = -HUGE_VAL;
        Disc(p_, yc, lo, hi);
        Disc(q_, yc, lo, hi);
        if (len2_ > 0) {
            const double ey = yc - p_.y;
            // Band: perpendicular distance below r.
            double bLo, bHi;
            if (dy_ != 0) {
                const double centre = ey * slope_;
                bLo = centre - half_;
                bHi = centre + half_;
            } else if (std::abs(ey) < r_) {
                bLo = -HUGE_VAL;
                bHi = HUGE_VAL;
            } else {
                bLo = HUGE_VAL;
                bHi = -HUGE_VAL;
            }
            // Slab: the projection onto the segment lies within it.
            double tLo = -HUGE_VAL, tHi = HUGE_VAL;
            if (dx_ != 0) {
                const double t1 = -ey * dy_ * invDx_, t2 = (len2_ - ey * dy_) * invDx_;
                tLo = std::min(t1, t2);
                tHi = std::max(t1, t2);
            } else {
                const double t = ey * dy_ / len2_;
                if (t < 0 || t > 1) tLo = HUGE_VAL;
            }
            const double mLo = std::max(bLo, tLo), mHi = std::min(bHi, tHi);
            if (mLo < mHi) {
                lo = std::min(lo, p_.x + mLo);
                hi = std::max(hi, p_.x + mHi);
            }
        }
        return lo < hi;
    }

private:
    void Disc(Vec c, double yc, double& lo, double& hi) const {
        const double d = yc - c.y;
        if (std::abs(d) >= r_) return;
        const double half = std::sqrt(r_ * r_ - d * d);
        lo = std::min(lo, c.x - half);
        hi = std::max(hi, c.x + half);
    }

    Vec p_, q_;
    double r_;
    double dx_ = 0, dy_ = 0, len2_ = 0, slope_ = 0, half_ = 0, invDx_ = 0;
};

// Columns whose centres x + 0.5 lie strictly between lo and hi (box coordinates).
Span OpenSpan(double lo, double hi) {
    const double first = std::floor(lo - 0.5) + 1;
    const double last = std::ceil(hi - 0.5) - 1;
    if (last < first) return {};
    return {static_cast<std::int32_t>(std::max(first, -1.0)),
            static_cast<std::int32_t>(std::min(last, double(kMaxShapePixels))) + 1};
}

// Columns whose centres lie in [lo, hi).
Span HalfOpenSpan(double lo, double hi) {
    const double first = std::ceil(lo - 0.5);
    const double end = std::ceil(hi - 0.5);
    if (end <= first) return {};
    return {static_cast<std::int32_t>(std::max(first, -1.0)),
            static_cast<std::int32_t>(std::min(end, double(kMaxShapePixels)))};
}

}  // namespace

std::optional<ShapeImage> PaintShapeOnPic(const Rect& rect, std::int32_t lineWidth, bool ellipse,
                                          bool fill, Size corner) {
    if (rect.IsEmpty() || !FitsLimit(rect.Width(), rect.Height())) return std::nullopt;
    const std::int32_t line = std::max(lineWidth, 0);
    if (line == 0 && !fill) return std::nullopt;
    const auto w = static_cast<std::int32_t>(rect.Width());
    const auto h = static_cast<std::int32_t>(rect.Height());
    std::optional<ShapeImage> result =
        Blank({static_cast<std::int32_t>(rect.left), static_cast<std::int32_t>(rect.top)}, w, h);
    ShapeImage& image = *result;
    const double a = w / 2.0, b = h / 2.0;
    const double rho = std::clamp(corner.width / 2.0, 0.0, std::min(a, b));
    const std::uint8_t inside = fill ? kShapeInterior : kShapeOutside;
    for (std::int32_t y = 0; y < h; ++y) {
        const double dy = std::abs(y + 0.5 - b);
        Span outer, inner;
        if (ellipse) {
            const double q = dy / b;
            outer = q <= 1 ? CentredSpan(w, a * std::sqrt(std::max(0.0, 1 - q * q))) : Span{};
            inner = line > 0 ? EllipseInnerSpan(w, a, b, dy, line, outer) : outer;
        } else {
            outer = CentredSpan(w, RoundedHalf(a, b, rho, dy));
            inner =
                line > 0
                    ? CentredSpan(w, RoundedHalf(a - line, b - line, std::max(rho - line, 0.0), dy))
                    : outer;
        }
        if (outer.x1 <= outer.x0) continue;
        if (inner.x1 <= inner.x0) {
            FillSpan(image, y, outer.x0, outer.x1, kShapeOutline);
            continue;
        }
        FillSpan(image, y, outer.x0, inner.x0, kShapeOutline);
        FillSpan(image, y, inner.x0, inner.x1, inside);
        FillSpan(image, y, inner.x1, outer.x1, kShapeOutline);
    }
    if (!fill) {
        // An outline wider than the shape may leave nothing at all.
        if (UsedBox(image).IsEmpty()) return std::nullopt;
    }
    return result;
}

std::optional<ShapeImage> PaintPolygonOnPic(const Point* points, std::size_t count,
                                            std::int32_t lineWidth, bool fill) {
    if (!points || count == 0) return std::nullopt;
    const std::int32_t line = std::max(lineWidth, 0);
    if (line == 0 && !fill) return std::nullopt;
    // Odd widths run through the pixel centres, even widths (and no outline) through the
    // pixels' top-left corners, so that a straight edge is exactly `line` pixels thick.
    const double shift = line % 2 == 1 ? 0.5 : 0.0;
    std::int64_t minX = points[0].x, maxX = minX, minY = points[0].y, maxY = minY;
    for (std::size_t i = 1; i < count; ++i) {
        minX = std::min<std::int64_t>(minX, points[i].x);
        maxX = std::max<std::int64_t>(maxX, points[i].x);
        minY = std::min<std::int64_t>(minY, points[i].y);
        maxY = std::max<std::int64_t>(maxY, points[i].y);
    }
    const std::int64_t margin = line / 2 + 2;
    const std::int64_t left = minX - margin, top = minY - margin;
    const std::int64_t bw = maxX - minX + 1 + 2 * margin, bh = maxY - minY + 1 + 2 * margin;
    if (!FitsLimit(bw, bh)) return std::nullopt;
    std::vector<Vec> v(count);
    std::optional<ShapeImage> result =
        Blank({static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)},
              static_cast<std::int32_t>(bw), static_cast<std::int32_t>(bh));
    ShapeImage& image = *result;
    // Box coordinates: pixel (x, y) of the box has its centre at (x + 0.5, y + 0.5).
    for (std::size_t i = 0; i < count; ++i)
        v[i] = {static_cast<double>(points[i].x - left) + shift,
                static_cast<double>(points[i].y - top) + shift};

    // Rows are finished one at a time, interior first and then the outline over it, so that a
    // row is written while it is in cache: the edges and capsules enter an active list at their
    // first row and leave it after their last.
    struct EdgeSpan {
        std::int64_t first, end;
        double x0, slope;
    };
    std::vector<EdgeSpan> spans;
    if (fill && count >= 3) {
        // Even-odd scan conversion: each edge adds its crossing of every row centre it spans
        // (half-open in y, so a vertex on a row is counted once).
        for (std::size_t i = 0; i < count; ++i) {
            const Vec p = v[i], q = v[(i + 1) % count];
            if (p.y == q.y) continue;
            const double y0 = std::min(p.y, q.y), y1 = std::max(p.y, q.y);
            const auto first =
                std::max<std::int64_t>(static_cast<std::int64_t>(std::ceil(y0 - 0.5)), 0);
            const auto end =
                std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(y1 - 0.5)), bh);
            if (end <= first) continue;
            const double slope = (q.x - p.x) / (q.y - p.y);
            spans.push_back({first, end, p.x + (first + 0.5 - p.y) * slope, slope});
        }
        std::sort(spans.begin(), spans.end(),
                  [](const EdgeSpan& a, const EdgeSpan& b) { return a.first < b.first; });
    }
    struct Capsule {
        std::int64_t first, last;
        CapsuleRows rows;
    };
    std::vector<Capsule> capsules;
    if (line > 0) {
        const double r = line / 2.0;
        const std::size_t edges = count >= 3 ? count : 1;
        for (std::size_t i = 0; i < edges; ++i) {
            const Vec p = v[i], q = v[count == 1 ? 0 : (i + 1) % count];
            const double y0 = std::min(p.y, q.y) - r, y1 = std::max(p.y, q.y) + r;
            const auto rowFirst =
                std::max<std::int64_t>(static_cast<std::int64_t>(std::floor(y0 - 0.5)), 0);
            const auto rowLast =
                std::min<std::int64_t>(static_cast<std::int64_t>(std::ceil(y1)), bh - 1);
            if (rowFirst <= rowLast) capsules.push_back({rowFirst, rowLast, CapsuleRows(p, q, r)});
        }
        std::sort(capsules.begin(), capsules.end(),
                  [](const Capsule& a, const Capsule& b) { return a.first < b.first; });
    }

    // A row with few crossings fills the spans between sorted pairs; a busy one marks the
    // first column at or right of each crossing and sweeps the row once, flipping the parity
    // at each mark: the same pixels without sorting.
    constexpr std::size_t kSweepFrom = 24;
    std::vector<std::uint8_t> flips(static_cast<std::size_t>(bw) + 1, 0);
    std::vector<const EdgeSpan*> activeSpans;
    std::vector<const Capsule*> activeCapsules;
    std::vector<double> xs;
    std::size_t nextSpan = 0, nextCapsule = 0;
    for (std::int64_t y = 0; y < bh; ++y) {
        while (nextSpan < spans.size() && spans[nextSpan].first <= y)
            activeSpans.push_back(&spans[nextSpan++]);
        xs.clear();
        for (std::size_t k = 0; k < activeSpans.size();) {
            const EdgeSpan& e = *activeSpans[k];
            if (e.end <= y) {
                activeSpans[k] = activeSpans.back();
                activeSpans.pop_back();
                continue;
            }
            xs.push_back(e.x0 + (y - e.first) * e.slope);
            ++k;
        }
        const std::size_t n = xs.size();
        if (n < kSweepFrom) {
            std::sort(xs.begin(), xs.end());
            for (std::size_t k = 0; k + 1 < n; k += 2) {
                const Span sp = HalfOpenSpan(xs[k], xs[k + 1]);
                FillSpan(image, static_cast<std::int32_t>(y), sp.x0, sp.x1, kShapeInterior);
            }
        } else {
            for (const double x : xs) {
                const double c = std::clamp(std::ceil(x - 0.5), 0.0, double(bw));
                flips[static_cast<std::size_t>(c)] ^= 1;
            }
            SweepParity(flips.data(), image.classes.data() + static_cast<std::size_t>(y) * bw,
                        static_cast<std::size_t>(bw));
            for (const double x : xs)
                flips[static_cast<std::size_t>(std::clamp(std::ceil(x - 0.5), 0.0, double(bw)))] =
                    0;
        }

        while (nextCapsule < capsules.size() && capsules[nextCapsule].first <= y)
            activeCapsules.push_back(&capsules[nextCapsule++]);
        for (std::size_t k = 0; k < activeCapsules.size();) {
            const Capsule& c = *activeCapsules[k];
            if (c.last < y) {
                activeCapsules[k] = activeCapsules.back();
                activeCapsules.pop_back();
                continue;
            }
            ++k;
            double lo, hi;
            if (!c.rows.Row(y + 0.5, lo, hi)) continue;
            const Span s = OpenSpan(lo, hi);
            FillSpan(image, static_cast<std::int32_t>(y), s.x0, s.x1, kShapeOutline);
        }
    }
    return Cropped(std::move(image));
}

DibPtr ColourShapeImage(const ShapeImage& shape, const ShapeColours& colours) {
    if (shape.width <= 0 || shape.height <= 0) return nullptr;
    return ColourClassImage(shape.classes.data(), shape.width, shape.height, colours, true);
}

}  // namespace mirabel

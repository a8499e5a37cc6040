#include "effects/shape_colour.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <new>
#include <optional>
#include <vector>

namespace mirabel {
namespace {

int Channel(std::uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

int Blend(int a, int b, double t) {
    const int v = a + static_cast<int>(std::trunc((b - a) * t));
    return std::clamp(v, 0, 255);
}

double GradientFraction(std::int32_t w, std::int32_t h, int mode, std::int32_t x, std::int32_t y) {
    const double fw = w, fh = h, fx = x, fy = y;
    switch (mode) {
        case 0:
            return fx / fw;
        case 1:
            return fy / fh;
        case 2: {
            const double k = fh / fw;
            const std::int64_t diag = std::int64_t{w} * w + std::int64_t{h} * h;
            return std::abs(k * fx + fy) / std::sqrt(k * k + 1) /
                   std::sqrt(static_cast<double>(diag));
        }
        case 3: {
            const double k = -fh / fw;
            const std::int64_t diag = std::int64_t{w} * w + std::int64_t{h} * h;
            return std::abs(k * fx + fy - fh) / std::sqrt(k * k + 1) /
                   std::sqrt(static_cast<double>(diag));
        }
        default: {
            const double hw = fw / 2, hh = fh / 2;
            const double dx = fx <= hw ? fx : fw - fx;
            const double dy = fy <= hh ? fy : fh - fy;
            return std::min(dx, dy) / std::min(hw, hh);
        }
    }
}

std::uint32_t ToPixel(std::uint32_t bgr) {
    return (bgr & 0xFF) << 16 | (bgr & 0xFF00) | (bgr >> 16 & 0xFF);
}

// Gradient colours of one row as 32-bit pixels without alpha. The constant parts of the
// fraction are computed once; the per-pixel steps are those of GradientFraction, so the values
// are the same.
class GradientRows {
public:
    GradientRows(const ShapeColours& c, std::int32_t w, std::int32_t h)
        : c_(c), w_(w), h_(h), mode_(c.mode - 1) {
        const double fw = w, fh = h;
        const std::int64_t diag = std::int64_t{w} * w + std::int64_t{h} * h;
        k_ = mode_ == 2 ? fh / fw : -fh / fw;
        s1_ = std::sqrt(k_ * k_ + 1);
        s2_ = std::sqrt(static_cast<double>(diag));
        if (mode_ == 0)
            for (std::int32_t x = 0; x < w; ++x)
                columns_.push_back(Mix(GradientFraction(w, h, 0, x, 0)));
        if (mode_ == 2 || mode_ == 3) t_.resize(static_cast<std::size_t>(w));
        if (mode_ == 4) {
            // min(dx, dy) / m is dx / m where dx < dy and dy / m elsewhere: the column
            // colours are the same in every row.
            const double hw = fw / 2, hh = fh / 2, m = std::min(hw, hh);
            for (std::int32_t x = 0; x < w; ++x) {
                const double fx = x;
                const double dx = fx <= hw ? fx : fw - fx;
                dx_.push_back(dx);
                columns_.push_back(Mix(dx / m));
            }
        }
    }

    void Row(std::int32_t y, std::uint32_t* out) const {
        const double fw = w_, fh = h_, fy = y;
        switch (mode_) {
            case 0:
                std::copy(columns_.begin(), columns_.end(), out);
                return;
            case 1:
                std::fill(out, out + w_, Mix(fy / fh));
                return;
            case 2:
                for (std::int32_t x = 0; x < w_; ++x) t_[x] = std::abs(k_ * x + fy) / s1_ / s2_;
                MixRow(out);
                return;
            case 3:
                for (std::int32_t x = 0; x < w_; ++x)
                    t_[x] = std::abs(k_ * x + fy - fh) / s1_ / s2_;
                MixRow(out);
                return;
            default: {
                const double hw = fw / 2, hh = fh / 2, m = std::min(hw, hh);
                const double dy = fy <= hh ? fy : fh - fy;
                const std::uint32_t rowColour = Mix(dy / m);
                for (std::int32_t x = 0; x < w_; ++x)
                    out[x] = dx_[x] < dy ? columns_[x] : rowColour;
            }
        }
    }

private:
    std::uint32_t Mix(double t) const {
        const int r = Blend(Channel(c_.color1, 0), Channel(c_.color2, 0), t);
        const int g = Blend(Channel(c_.color1, 8), Channel(c_.color2, 8), t);
        const int b = Blend(Channel(c_.color1, 16), Channel(c_.color2, 16), t);
        return static_cast<std::uint32_t>(r << 16 | g << 8 | b);
    }

    // Mix over the row's fractions in t_, in a form that vectorises: the conversion to int
    // truncates toward zero as trunc does, and the clamps are the same.
    void MixRow(std::uint32_t* out) const {
        const int r1 = Channel(c_.color1, 0), g1 = Channel(c_.color1, 8),
                  b1 = Channel(c_.color1, 16);
        const double dr = Channel(c_.color2, 0) - r1, dg = Channel(c_.color2, 8) - g1,
                     db = Channel(c_.color2, 16) - b1;
        const double* t = t_.data();
        for (std::int32_t x = 0; x < w_; ++x) {
            const int r = std::clamp(r1 + static_cast<int>(dr * t[x]), 0, 255);
            const int g = std::clamp(g1 + static_cast<int>(dg * t[x]), 0, 255);
            const int b = std::clamp(b1 + static_cast<int>(db * t[x]), 0, 255);
            out[x] = static_cast<std::uint32_t>(r << 16 | g << 8 | b);
        }
    }

    ShapeColours c_;
    std::int32_t w_, h_;
    int mode_;
    double k_ = 0, s1_ = 1, s2_ = 1;
    std::vector<std::uint32_t> columns_;
    std::vector<double> dx_;
    mutable std::vector<double> t_;
};

// floor(s / w) for the weighted sums of the edge pixels (s <= 16 * 255, w 1..16) as a multiply
// and a shift: ceil(2^16 / w) is close enough to 2^16 / w for numerators below 2^12.
constexpr std::uint32_t kReciprocal[17] = {0,     65536, 32768, 21846, 16384, 13108,
                                           10923, 9363,  8192,  7282,  6554,  5958,
                                           5462,  5042,  4682,  4370,  4096};

constexpr bool ReciprocalsExact() {
    for (std::uint32_t w = 1; w <= 16; ++w) {
        if (kReciprocal[w] != (65536 + w - 1) / w) return false;
        for (std::uint32_t s = 0; s < 4096; ++s)
            if ((s * kReciprocal[w]) >> 16 != s / w) return false;
    }
    return true;
}
static_assert(ReciprocalsExact());

// A 0x00RRGGBB colour with its channels in 16-bit lanes, so that weighted sums of up to
// 16 * 255 add all three channels at once without carries between them.
std::uint64_t Spread(std::uint32_t px) {
    return (std::uint64_t{px} & 0xFF0000) << 16 | (std::uint64_t{px} & 0xFF00) << 8 | (px & 0xFF);
}

}  // namespace

std::uint32_t GradientColor(std::uint32_t color1, std::uint32_t color2, std::int32_t width,
                            std::int32_t height, int mode, std::int32_t x, std::int32_t y) {
    const double t = GradientFraction(width, height, mode, x, y);
    const int r = Blend(Channel(color1, 0), Channel(color2, 0), t);
    const int g = Blend(Channel(color1, 8), Channel(color2, 8), t);
    const int b = Blend(Channel(color1, 16), Channel(color2, 16), t);
    return static_cast<std::uint32_t>(r | g << 8 | b << 16);
}

DibPtr ColourClassImage(const std::uint8_t* classes, std::int32_t width, std::int32_t height,
                        const ShapeColours& colours, bool smooth) {
    if (width <= 0 || height <= 0) return nullptr;
    DibPtr dib = CreateTransparentDib(width, height);
    if (!dib) return nullptr;
    const Dib32View out = View32(dib.get());
    const bool gradient = colours.mode >= 1 && colours.mode <= 5;
    const std::uint32_t solid[2] = {ToPixel(colours.color1), ToPixel(colours.color2)};
    const std::size_t padded = static_cast<std::size_t>(width) + 2;

    // Three rolling rows (y - 1, y, y + 1) of classes clamped to 0..2 with a border of class 2,
    // and of colours for gradients; row r lives in slot (r + 1) % 3.
    std::vector<std::uint8_t> cls;
    std::vector<std::uint32_t> col;
    std::optional<GradientRows> gradientRows;
    try {
        cls.assign(padded * 3, 2);
        if (gradient) {
            col.assign(padded * 3, 0);
            gradientRows.emplace(colours, width, height);
        }
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const auto slot = [](std::int32_t r) { return static_cast<std::size_t>((r + 1) % 3); };
    const auto load = [&](std::int32_t r) {
        std::uint8_t* c = cls.data() + slot(r) * padded;
        if (r >= height) {
            std::fill(c, c + padded, std::uint8_t{2});
            return;
        }
        const std::uint8_t* src = classes + static_cast<std::size_t>(r) * width;
        for (std::int32_t x = 0; x < width; ++x) c[x + 1] = std::min<std::uint8_t>(src[x], 2);
        if (gradient) gradientRows->Row(r, col.data() + slot(r) * padded + 1);
    };
    load(0);

    // Per column of the padded row: the class when the three rows agree there, else 3. A pixel
    // is uniform exactly when its column and both neighbouring columns hold its own class.
    std::vector<std::uint8_t> columns(padded);
    for (std::int32_t y = 0; y < height; ++y) {
        load(y + 1);
        std::uint8_t* rowC[3];
        const std::uint32_t* rowP[3];
        for (int i = 0; i < 3; ++i) {
            if (y - 1 + i < 0) {
                // Row -1 is outside: its slot still holds the border fill of class 2.
                rowC[i] = cls.data() + slot(-1) * padded;
            } else {
                rowC[i] = cls.data() + slot(y - 1 + i) * padded;
            }
            rowP[i] = gradient ? col.data() + slot(y - 1 + i) * padded : nullptr;
        }
        const auto colourAt = [&](int row, std::int32_t px, int c) -> std::uint32_t {
            return gradient ? rowP[row][px] : solid[c];
        };
        std::uint32_t* dst = out.Row(y);
        if (smooth)
            for (std::size_t p = 0; p < padded; ++p) {
                // Classes are 0..2: any difference sets a bit of d, and then the result is 3.
                const std::uint8_t mid = rowC[1][p];
                const std::uint8_t d = (rowC[0][p] ^ mid) | (rowC[2][p] ^ mid);
                columns[p] = std::min<std::uint8_t>(mid | d | static_cast<std::uint8_t>(d << 1), 3);
            }
        for (std::int32_t x = 0; x < width;) {
            const std::size_t p = static_cast<std::size_t>(x) + 1;
            const int own = rowC[1][p];
            if (!smooth) {
                if (own < 2) dst[x] = 0xFF000000u | colourAt(1, static_cast<std::int32_t>(p), own);
                ++x;
                continue;
            }
            if (columns[p - 1] == own && columns[p] == own && columns[p + 1] == own) {
                // A run of uniform pixels: opaque in their own colours, or left transparent.
                std::int32_t end = x + 1;
                // Eight columns at a time up to the first that differs.
                const std::uint64_t pattern = 0x0101010101010101u * static_cast<unsigned>(own);
                while (end + 8 <= width) {
                    std::uint64_t word;
                    std::memcpy(&word, columns.data() + end + 2, 8);
                    const std::uint64_t diff = word ^ pattern;
                    if (diff != 0) {
                        end +=
                            (std::endian::native == std::endian::little ? std::countr_zero(diff)
                                                                        : std::countl_zero(diff)) /
                            8;
                        break;
                    }
                    end += 8;
                }
                while (end < width && columns[static_cast<std::size_t>(end) + 2] == own) ++end;
                if (own < 2) {
                    if (gradient) {
                        const std::uint32_t* src = rowP[1] + p;
                        for (std::int32_t i = 0; i < end - x; ++i)
                            dst[x + i] = 0xFF000000u | src[i];
                    } else {
                        std::fill(dst + x, dst + end, 0xFF000000u | solid[own]);
                    }
                }
                x = end;
                continue;
            }
            // A run of edge pixels. The 1 2 1 / 2 4 2 / 1 2 1 weights are the product of
            // 1 2 1 down and 1 2 1 across: each column's weighted sum of its three pixels of
            // class 0 or 1 (colours with channels in lanes, and their weight) is formed once and
            // slid along the run.
            const auto column = [&](std::size_t q, std::uint64_t& sum) -> std::uint32_t {
                std::uint32_t weight = 0;
                sum = 0;
                for (int dy = 0; dy < 3; ++dy) {
                    const std::uint32_t c = rowC[dy][q];
                    const std::uint32_t inside = c < 2 ? (dy == 1 ? 2u : 1u) : 0u;
                    const std::uint32_t px = gradient ? rowP[dy][q] : solid[c & 1];
                    weight += inside;
                    sum += inside * Spread(px);
                }
                return weight;
            };
            std::uint64_t sumL, sumM, sumR;
            std::uint32_t weightL = column(p - 1, sumL), weightM = column(p, sumM), weightR;
            for (;;) {
                const std::size_t q = static_cast<std::size_t>(x) + 1;
                weightR = column(q + 1, sumR);
                const std::uint32_t weight = weightL + 2 * weightM + weightR;
                if (weight != 0) {
                    const std::uint64_t sum = sumL + 2 * sumM + sumR;
                    const std::uint32_t inv = kReciprocal[weight];
                    const std::uint32_t r = (static_cast<std::uint32_t>(sum >> 32) * inv) >> 16;
                    const std::uint32_t g =
                        ((static_cast<std::uint32_t>(sum >> 16) & 0xFFFF) * inv) >> 16;
                    const std::uint32_t b =
                        ((static_cast<std::uint32_t>(sum) & 0xFFFF) * inv) >> 16;
                    dst[x] = (255u * weight / 16) << 24 | r << 16 | g << 8 | b;
                }
                ++x;
                if (x >= width) break;
                const int next = rowC[1][q + 1];
                if (columns[q] == next && columns[q + 1] == next && columns[q + 2] == next) break;
                weightL = weightM;
                sumL = sumM;
                weightM = weightR;
                sumM = sumR;
            }
        }
    }
    return dib;
}

}  // namespace mirabel

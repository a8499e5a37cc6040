// Colour adjustments of 32-bit images.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "platform/threads/parallel_rows.h"
#include "platform/transform/transform.h"

namespace mirabel {

namespace {

// The pixels an adjustment reads and the ones it writes: the same pixels for an adjustment in
// place, a new block shaped like the source otherwise.
struct Target {
    DibPtr out;  // null in place
    const std::uint8_t* src = nullptr;
    std::uint8_t* dst = nullptr;
    std::int32_t w = 0, h = 0;
};

bool IsInput(const std::uint8_t* dib) { return dib && DibBitCount(dib) == 32; }

Target NewTarget(const std::uint8_t* dib) {
    Target t;
    if (!IsInput(dib) || !(t.out = CreateUnclearedLike(dib))) return t;
    t.src = DibBits(dib);
    t.dst = DibBits(t.out.get());
    t.w = DibWidth(dib);
    t.h = DibHeight(dib);
    return t;
}

Target SameTarget(std::uint8_t* dib) {
    Target t;
    if (!IsInput(dib)) return t;
    t.src = t.dst = DibBits(dib);
    t.w = DibWidth(dib);
    t.h = DibHeight(dib);
    return t;
}

// Runs pixel(src, dst) over every pixel in bands across the pool; each output pixel depends on
// its own input alone, so the bytes are the same on any thread count and in place.
template <typename Pixel>
void EachPixel(const Target& t, std::int64_t costPerPixel, ProgressSink* progress, Pixel pixel) {
    ParallelRows(t.h, t.w * costPerPixel, [&](std::int32_t first, std::int32_t last) {
        const std::size_t start = std::size_t{4} * static_cast<std::size_t>(t.w) * first;
        const std::uint8_t* s = t.src + start;
        std::uint8_t* d = t.dst + start;
        for (std::int32_t y = first; y < last; ++y) {
            for (std::int32_t x = 0; x < t.w; ++x, s += 4, d += 4) pixel(s, d);
            if (first == 0 && (y & 255) == 0) ReportProgress(progress, 100 * y / last);
        }
    });
}

// Applies one lookup table per channel (blue, green, red) and keeps alpha.
void ApplyTables(const Target& t, const std::uint8_t (&lut)[3][256], ProgressSink* progress) {
    EachPixel(t, 1, progress, [&](const std::uint8_t* s, std::uint8_t* d) {
        const std::uint8_t b = lut[0][s[0]], g = lut[1][s[1]], r = lut[2][s[2]], a = s[3];
        d[0] = b;
        d[1] = g;
        d[2] = r;
        d[3] = a;
    });
}

// The adjustments' rule in double precision: a colour to hue, saturation and lightness, moved,
// and back. HslPixel below computes the same bytes in exact integers and asks this rule only
// where the exact value lies on (or within 2^-30 of) a rounding boundary, where the rounding of
// the double arithmetic decides.
double Hue2Rgb(double m1, double m2, double h) {
    if (h < 0) h += 6;
    if (h >= 6) h -= 6;
    if (h < 1) return m1 + (m2 - m1) * h;
    if (h < 3) return m2;
    if (h < 4) return m1 + (m2 - m1) * (4 - h);
    return m1;
}

double Move(double v, int percent) {
    const double f = percent / 100.0;
    return f >= 0 ? v + (1 - v) * f : v * (1 + f);
}

std::uint8_t RoundChannel(double v) {
    const double r = std::floor(v + 0.5);
    return static_cast<std::uint8_t>(r < 0 ? 0 : r > 255 ? 255 : r);
}

void HslPixelDouble(std::uint8_t* p, int hue, int saturation, int lightness) {
    const double r = p[2] / 255.0, g = p[1] / 255.0, b = p[0] / 255.0;
    const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
    double l = (mx + mn) / 2, s = 0, hh = 0;  // hh in sixths of a turn
    const double d = mx - mn;
    if (d > 0) {
        s = l <= 0.5 ? d / (mx + mn) : d / (2 - mx - mn);
        if (mx == r)
            hh = (g - b) / d;
        else if (mx == g)
            hh = 2 + (b - r) / d;
        else
            hh = 4 + (r - g) / d;
    }
    hh += hue / 60.0;
    hh = std::fmod(hh, 6.0);
    if (hh < 0) hh += 6;
    s = Move(s, saturation);
    l = Move(l, lightness);
    double nr = l, ng = l, nb = l;
    if (s > 0) {
        const double m2 = l <= 0.5 ? l * (1 + s) : l + s - l * s;
        const double m1 = 2 * l - m2;
        nr = Hue2Rgb(m1, m2, hh + 2);
        ng = Hue2Rgb(m1, m2, hh);
        nb = Hue2Rgb(m1, m2, hh - 2);
    }
    p[2] = RoundChannel(nr * 255);
    p[1] = RoundChannel(ng * 255);
    p[0] = RoundChannel(nb * 255);
}

// The parameters of one call, with the moved lightness of every channel sum max + min:
// lightness[sum] / 51000 is the moved lightness as an exact fraction.
struct HslParams {
    int hue, saturation, lightness;
    std::int64_t movedLightness[511];
};

HslParams MakeHslParams(int hue, int saturation, int lightness) {
    HslParams p{hue, saturation, lightness, {}};
    for (int sum = 0; sum <= 510; ++sum)
        p.movedLightness[sum] =
            lightness >= 0 ? sum * 100 + (510 - sum) * lightness : sum * (100 + lightness);
    return p;
}

// One pixel in exact integers. Every quantity of the double rule is a fraction: lightness
// L / 51000, saturation S / Sd (Sd = 100 x the saturation's divisor), hue H / u sixths of a turn
// (u = 60 x the chroma); a channel is V / (51000 Sd u). The rule's branches (lightness at most
// one half, the hue segments, the turn) meet where their formulas agree, so the exact fraction
// does not depend on which side of a boundary the double arithmetic fell.
inline void HslPixel(std::uint8_t* p, const HslParams& k) {
    const int r = p[2], g = p[1], b = p[0];
    const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
    const int d = mx - mn, sum = mx + mn;
    const std::int64_t ln = k.movedLightness[sum];
    std::int64_t sn, sd;
    if (d == 0) {
        sn = std::max(k.saturation, 0);
        sd = 100;
    } else {
        const int s = sum <= 255 ? sum : 510 - sum;
        sd = 100 * s;
        sn = k.saturation >= 0 ? 100 * d + (s - d) * k.saturation : d * (100 + k.saturation);
    }
    std::int64_t v[3], den;  // blue, green, red over den
    if (sn == 0) {
        v[0] = v[1] = v[2] = ln;
        den = 51000;
    } else {
        const std::int64_t m2 = 2 * ln <= 51000 ? ln * (sd + sn) : ln * sd + 51000 * sn - ln * sn;
        const std::int64_t m1 = 2 * ln * sd - m2;
        const std::int64_t dh = d > 0 ? d : 1, u = 60 * dh, turn = 6 * u;
        std::int64_t hn = mx == r   ? 60 * (g - b)
                          : mx == g ? 2 * u + 60 * (b - r)
                                    : 4 * u + 60 * (r - g);
        hn += k.hue * dh;
        if (hn < 0)
            hn += turn;
        else if (hn >= turn)
            hn -= turn;
        const std::int64_t at[3] = {hn - 2 * u, hn, hn + 2 * u};
        for (int c = 0; c < 3; ++c) {
            std::int64_t h = at[c];
            if (h < 0)
                h += turn;
            else if (h >= turn)
                h -= turn;
            if (h < u)
                v[c] = m1 * u + (m2 - m1) * h;
            else if (h < 3 * u)
                v[c] = m2 * u;
            else if (h < 4 * u)
                v[c] = m1 * u + (m2 - m1) * (4 * u - h);
            else
                v[c] = m1 * u;
        }
        den = 51000 * sd * u;  // at most 4e13, so 510 v stays far inside 64 bits
    }
    // Rounding v x 255 + 1/2 down: the double rule's error is below 1e-11, so only a remainder
    // within 2^-30 of a whole number can round differently there.
    const std::int64_t den2 = 2 * den, slack = den2 >> 30;
    std::uint8_t out[3];
    for (int c = 0; c < 3; ++c) {
        const std::int64_t num = 510 * v[c] + den;
        const std::int64_t q = num / den2, rem = num - q * den2;
        if (rem <= slack || den2 - rem <= slack) {
            HslPixelDouble(p, k.hue, k.saturation, k.lightness);
            return;
        }
        out[c] = static_cast<std::uint8_t>(q > 255 ? 255 : q);
    }
    p[0] = out[0];
    p[1] = out[1];
    p[2] = out[2];
}

}  // namespace

namespace {

void BrightContrastTables(int brightness, int contrast, std::uint8_t (&lut)[3][256]) {
    brightness = std::clamp(brightness, -255, 255);
    contrast = std::clamp(contrast, -127, 127);
    // (c + brightness - 128) x (128 + contrast) / (128 - contrast) + 128, rounded half up, in
    // exact integers: floor((2n + 257d) / 2d) with n the product and d the divisor.
    const int d = 128 - contrast;
    for (int c = 0; c < 256; ++c) {
        const int twice = 2 * (c + brightness - 128) * (128 + contrast) + 257 * d;
        const int q = twice >= 0 ? twice / (2 * d) : -((-twice + 2 * d - 1) / (2 * d));
        lut[0][c] = lut[1][c] = lut[2][c] = static_cast<std::uint8_t>(std::clamp(q, 0, 255));
    }
}

void RgbTables(int red, int green, int blue, std::uint8_t (&lut)[3][256]) {
    const int shift[3] = {std::clamp(blue, -255, 255), std::clamp(green, -255, 255),
                          std::clamp(red, -255, 255)};
    for (int ch = 0; ch < 3; ++ch)
        for (int c = 0; c < 256; ++c)
            lut[ch][c] = static_cast<std::uint8_t>(std::clamp(c + shift[ch], 0, 255));
}

void Hsl(const Target& t, int hue, int saturation, int lightness, ProgressSink* progress) {
    const HslParams params =
        MakeHslParams(std::clamp(hue, -180, 180), std::clamp(saturation, -100, 100),
                      std::clamp(lightness, -100, 100));
    EachPixel(t, 16, progress, [&](const std::uint8_t* s, std::uint8_t* d) {
        std::uint8_t p[4] = {s[0], s[1], s[2], s[3]};
        HslPixel(p, params);
        std::memcpy(d, p, 4);
    });
}

}  // namespace

DibPtr AdjustDIBBrightAndConstract(const std::uint8_t* dib, int brightness, int contrast,
                                   ProgressSink* progress, int) {
    Target t = NewTarget(dib);
    if (!t.out) return nullptr;
    std::uint8_t lut[3][256];
    BrightContrastTables(brightness, contrast, lut);
    ApplyTables(t, lut, progress);
    return std::move(t.out);
}

DibPtr AdjustDIBRGB(const std::uint8_t* dib, int red, int green, int blue, ProgressSink* progress,
                    int) {
    Target t = NewTarget(dib);
    if (!t.out) return nullptr;
    std::uint8_t lut[3][256];
    RgbTables(red, green, blue, lut);
    ApplyTables(t, lut, progress);
    return std::move(t.out);
}

DibPtr AdjustDIBHSL(const std::uint8_t* dib, int hue, int saturation, int lightness,
                    ProgressSink* progress, int) {
    if (hue == 0 && saturation == 0 && lightness == 0) return IsInput(dib) ? CopyDib(dib) : nullptr;
    Target t = NewTarget(dib);
    if (!t.out) return nullptr;
    Hsl(t, hue, saturation, lightness, progress);
    return std::move(t.out);
}

bool AdjustDIBBrightAndConstractInPlace(std::uint8_t* dib, int brightness, int contrast) {
    const Target t = SameTarget(dib);
    if (!t.dst) return false;
    std::uint8_t lut[3][256];
    BrightContrastTables(brightness, contrast, lut);
    ApplyTables(t, lut, nullptr);
    return true;
}

bool AdjustDIBRGBInPlace(std::uint8_t* dib, int red, int green, int blue) {
    const Target t = SameTarget(dib);
    if (!t.dst) return false;
    std::uint8_t lut[3][256];
    RgbTables(red, green, blue, lut);
    ApplyTables(t, lut, nullptr);
    return true;
}

bool AdjustDIBHSLInPlace(std::uint8_t* dib, int hue, int saturation, int lightness) {
    const Target t = SameTarget(dib);
    if (!t.dst) return false;
    if (hue != 0 || saturation != 0 || lightness != 0) Hsl(t, hue, saturation, lightness, nullptr);
    return true;
}

}  // namespace mirabel

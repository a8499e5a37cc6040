/*
 * Converts rows of TIFF samples to 8-bit output: one index byte per pixel, or blue, green and red
 * with an optional alpha byte after them. The constructor does the costly arithmetic once, filling
 * tables and a matrix that depend only on the format. Both Convert overloads then go through Run,
 * which picks a loop by colour model and hands the two Lab models to Lab. Conversion is const and
 * only reads those tables, so one object can serve any number of rows.
 */
#include "platform/codec/tiff_colour.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace mirabel::codec {

namespace {

// Resolution of the table from linear light to sRGB bytes, which spares a pow call per channel.
// The table has one entry more than this, so that both 0 and 1 have a place.
constexpr int kLinearSteps = 16384;

std::uint8_t Byte(unsigned v) { return static_cast<std::uint8_t>(v); }

// Straight colour from a premultiplied sample, at the samples' precision.
unsigned Unpremultiply(unsigned c, unsigned a, unsigned max) {
    // Fully transparent pixels become zero, as there is nothing to divide by.
    if (a == 0) return 0;
    const std::uint64_t v = (std::uint64_t{c} * max + a / 2) / a;
    // A colour larger than its alpha would pass the top of the range: 200 at alpha 100 gives 510,
    // cut to 255. The callers use the result as a table index, so it must not exceed max.
    return static_cast<unsigned>(std::min<std::uint64_t>(v, max));
}

}  // namespace

// The result is also the position of the alpha entry in the offsets array, since alpha follows the
// colour samples. The default covers Rgb and both Lab models.
int ColourSamples(TiffModel model) {
    switch (model) {
        case TiffModel::Grey:
        case TiffModel::Palette:
            return 1;
        case TiffModel::Cmyk:
            return 4;
        default:
            return 3;
    }
}

TiffColour::TiffColour(TiffColourFormat format)
    : format_(std::move(format)), max_((1u << format_.bits) - 1), scale_(max_ + 1) {
    // Rounded scaling to 0..255 for each possible sample: at 4 bits, 7 becomes (7 * 255 + 7) / 15
    // = 119. The format needs at least one bit, or max_ would be a zero divisor.
    for (unsigned v = 0; v <= max_; ++v) scale_[v] = Byte((v * 255u + max_ / 2) / max_);
    if (format_.model == TiffModel::Cmyk && format_.bits <= 8) {
        // Up to 8 bits every pair of ink and black is looked up instead of divided.
        const unsigned n = max_ + 1, den = max_ * max_;
        ink8_.resize(std::size_t{n} * n);
        // One row per black value, one column per ink value; Run relies on this layout. At 8 bits,
        // no ink with black 128 gives 127.
        for (unsigned k = 0; k < n; ++k)
            for (unsigned c = 0; c < n; ++c)
                ink8_[k * n + c] = Byte(((max_ - c) * (max_ - k) * 255 + den / 2) / den);
    }
    if (format_.model == TiffModel::CieLab || format_.model == TiffModel::IccLab) {
        // Sets white_ and toRgb_, which Lab needs along with encode_.
        LabMatrix();
        encode_.resize(kLinearSteps + 1);
        for (int i = 0; i <= kLinearSteps; ++i) {
            const double l = static_cast<double>(i) / kLinearSteps;
            // The sRGB transfer curve, with its straight piece near black. Linear 0.5 becomes
            // about 0.735, stored as 188.
            const double e = l <= 0.0031308 ? 12.92 * l : 1.055 * std::pow(l, 1 / 2.4) - 0.055;
            encode_[i] = Byte(static_cast<unsigned>(std::lround(std::clamp(e, 0.0, 1.0) * 255)));
        }
    }
}

// Lab is relative to the file's white point (D50, as ICC profiles have it, when the file names
// none). XYZ goes to linear sRGB through Bradford adaptation from that white to D65, so that
// every neutral stays neutral and L = 100 is white.
void TiffColour::LabMatrix() {
    // Turns a chromaticity into XYZ scaled to Y = 1, so y must not be zero.
    const auto xyzOf = [](double x, double y, double* out) {
        out[0] = x / y;
        out[1] = 1;
        out[2] = (1 - x - y) / y;
    };
    const double* w = format_.white;
    // Both coordinates must be positive and leave a positive z. Otherwise the pair is replaced as
    // a whole, which keeps zero out of the divisions here and in the adaptation.
    const bool usable = w[0] > 0 && w[1] > 0 && w[0] + w[1] < 1;
    xyzOf(usable ? w[0] : 0.3457, usable ? w[1] : 0.3585, white_);
    double d65[3];
    xyzOf(0.3127, 0.3290, d65);
    constexpr double kBradford[3][3] = {
        {0.8951, 0.2664, -0.1614}, {-0.7502, 1.7135, 0.0367}, {0.0389, -0.0685, 1.0296}};
    constexpr double kBradfordInverse[3][3] = {{0.9869929, -0.1470543, 0.1599627},
                                               {0.4323053, 0.5183603, 0.0492912},
                                               {-0.0085287, 0.0400428, 0.9684867}};
    constexpr double kSrgb[3][3] = {{3.2404542, -1.5371385, -0.4985314},
                                    {-0.9692660, 1.8760108, 0.0415560},
                                    {0.0556434, -0.2040259, 1.0572252}};
    double from[3], to[3];
    // Expresses both whites as cone responses; their ratios are the gains of the adaptation.
    for (int i = 0; i < 3; ++i) {
        from[i] = to[i] = 0;
        for (int k = 0; k < 3; ++k) {
            from[i] += kBradford[i][k] * white_[k];
            to[i] += kBradford[i][k] * d65[k];
        }
    }
    // adapt = inverse(B) * diag(to / from) * B; toRgb = sRGB * adapt
    double adapt[3][3];
    // Applied to the file's white, B gives from, the gains turn that into to, and the inverse
    // leads back to D65. A file already at D65 has gains of 1 and gets nearly the identity.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            adapt[i][j] = 0;
            for (int k = 0; k < 3; ++k)
                adapt[i][j] += kBradfordInverse[i][k] * (to[k] / from[k]) * kBradford[k][j];
        }
    // Folding both steps into one matrix leaves a single 3 x 3 product per pixel.
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) {
            toRgb_[i][j] = 0;
            for (int k = 0; k < 3; ++k) toRgb_[i][j] += kSrgb[i][k] * adapt[k][j];
        }
}

// The stride and offsets count samples, not bytes. Samples index the tables unchecked, so none may
// exceed max_: 4-bit data unpacked into bytes must stay within 0..15. The output needs room for
// count pixels of one, three or four bytes.
void TiffColour::Convert(const std::uint8_t* data, std::size_t stride, const int* offsets,
                         std::uint32_t count, std::uint8_t* out) const {
    Run(data, stride, offsets, count, out);
}
void TiffColour::Convert(const std::uint16_t* data, std::size_t stride, const int* offsets,
                         std::uint32_t count, std::uint8_t* out) const {
    Run(data, stride, offsets, count, out);
}

template <typename T>
void TiffColour::Run(const T* data, std::size_t stride, const int* offsets, std::uint32_t count,
                     std::uint8_t* out) const {
    const TiffColourFormat& f = format_;
    const unsigned max = max_;
    const std::uint8_t* scale = scale_.data();
    const int n = ColourSamples(f.model);
    // Read even when the format has no alpha, so offsets must hold one entry more than the colour
    // samples.
    const int a = offsets[n];
    const bool assoc = f.alpha && f.associated;
    switch (f.model) {
        case TiffModel::Grey: {
            const int g = offsets[0];
            // XOR with all ones equals max - v: at 4 bits, 3 becomes 12. XOR with 0 leaves the
            // sample alone.
            const unsigned invert = f.minIsWhite ? max : 0;
            if (f.indexed) {
                // Up to 8 bits the sample is the index into the file's own ramp; deeper grey
                // becomes an index into a 256-entry ramp.
                if (f.bits <= 8)
                    for (std::uint32_t x = 0; x < count; ++x) out[x] = Byte(data[x * stride + g]);
                else
                    for (std::uint32_t x = 0; x < count; ++x)
                        out[x] = scale[invert ^ data[x * stride + g]];
                return;
            }
            for (std::uint32_t x = 0; x < count; ++x, data += stride) {
                unsigned v = invert ^ data[g];
                if (f.alpha) {
                    const unsigned av = data[a];
                    if (assoc) v = Unpremultiply(v, av, max);
                    out[0] = out[1] = out[2] = scale[v];
                    out[3] = scale[av];
                    out += 4;
                } else {
                    out[0] = out[1] = out[2] = scale[v];
                    out += 3;
                }
            }
            return;
        }
        case TiffModel::Palette: {
            const int i0 = offsets[0];
            if (f.indexed) {
                // Output is one byte per pixel, so the indices have to fit in 8 bits.
                for (std::uint32_t x = 0; x < count; ++x) out[x] = Byte(data[x * stride + i0]);
                return;
            }
            const std::uint8_t* map = f.map.data();
            const int bytes = f.alpha ? 4 : 3;
            for (std::uint32_t x = 0; x < count; ++x, data += stride, out += bytes) {
                // Each map entry is three bytes, so index 5 starts at byte 15. They are copied in
                // order, so the map must already be blue first and cover every index in the data.
                const std::uint8_t* e = map + 3 * static_cast<std::size_t>(data[i0]);
                out[0] = e[0];
                out[1] = e[1];
                out[2] = e[2];
                if (f.alpha) out[3] = scale[data[a]];
            }
            return;
        }
        case TiffModel::Rgb: {
            const int r = offsets[0], g = offsets[1], b = offsets[2];
            if (!f.alpha) {
                for (std::uint32_t x = 0; x < count; ++x, data += stride, out += 3) {
                    out[0] = scale[data[b]];
                    out[1] = scale[data[g]];
                    out[2] = scale[data[r]];
                }
                return;
            }
            for (std::uint32_t x = 0; x < count; ++x, data += stride, out += 4) {
                const unsigned av = data[a];
                unsigned rv = data[r], gv = data[g], bv = data[b];
                // Division happens at the samples' own precision, before scale reduces them to 8
                // bits, so deep samples lose less to rounding.
                if (assoc) {
                    rv = Unpremultiply(rv, av, max);
                    gv = Unpremultiply(gv, av, max);
                    bv = Unpremultiply(bv, av, max);
                }
                out[0] = scale[bv];
                out[1] = scale[gv];
                out[2] = scale[rv];
                out[3] = scale[av];
            }
            return;
        }
        case TiffModel::Cmyk: {
            // Naive ink model: each channel is what its ink and black leave of the paper.
            const std::uint64_t den = std::uint64_t{max} * max;
            const int bytes = f.alpha ? 4 : 3;
            if (!ink8_.empty() && !f.alpha) {
                const int c = offsets[0], m = offsets[1], y = offsets[2], k = offsets[3];
                for (std::uint32_t x = 0; x < count; ++x, data += stride, out += 3) {
                    // Shifting by the bit depth equals multiplying by the row length max + 1.
                    // Black picks the row once and the three inks share it.
                    const std::uint8_t* row = ink8_.data() + (std::size_t{data[k]} << f.bits);
                    out[0] = row[data[y]];
                    out[1] = row[data[m]];
                    out[2] = row[data[c]];
                }
                return;
            }
            // Handles the remaining cases: alpha present, or samples deeper than 8 bits, for which
            // no table exists.
            for (std::uint32_t x = 0; x < count; ++x, data += stride, out += bytes) {
                unsigned ink[4];
                for (int i = 0; i < 4; ++i) ink[i] = data[offsets[i]];
                const unsigned av = f.alpha ? data[a] : max;
                // Black is divided by alpha like the other inks, and this must come before the
                // lookup or the formula.
                if (assoc)
                    for (unsigned& v : ink) v = Unpremultiply(v, av, max);
                if (!ink8_.empty()) {
                    const std::uint8_t* row = ink8_.data() + (std::size_t{ink[3]} << f.bits);
                    out[2] = row[ink[0]];
                    out[1] = row[ink[1]];
                    out[0] = row[ink[2]];
                    if (f.alpha) out[3] = scale[av];
                    continue;
                }
                const std::uint64_t paper = max - ink[3];
                for (int i = 0; i < 3; ++i) {
                    const std::uint64_t v = (max - ink[i]) * paper * 255;
                    // Writing to 2 - i puts cyan in the red byte and yellow in the blue one.
                    out[2 - i] = Byte(static_cast<unsigned>((v + den / 2) / den));
                }
                if (f.alpha) out[3] = scale[av];
            }
            return;
        }
        case TiffModel::CieLab:
        case TiffModel::IccLab:
            Lab(data, stride, offsets, count, out);
            return;
    }
}

template <typename T>
void TiffColour::Lab(const T* data, std::size_t stride, const int* offsets, std::uint32_t count,
                     std::uint8_t* out) const {
    const TiffColourFormat& f = format_;
    const double lScale = 100.0 / max_;
    // a* and b*: signed samples in CIELab, offset by half the range in ICCLab; 16-bit samples
    // carry 8 fraction bits.
    const bool icc = f.model == TiffModel::IccLab;
    // At 8 bits half is 128, so a sample of 200 is -56 in CIELab and 72 in ICCLab. At 16 bits an
    // ICCLab sample of 40000 is (40000 - 32768) / 256 = 28.25.
    const double half = static_cast<double>((max_ + 1) / 2), unit = f.bits > 8 ? 256.0 : 1.0;
    const auto chroma = [&](unsigned v) {
        double s = v;
        if (icc)
            s -= half;
        else if (v >= half)
            s -= 2 * half;
        return s / unit;
    };
    // Inverse of the CIE Lab curve: a cube above 6/29 and a straight line below. L = 0 gives t =
    // 16/116 = 4/29, where the line is exactly zero, so black stays black.
    const auto finv = [](double t) {
        constexpr double d = 6.0 / 29.0;
        return t > d ? t * t * t : 3 * d * d * (t - 4.0 / 29.0);
    };
    const int bytes = f.alpha ? 4 : 3;
    const int a = offsets[3];
    for (std::uint32_t x = 0; x < count; ++x, data += stride, out += bytes) {
        const double fy = (data[offsets[0]] * lScale + 16) / 116;
        const double fx = fy + chroma(data[offsets[1]]) / 500;
        const double fz = fy - chroma(data[offsets[2]]) / 200;
        // With a* and b* at zero the three factors are equal, so the result is a multiple of the
        // white point and comes out neutral.
        const double xyz[3] = {white_[0] * finv(fx), white_[1] * finv(fy), white_[2] * finv(fz)};
        for (int c = 0; c < 3; ++c) {
            const double lin =
                toRgb_[c][0] * xyz[0] + toRgb_[c][1] * xyz[1] + toRgb_[c][2] * xyz[2];
            // Colours outside sRGB are clamped per channel before indexing, which keeps step
            // within the table. Linear 1 lands on the last entry, 16384, and 0.5 on 8192.
            const auto step = static_cast<int>(std::clamp(lin, 0.0, 1.0) * kLinearSteps + 0.5);
            out[2 - c] = encode_[step];
        }
        if (f.alpha) out[3] = scale_[data[a]];
    }
}

}  // namespace mirabel::codec

// Resampling of 32-bit images. Colour is premultiplied by alpha before filtering so that
// transparent pixels lend no colour to their neighbours, and divided out afterwards.
#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/transform/transform.h"

namespace mirabel {

namespace {

// The source pixels and weights that make one output pixel along one axis.
struct Tap {
    std::int32_t first = 0;
    std::vector<float> weights;
};

std::vector<Tap> BuildTaps(std::int32_t src, std::int32_t dst) {
    std::vector<Tap> taps(static_cast<std::size_t>(dst));
    const double ratio = static_cast<double>(src) / dst;
    for (std::int32_t i = 0; i < dst; ++i) {
        Tap& t = taps[i];
        if (dst <= src) {
            // Area averaging: each source pixel weighs by how much of it the output pixel covers.
            const double lo = i * ratio, hi = (i + 1) * ratio;
            const auto first = static_cast<std::int32_t>(std::floor(lo));
            const auto last = std::min(src - 1, static_cast<std::int32_t>(std::ceil(hi)) - 1);
            t.first = first;
            for (std::int32_t s = first; s <= last; ++s) {
                const double cover = std::min<double>(hi, s + 1) - std::max<double>(lo, s);
                t.weights.push_back(static_cast<float>(cover / ratio));
            }
        } else {
            // Bilinear between the two nearest source centres, edges held.
            double pos = (i + 0.5) * ratio - 0.5;
            pos = std::clamp(pos, 0.0, static_cast<double>(src - 1));
            const auto s0 = static_cast<std::int32_t>(std::floor(pos));
            const double f = pos - s0;
            t.first = s0;
            t.weights.push_back(static_cast<float>(1 - f));
            if (s0 + 1 < src) t.weights.push_back(static_cast<float>(f));
        }
    }
    return taps;
}

}  // namespace

DibPtr Scale(const std::uint8_t* dib, std::int32_t width, std::int32_t height,
             ProgressSink* progress, int) {
    if (!dib || DibBitCount(dib) != 32 || width <= 0 || height <= 0) return nullptr;
    const std::int32_t sw = DibWidth(dib), sh = DibHeight(dib);
    if (sw <= 0 || sh <= 0) return nullptr;
    DibPtr out = CreateDib(width, height, 32, 0);
    if (!out) return nullptr;
    const ConstDib32View src = ConstView32(dib);
    const Dib32View dst = View32(out.get());
    const std::vector<Tap> xTaps = BuildTaps(sw, width), yTaps = BuildTaps(sh, height);

    // Source rows resampled horizontally into premultiplied floats (blue, green, red, alpha) are
    // kept in a ring just large enough for the rows one output row needs; the taps only move
    // forward, so each source row is resampled once while it is in use.
    std::size_t ringRows = 1;
    for (const Tap& t : yTaps) ringRows = std::max(ringRows, t.weights.size());
    const std::size_t rowFloats = static_cast<std::size_t>(width) * 4;
    std::vector<float> ring(ringRows * rowFloats);
    std::vector<std::int32_t> ringSource(ringRows, -1);
    std::vector<float> pre(static_cast<std::size_t>(sw) * 4);
    auto resampledRow = [&](std::int32_t y) -> const float* {
        const std::size_t slot = static_cast<std::size_t>(y) % ringRows;
        float* m = &ring[slot * rowFloats];
        if (ringSource[slot] == y) return m;
        ringSource[slot] = y;
        const std::uint32_t* row = src.Row(y);
        for (std::int32_t x = 0; x < sw; ++x) {
            const std::uint32_t p = row[x];
            const float a = static_cast<float>(p >> 24);
            const float k = a / 255.0f;
            pre[4 * x] = static_cast<float>(p & 0xFF) * k;
            pre[4 * x + 1] = static_cast<float>((p >> 8) & 0xFF) * k;
            pre[4 * x + 2] = static_cast<float>((p >> 16) & 0xFF) * k;
            pre[4 * x + 3] = a;
        }
        for (std::int32_t x = 0; x < width; ++x) {
            const Tap& t = xTaps[x];
            float acc[4] = {0, 0, 0, 0};
            for (std::size_t k = 0; k < t.weights.size(); ++k) {
                const float* sp = &pre[4 * (t.first + static_cast<std::int32_t>(k))];
                const float wgt = t.weights[k];
                for (int c = 0; c < 4; ++c) acc[c] += sp[c] * wgt;
            }
            std::copy(acc, acc + 4, m + 4 * x);
        }
        return m;
    };

    // Vertical pass over the resampled rows, then back to straight alpha.
    std::vector<float> acc(rowFloats);
    for (std::int32_t y = 0; y < height; ++y) {
        const Tap& t = yTaps[y];
        std::fill(acc.begin(), acc.end(), 0.0f);
        for (std::size_t k = 0; k < t.weights.size(); ++k) {
            const float* m = resampledRow(t.first + static_cast<std::int32_t>(k));
            const float wgt = t.weights[k];
            for (std::size_t i = 0; i < acc.size(); ++i) acc[i] += m[i] * wgt;
        }
        std::uint32_t* row = dst.Row(y);
        for (std::int32_t x = 0; x < width; ++x) {
            const float* a = &acc[4 * static_cast<std::size_t>(x)];
            const float alpha = std::clamp(a[3], 0.0f, 255.0f);
            const auto ai = static_cast<std::uint32_t>(alpha + 0.5f);
            std::uint32_t rgb = 0;
            if (ai > 0) {
                const float k = 255.0f / alpha;
                for (int c = 0; c < 3; ++c) {
                    const float v = std::clamp(a[c] * k, 0.0f, 255.0f);
                    rgb |= static_cast<std::uint32_t>(v + 0.5f) << (8 * c);
                }
            }
            row[x] = rgb | (ai << 24);
        }
        if ((y & 255) == 0) ReportProgress(progress, 100 * y / height);
    }
    return out;
}

}  // namespace mirabel

// Separable Gaussian blur in double precision. The horizontal results of the rows a band needs
// are kept in a ring of 2r + 1 rows instead of whole-image planes; every pixel's taps are still
// added one by one in ascending order, so vectorising across pixels changes no bit.
#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "effects/kernel_support.h"
#include "effects/kernels.h"

#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define MIRABEL_AVX2_PATH 1
#endif

namespace mirabel {

using kernels::PrepareSameSize;
using kernels::SameSizeKernel;
using kernels::Scratch;

namespace {

// acc[j] = sum over t of weights[t] x sources[t][j], t ascending, for j in 0..n-1. Every
// element's products are added one at a time in tap order (a multiply, then an add: never fused),
// so the vector paths give the bits of the plain loop.
void AccumulateTapsPlain(double* acc, const double* const* sources, const double* weights, int taps,
                         std::size_t from, std::size_t n) {
    for (std::size_t j = from; j < n; ++j) {
        double sum = 0.0;
        for (int t = 0; t < taps; ++t) sum += weights[t] * sources[t][j];
        acc[j] = sum;
    }
}

#ifdef MIRABEL_AVX2_PATH
// Sixteen sums held in four registers while the taps stream past.
__attribute__((target("avx2"))) void AccumulateTapsAvx2(double* acc, const double* const* sources,
                                                        const double* weights, int taps,
                                                        std::size_t n) {
    std::size_t j = 0;
    for (; j + 16 <= n; j += 16) {
        __m256d s0 = _mm256_setzero_pd(), s1 = s0, s2 = s0, s3 = s0;
        for (int t = 0; t < taps; ++t) {
            const __m256d w = _mm256_broadcast_sd(weights + t);
            const double* src = sources[t] + j;
            s0 = _mm256_add_pd(s0, _mm256_mul_pd(w, _mm256_loadu_pd(src)));
            s1 = _mm256_add_pd(s1, _mm256_mul_pd(w, _mm256_loadu_pd(src + 4)));
            s2 = _mm256_add_pd(s2, _mm256_mul_pd(w, _mm256_loadu_pd(src + 8)));
            s3 = _mm256_add_pd(s3, _mm256_mul_pd(w, _mm256_loadu_pd(src + 12)));
        }
        _mm256_storeu_pd(acc + j, s0);
        _mm256_storeu_pd(acc + j + 4, s1);
        _mm256_storeu_pd(acc + j + 8, s2);
        _mm256_storeu_pd(acc + j + 12, s3);
    }
    AccumulateTapsPlain(acc, sources, weights, taps, j, n);
}

const bool kHaveAvx2 = __builtin_cpu_supports("avx2");
#endif

void AccumulateTaps(double* acc, const double* const* sources, const double* weights, int taps,
                    std::size_t n) {
#ifdef MIRABEL_AVX2_PATH
    if (kHaveAvx2 && kernels::WideVectorsAllowed()) {
        AccumulateTapsAvx2(acc, sources, weights, taps, n);
        return;
    }
#endif
    // Two sums per register on every x86-64; elsewhere whatever the compiler makes of it.
    std::size_t j = 0;
    for (; j + 8 <= n; j += 8) {
        double sum[8] = {};
        for (int t = 0; t < taps; ++t) {
            const double w = weights[t];
            const double* src = sources[t] + j;
            for (int k = 0; k < 8; ++k) sum[k] += w * src[k];
        }
        std::memcpy(acc + j, sum, sizeof sum);
    }
    AccumulateTapsPlain(acc, sources, weights, taps, j, n);
}

struct Taps {
    int r = 1;
    std::vector<double> weight;  // index i is offset i - r
};

Taps MakeTaps(int k) {
    Taps t;
    t.r = (k - 1) / 2;
    if (t.r == 0) t.r = 1;
    const double sigma = t.r * 0.3333333333333333;
    t.weight.resize(static_cast<std::size_t>(2 * t.r + 1));
    for (int d = -t.r; d <= t.r; ++d)
        t.weight[static_cast<std::size_t>(d + t.r)] =
            d == 0 ? 1.0 : std::exp(-d * d * 0.5 / (sigma * sigma));
    double total = 0.0;
    for (double w : t.weight) total += w;
    for (double& w : t.weight) w /= total;
    return t;
}

// Sum of the weights of the taps whose position p + offset lies in 0..n-1, ascending.
double InsideWeight(const Taps& t, std::int32_t p, std::int32_t n) {
    double s = 0.0;
    for (int i = 0; i <= 2 * t.r; ++i) {
        const std::int32_t q = p + i - t.r;
        if (q >= 0 && q < n) s += t.weight[static_cast<std::size_t>(i)];
    }
    return s;
}

class BandBlur {
public:
    BandBlur(const ConstDib32View& src, const Dib32View& dst, const Taps& taps)
        : src_(src),
          dst_(dst),
          t_(taps),
          w_(src.width),
          h_(src.height),
          n_(static_cast<std::size_t>(src.width) * 4),
          slots_(2 * taps.r + 1),
          ring_(n_ * static_cast<std::size_t>(slots_)),
          rowd_(n_),
          acc_(n_) {}

    bool Run(std::int32_t y0, std::int32_t y1) {
        if (!ring_ || !rowd_ || !acc_) return false;
        const int r = t_.r;
        std::int32_t next = std::max(0, y0 - r);  // next row whose horizontal pass is due
        std::vector<const double*> rows(static_cast<std::size_t>(slots_));
        std::vector<double> weights(static_cast<std::size_t>(slots_));
        for (std::int32_t y = y0; y < y1; ++y) {
            const std::int32_t last = std::min(h_ - 1, y + r);
            for (; next <= last; ++next) Horizontal(next);
            int count = 0;
            double inside = 0.0;
            for (int i = 0; i <= 2 * r; ++i) {
                const std::int32_t yy = y + i - r;
                if (yy < 0 || yy >= h_) continue;
                rows[static_cast<std::size_t>(count)] = Slot(yy);
                weights[static_cast<std::size_t>(count)] = t_.weight[static_cast<std::size_t>(i)];
                inside += t_.weight[static_cast<std::size_t>(i)];
                ++count;
            }
            double* acc = acc_.get();
            AccumulateTaps(acc, rows.data(), weights.data(), count, n_);
            auto* out = reinterpret_cast<std::uint8_t*>(dst_.Row(y));
            for (std::size_t j = 0; j < n_; ++j)
                out[j] = static_cast<std::uint8_t>(static_cast<int>(acc[j] / inside));
        }
        return true;
    }

private:
    double* Slot(std::int32_t y) const {
        return ring_.get() + static_cast<std::size_t>(y % slots_) * n_;
    }

    void Horizontal(std::int32_t y) {
        const int r = t_.r;
        const auto* in = reinterpret_cast<const std::uint8_t*>(src_.Row(y));
        double* row = rowd_.get();
        for (std::size_t j = 0; j < n_; ++j) row[j] = in[j];
        double* out = Slot(y);
        // Pixels whose taps all lie inside the row share one weight sum and one vector loop.
        const std::int32_t lo = std::min(r, w_), hi = std::max(lo, w_ - r);
        if (hi > lo) {
            std::vector<const double*> sources(static_cast<std::size_t>(2 * r + 1));
            for (int i = 0; i <= 2 * r; ++i)
                sources[static_cast<std::size_t>(i)] = row + static_cast<std::size_t>(i) * 4;
            double* acc = out + static_cast<std::size_t>(lo) * 4;
            const std::size_t n = static_cast<std::size_t>(hi - lo) * 4;
            AccumulateTaps(acc, sources.data(), t_.weight.data(), 2 * r + 1, n);
            const double inside = InsideWeight(t_, lo, w_);
            for (std::size_t j = 0; j < n; ++j) acc[j] /= inside;
        }
        auto edge = [&](std::int32_t x) {
            double sum[4] = {0.0, 0.0, 0.0, 0.0};
            for (int i = 0; i <= 2 * r; ++i) {
                const std::int32_t xx = x + i - r;
                if (xx < 0 || xx >= w_) continue;
                const double wt = t_.weight[static_cast<std::size_t>(i)];
                const double* px = row + static_cast<std::size_t>(xx) * 4;
                for (int c = 0; c < 4; ++c) sum[c] += wt * px[c];
            }
            const double inside = InsideWeight(t_, x, w_);
            for (int c = 0; c < 4; ++c) out[static_cast<std::size_t>(x) * 4 + c] = sum[c] / inside;
        };
        for (std::int32_t x = 0; x < lo; ++x) edge(x);
        for (std::int32_t x = hi; x < w_; ++x) edge(x);
    }

    const ConstDib32View& src_;
    const Dib32View& dst_;
    const Taps& t_;
    std::int32_t w_, h_;
    std::size_t n_;
    int slots_;
    Scratch<double> ring_, rowd_, acc_;
};

}  // namespace

DibPtr GaussianBlurDib(const std::uint8_t* dib, int size) {
    SameSizeKernel io = PrepareSameSize(dib);
    if (!io) return nullptr;
    const ConstDib32View& src = io.src;
    const Dib32View& dst = io.dst;
    std::int32_t k = std::min({size, src.width, src.height});
    if (k % 2 == 0) k -= 1;
    const Taps taps = MakeTaps(std::max(k, 1));
    std::atomic<bool> ok{true};
    const std::int64_t cost = std::int64_t{src.width} * (2 * taps.r + 1) * 2;
    ParallelRows(src.height, cost, [&](std::int32_t y0, std::int32_t y1) {
        try {
            BandBlur band(src, dst, taps);
            if (!band.Run(y0, y1)) ok = false;
        } catch (...) {  // the small tap tables could not be allocated
            ok = false;
        }
    });
    if (!ok) return nullptr;
    return std::move(io.out);
}

}  // namespace mirabel

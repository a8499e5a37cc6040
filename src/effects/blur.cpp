// Box blur. Window sums are integers, so any way of forming them gives the same bytes; this one
// keeps one sum per column (updated by one row in, one row out) and slides along each row, so a
// pixel costs the same whatever the window size.
#include <algorithm>
#include <atomic>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "effects/kernel_support.h"
#include "effects/kernels.h"

namespace mirabel {

using kernels::Clamp;
using kernels::PrepareSameSize;
using kernels::SameSizeKernel;
using kernels::Scratch;

namespace {

// Truncating division by k x k. For sums below 2^20 and divisors below 2^12 a multiply by
// floor(2^40 / d) + 1 and a shift by 40 gives exactly floor(sum / d): the error it adds stays
// below sum / 2^40 < 1 / d, less than the distance from any fraction n / d to the next integer.
struct Divider {
    explicit Divider(std::uint64_t d)
        : divisor(d), magic((std::uint64_t{1} << 40) / d + 1), exact(d < (1u << 12)) {}
    std::uint64_t divisor;
    std::uint64_t magic;
    bool exact;
};

// One output row from the padded column sums cs: the window of pixel x covers padded columns
// x .. x + k - 1.
template <typename SumT>
void SlideRowScalar(const SumT* cs, std::int32_t k, std::int32_t w, std::uint8_t* out) {
    const Divider div(static_cast<std::uint64_t>(k) * static_cast<std::uint64_t>(k));
    SumT s[4] = {0, 0, 0, 0};
    for (std::int32_t x = 0; x < k; ++x)
        for (int c = 0; c < 4; ++c) s[c] += cs[static_cast<std::size_t>(x) * 4 + c];
    const SumT* leaving = cs;
    const SumT* entering = cs + static_cast<std::size_t>(k) * 4;
    for (std::int32_t x = 0; x < w; ++x) {
        for (int c = 0; c < 4; ++c) {
            const std::uint64_t v = s[c];
            out[c] = static_cast<std::uint8_t>(div.exact ? (v * div.magic) >> 40 : v / div.divisor);
            // After the last pixel the window would reach past the padded columns.
            if (x + 1 < w) s[c] = s[c] + entering[c] - leaving[c];
        }
        out += 4;
        leaving += 4;
        entering += 4;
    }
}

// The same with the four channel sums of a pixel in one register, for windows up to 49 x 49
// (every size the dialogs offer): trunc((sum + 0.5) x (1 / (k x k))) in single precision equals
// the integer quotient, since (sum + 0.5) / (k x k) lies at least 0.5 / 2401 = 2.1e-4 away from
// any integer while the two float roundings of a result below 256 stay under 3.1e-5.
// Returns false when it does not apply.
template <typename SumT>
bool SlideRowVector(const SumT* cs, std::int32_t k, std::int32_t w, std::uint8_t* out) {
#if defined(__SSE2__)
    if constexpr (sizeof(SumT) == 4) {
        if (k > 49) return false;
        auto load = [cs](std::int32_t column) {
            return _mm_loadu_si128(reinterpret_cast<const __m128i*>(cs + 4 * column));
        };
        __m128i s = _mm_setzero_si128();
        for (std::int32_t x = 0; x < k; ++x) s = _mm_add_epi32(s, load(x));
        const __m128 half = _mm_set1_ps(0.5f);
        const __m128 inv = _mm_set1_ps(1.0f / static_cast<float>(k * k));
        for (std::int32_t x = 0; x < w; ++x) {
            __m128i q = _mm_cvttps_epi32(_mm_mul_ps(_mm_add_ps(_mm_cvtepi32_ps(s), half), inv));
            q = _mm_packs_epi32(q, q);
            q = _mm_packus_epi16(q, q);
            const std::int32_t bytes = _mm_cvtsi128_si32(q);
            std::memcpy(out + 4 * static_cast<std::size_t>(x), &bytes, 4);
            if (x + 1 < w) s = _mm_sub_epi32(_mm_add_epi32(s, load(x + k)), load(x));
        }
        return true;
    }
#endif
    (void)cs, (void)k, (void)w, (void)out;
    return false;
}

template <typename SumT>
bool BlurBand(const ConstDib32View& src, const Dib32View& dst, std::int32_t k, std::int32_t y0,
              std::int32_t y1) {
    const std::int32_t w = src.width, h = src.height, half = k / 2;
    const std::size_t padded = static_cast<std::size_t>(w + 2 * half) * 4;
    Scratch<SumT> cols(padded);
    if (!cols) return false;
    SumT* cs = cols.get();
    SumT* inner = cs + static_cast<std::size_t>(half) * 4;  // column 0
    const std::size_t rowChannels = static_cast<std::size_t>(w) * 4;
    auto byteRow = [&](std::int32_t y) {
        return reinterpret_cast<const std::uint8_t*>(src.Row(Clamp(y, 0, h - 1)));
    };
    // Columns left and right of the image repeat the edge columns.
    auto refreshPads = [&] {
        for (std::int32_t p = 0; p < half; ++p) {
            std::memcpy(cs + static_cast<std::size_t>(p) * 4, inner, 4 * sizeof(SumT));
            std::memcpy(inner + rowChannels + static_cast<std::size_t>(p) * 4,
                        inner + rowChannels - 4, 4 * sizeof(SumT));
        }
    };

    std::memset(cs, 0, padded * sizeof(SumT));
    for (std::int32_t j = -half; j <= half; ++j) {
        const std::uint8_t* r = byteRow(y0 + j);
        for (std::size_t i = 0; i < rowChannels; ++i) inner[i] += r[i];
    }
    refreshPads();

    for (std::int32_t y = y0; y < y1; ++y) {
        auto* out = reinterpret_cast<std::uint8_t*>(dst.Row(y));
        if (!SlideRowVector(cs, k, w, out)) SlideRowScalar(cs, k, w, out);
        if (y + 1 < y1) {
            // Next row's window: row y - half leaves, row y + half + 1 enters (both clamped).
            const std::uint8_t* add = byteRow(y + half + 1);
            const std::uint8_t* sub = byteRow(y - half);
            for (std::size_t i = 0; i < rowChannels; ++i)
                inner[i] += static_cast<SumT>(add[i]) - static_cast<SumT>(sub[i]);
            refreshPads();
        }
    }
    return true;
}

}  // namespace

DibPtr BlurDib(const std::uint8_t* dib, int size) {
    SameSizeKernel io = PrepareSameSize(dib);
    if (!io) return nullptr;
    const ConstDib32View& src = io.src;
    const Dib32View& dst = io.dst;
    std::int32_t k = std::min({size, src.width, src.height});
    if (k % 2 == 0) k -= 1;
    if (k <= 1) {
        // A 1 x 1 window: every pixel is its own average.
        std::memcpy(dst.bits, src.bits, std::size_t{4} * src.width * src.height);
        return std::move(io.out);
    }
    std::atomic<bool> ok{true};
    // 255 x k x k must fit the column sums.
    const bool narrow = std::uint64_t{255} * k * k < (std::uint64_t{1} << 32);
    ParallelRows(src.height, std::int64_t{src.width} + k, [&](std::int32_t y0, std::int32_t y1) {
        const bool done = narrow ? BlurBand<std::uint32_t>(src, dst, k, y0, y1)
                                 : BlurBand<std::uint64_t>(src, dst, k, y0, y1);
        if (!done) ok = false;
    });
    if (!ok) return nullptr;
    return std::move(io.out);
}

}  // namespace mirabel

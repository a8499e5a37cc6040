// The drawing blend over a span of pixels, in plain C++ and vectorised with SSE2 and AVX2. All
// three give the bytes of BlendPixelReference:
//   w = floor(a * 32768 / 255) = 128 a + floor(128 a / 255), and for x = 128 a < 65535
//   floor(x / 255) = (x + 1 + (x >> 8)) >> 8;
//   floor(c * k / 65536) for 16-bit c and k is exactly the high half of a 16 x 16 multiply.
// Pixels of effective alpha 0 keep the destination and 255 take the source whole.
#include <immintrin.h>

#include "model/composite.h"

namespace mirabel {

namespace {

void BlendSpanScalar(std::uint32_t* dst, const std::uint32_t* src, std::int32_t n,
                     std::uint32_t t) {
    for (std::int32_t i = 0; i < n; ++i) {
        const std::uint32_t s = src[i];
        const std::uint32_t raw = s >> 24;
        if (raw <= t) continue;
        if (raw - t == 255) {
            dst[i] = s;
            continue;
        }
        dst[i] = BlendPixelReference(dst[i], s, t);
    }
}

// Four pixels at a time; alpha is taken from src, effective alpha a = max(raw - t, 0).
inline __m128i Blend4(__m128i d, __m128i s, __m128i tv) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i raw = _mm_srli_epi32(s, 24);
    // a = raw - t when raw > t, else 0 (both fit in 16 bits).
    const __m128i a = _mm_subs_epu16(raw, tv);
    const __m128i x = _mm_slli_epi32(a, 7);
    const __m128i w = _mm_add_epi32(
        x, _mm_srli_epi32(_mm_add_epi32(_mm_add_epi32(x, _mm_set1_epi32(1)), _mm_srli_epi32(x, 8)),
                          8));
    // Broadcast each pixel's w (and 32768 - w) to its four 16-bit channel lanes.
    const __m128i w2 = _mm_or_si128(w, _mm_slli_epi32(w, 16));
    const __m128i wLo = _mm_unpacklo_epi32(w2, w2);
    const __m128i wHi = _mm_unpackhi_epi32(w2, w2);
    const __m128i k = _mm_set1_epi16(static_cast<short>(32768));
    const __m128i sLo = _mm_unpacklo_epi8(s, zero), sHi = _mm_unpackhi_epi8(s, zero);
    const __m128i dLo = _mm_unpacklo_epi8(d, zero), dHi = _mm_unpackhi_epi8(d, zero);
    __m128i rLo =
        _mm_add_epi16(_mm_mulhi_epu16(dLo, _mm_sub_epi16(k, wLo)), _mm_mulhi_epu16(sLo, wLo));
    __m128i rHi =
        _mm_add_epi16(_mm_mulhi_epu16(dHi, _mm_sub_epi16(k, wHi)), _mm_mulhi_epu16(sHi, wHi));
    rLo = _mm_slli_epi16(rLo, 1);
    rHi = _mm_slli_epi16(rHi, 1);
    __m128i r = _mm_packus_epi16(rLo, rHi);
    const __m128i skip = _mm_cmpeq_epi32(a, zero);
    const __m128i copy = _mm_cmpeq_epi32(a, _mm_set1_epi32(255));
    r = _mm_or_si128(_mm_and_si128(copy, s), _mm_andnot_si128(copy, r));
    r = _mm_or_si128(_mm_and_si128(skip, d), _mm_andnot_si128(skip, r));
    return r;
}

// Same block shortcuts as the AVX2 path below, on 16 pixels.
void BlendSpanSse2(std::uint32_t* dst, const std::uint32_t* src, std::int32_t n, std::uint32_t t) {
    const __m128i tv = _mm_set1_epi32(static_cast<int>(t));
    const __m128i alphaMask = _mm_set1_epi32(static_cast<int>(0xFF000000u));
    std::int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        __m128i s[4];
        for (int k = 0; k < 4; ++k)
            s[k] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 4 * k));
        const __m128i orAlpha = _mm_and_si128(
            _mm_or_si128(_mm_or_si128(s[0], s[1]), _mm_or_si128(s[2], s[3])), alphaMask);
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(orAlpha, _mm_setzero_si128())) == 0xFFFF) continue;
        const __m128i andAlpha = _mm_and_si128(
            _mm_and_si128(_mm_and_si128(s[0], s[1]), _mm_and_si128(s[2], s[3])), alphaMask);
        if (t == 0 && _mm_movemask_epi8(_mm_cmpeq_epi32(andAlpha, alphaMask)) == 0xFFFF) {
            for (int k = 0; k < 4; ++k)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(dst + i + 4 * k), s[k]);
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            __m128i* p = reinterpret_cast<__m128i*>(dst + i + 4 * k);
            _mm_storeu_si128(p, Blend4(_mm_loadu_si128(p), s[k], tv));
        }
    }
    for (; i + 4 <= n; i += 4) {
        __m128i* p = reinterpret_cast<__m128i*>(dst + i);
        const __m128i s = _mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i));
        _mm_storeu_si128(p, Blend4(_mm_loadu_si128(p), s, tv));
    }
    BlendSpanScalar(dst + i, src + i, n - i, t);
}

__attribute__((target("avx2"))) inline __m256i Blend8(__m256i d, __m256i s, __m256i tv) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i a = _mm256_subs_epu16(_mm256_srli_epi32(s, 24), tv);
    const __m256i x = _mm256_slli_epi32(a, 7);
    const __m256i w = _mm256_add_epi32(
        x, _mm256_srli_epi32(
               _mm256_add_epi32(_mm256_add_epi32(x, _mm256_set1_epi32(1)), _mm256_srli_epi32(x, 8)),
               8));
    const __m256i w2 = _mm256_or_si256(w, _mm256_slli_epi32(w, 16));
    // Unpacks work within each 128-bit lane, matching the byte unpacks below.
    const __m256i wLo = _mm256_unpacklo_epi32(w2, w2);
    const __m256i wHi = _mm256_unpackhi_epi32(w2, w2);
    const __m256i k = _mm256_set1_epi16(static_cast<short>(32768));
    const __m256i sLo = _mm256_unpacklo_epi8(s, zero), sHi = _mm256_unpackhi_epi8(s, zero);
    const __m256i dLo = _mm256_unpacklo_epi8(d, zero), dHi = _mm256_unpackhi_epi8(d, zero);
    const __m256i rLo = _mm256_add_epi16(_mm256_mulhi_epu16(dLo, _mm256_sub_epi16(k, wLo)),
                                         _mm256_mulhi_epu16(sLo, wLo));
    const __m256i rHi = _mm256_add_epi16(_mm256_mulhi_epu16(dHi, _mm256_sub_epi16(k, wHi)),
                                         _mm256_mulhi_epu16(sHi, wHi));
    __m256i r = _mm256_packus_epi16(_mm256_slli_epi16(rLo, 1), _mm256_slli_epi16(rHi, 1));
    r = _mm256_blendv_epi8(r, s, _mm256_cmpeq_epi32(a, _mm256_set1_epi32(255)));
    return _mm256_blendv_epi8(r, d, _mm256_cmpeq_epi32(a, zero));
}

// Blocks of 32 pixels that are all transparent (skipped) or, at t = 0, all opaque (copied) take a
// shortcut; everything else is blended without branches, because per-pixel or per-vector tests
// mispredict on the mixed edges of real cut-outs.
__attribute__((target("avx2"))) void BlendSpanAvx2(std::uint32_t* dst, const std::uint32_t* src,
                                                   std::int32_t n, std::uint32_t t) {
    const __m256i tv = _mm256_set1_epi32(static_cast<int>(t));
    const __m256i alphaMask = _mm256_set1_epi32(static_cast<int>(0xFF000000u));
    std::int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        __m256i s[4];
        for (int k = 0; k < 4; ++k)
            s[k] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i + 8 * k));
        const __m256i orAlpha = _mm256_and_si256(
            _mm256_or_si256(_mm256_or_si256(s[0], s[1]), _mm256_or_si256(s[2], s[3])), alphaMask);
        if (_mm256_testz_si256(orAlpha, orAlpha)) continue;
        const __m256i andAlpha = _mm256_and_si256(
            _mm256_and_si256(_mm256_and_si256(s[0], s[1]), _mm256_and_si256(s[2], s[3])),
            alphaMask);
        if (t == 0 && _mm256_movemask_epi8(_mm256_cmpeq_epi32(andAlpha, alphaMask)) == -1) {
            for (int k = 0; k < 4; ++k)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(dst + i + 8 * k), s[k]);
            continue;
        }
        for (int k = 0; k < 4; ++k) {
            __m256i* p = reinterpret_cast<__m256i*>(dst + i + 8 * k);
            _mm256_storeu_si256(p, Blend8(_mm256_loadu_si256(p), s[k], tv));
        }
    }
    for (; i + 8 <= n; i += 8) {
        __m256i* p = reinterpret_cast<__m256i*>(dst + i);
        const __m256i s = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(src + i));
        _mm256_storeu_si256(p, Blend8(_mm256_loadu_si256(p), s, tv));
    }
    BlendSpanSse2(dst + i, src + i, n - i, t);
}

using SpanFn = void (*)(std::uint32_t*, const std::uint32_t*, std::int32_t, std::uint32_t);

BlendIsa BestIsa() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") ? BlendIsa::Avx2 : BlendIsa::Sse2;
}

SpanFn FnFor(BlendIsa isa) {
    switch (isa) {
        case BlendIsa::Avx2:
            return BlendSpanAvx2;
        case BlendIsa::Sse2:
            return BlendSpanSse2;
        case BlendIsa::Scalar:
            break;
    }
    return BlendSpanScalar;
}

// The first call picks the best path for the processor, so the choice never depends on the
// order in which static initialisers run.
void ResolveAndBlend(std::uint32_t* dst, const std::uint32_t* src, std::int32_t n, std::uint32_t t);

BlendIsa g_isa = BlendIsa::Scalar;
SpanFn g_span = ResolveAndBlend;
bool g_resolved = false;

void Resolve() {
    if (g_resolved) return;
    g_resolved = true;
    g_isa = BestIsa();
    g_span = FnFor(g_isa);
}

void ResolveAndBlend(std::uint32_t* dst, const std::uint32_t* src, std::int32_t n,
                     std::uint32_t t) {
    Resolve();
    g_span(dst, src, n, t);
}

}  // namespace

void BlendSpan(std::uint32_t* dst, const std::uint32_t* src, std::int32_t n, std::uint32_t t) {
    if (n > 0 && t < 255) g_span(dst, src, n, t);
}

BlendIsa ActiveBlendIsa() {
    Resolve();
    return g_isa;
}

bool BlendIsaAvailable(BlendIsa isa) {
    if (isa != BlendIsa::Avx2) return true;
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
}

void SetBlendIsa(BlendIsa isa) {
    if (!BlendIsaAvailable(isa)) return;
    g_resolved = true;
    g_isa = isa;
    g_span = FnFor(isa);
}

}  // namespace mirabel

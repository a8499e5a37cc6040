#include "platform/codec/png_fast.h"

#include <emmintrin.h>
#include <libdeflate.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

#include "platform/bytes/load_limits.h"

namespace mirabel::codec {
namespace {

std::uint32_t Be32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

bool TypeIs(const std::uint8_t* type, const char* name) { return std::memcmp(type, name, 4) == 0; }

// Ancillary chunks that change how libpng reads the colours or the transparency: with any of
// them the file goes to libpng.
bool ChangesColours(const std::uint8_t* type) {
    static const char* const kNames[] = {"gAMA", "cHRM", "iCCP", "sRGB", "sBIT", "tRNS", "PLTE"};
    for (const char* name : kNames)
        if (TypeIs(type, name)) return true;
    return false;
}

struct Layout {
    std::uint32_t width = 0, height = 0;
    int channels = 0;  // 3 or 4
    std::vector<std::pair<const std::uint8_t*, std::size_t>> idat;
    std::size_t idatBytes = 0;
};

// Walks the chunks with their CRCs; false for anything this path does not take.
bool ReadLayout(const std::uint8_t* data, std::size_t size, Layout& l) {
    static const std::uint8_t kSignature[8] = {137, 80, 78, 71, 13, 10, 26, 10};
    if (size < 8 || std::memcmp(data, kSignature, 8) != 0) return false;
    std::size_t pos = 8;
    bool header = false, ended = false, dataDone = false;
    while (!ended) {
        if (size - pos < 12) return false;
        const std::uint32_t length = Be32(data + pos);
        if (length > 0x7FFFFFFFu || std::uint64_t{length} + 12 > size - pos) return false;
        const std::uint8_t* type = data + pos + 4;
        const std::uint8_t* body = data + pos + 8;
        const std::uint32_t crc = Be32(body + length);
        if (libdeflate_crc32(0, type, std::size_t{length} + 4) != crc) return false;
        if (!header) {
            if (!TypeIs(type, "IHDR") || length != 13) return false;
            l.width = Be32(body);
            l.height = Be32(body + 4);
            const int depth = body[8], colour = body[9];
            if (depth != 8 || (colour != 2 && colour != 6)) return false;
            if (body[10] != 0 || body[11] != 0 || body[12] != 0) return false;  // not interlaced
            l.channels = colour == 2 ? 3 : 4;
            header = true;
        } else if (TypeIs(type, "IDAT")) {
            if (dataDone) return false;  // image data must be one sequence of chunks
            l.idat.emplace_back(body, length);
            l.idatBytes += length;
        } else if (TypeIs(type, "IEND")) {
            ended = true;
        } else {
            if (!l.idat.empty()) dataDone = true;
            // Critical chunks other than these, and the colour-changing ones, go to libpng.
            if ((type[0] & 0x20) == 0 || ChangesColours(type)) return false;
        }
        pos += std::size_t{length} + 12;
    }
    return header && !l.idat.empty() && l.width > 0 && l.height > 0 &&
           bytes::ImageSizeAllowed(l.width, l.height);
}

struct DecompressorFree {
    void operator()(libdeflate_decompressor* d) const { libdeflate_free_decompressor(d); }
};

// Bytes after the inflated rows and the zero row, so that every pixel may be read as 4 bytes.
constexpr std::size_t kPad = 16;

int Paeth(int a, int b, int c) {
    const int p = a + b - c;
    const int pa = std::abs(p - a), pb = std::abs(p - b), pc = std::abs(p - c);
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Paeth for 3- and 4-byte pixels, one pixel at a time in 16-bit lanes (each pixel depends on
// the one to its left, so the lanes are the channels). Ties go to a, then b, then c.
// Four bytes are read for a 3-byte pixel too (the rows are padded): a narrower read through
// memory would stall on every pixel. The fourth lane is never stored.
template <int Bpp>
__m128i Load(const std::uint8_t* p) {
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return _mm_cvtsi32_si128(v);
}
template <int Bpp>
void Store(std::uint8_t* p, __m128i v) {
    const std::int32_t x = _mm_cvtsi128_si32(v);
    std::memcpy(p, &x, Bpp);
}
__m128i Abs16(__m128i x) { return _mm_max_epi16(x, _mm_sub_epi16(_mm_setzero_si128(), x)); }
__m128i Select(__m128i mask, __m128i yes, __m128i no) {
    return _mm_or_si128(_mm_and_si128(mask, yes), _mm_andnot_si128(mask, no));
}
template <int Bpp>
void PaethPixels(std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
    const __m128i zero = _mm_setzero_si128();
    __m128i a = zero, c = zero;
    for (std::size_t i = 0; i < n; i += Bpp) {
        const __m128i b = _mm_unpacklo_epi8(Load<Bpp>(prior + i), zero);
        const __m128i x = Load<Bpp>(row + i);
        const __m128i pa0 = _mm_sub_epi16(b, c), pb0 = _mm_sub_epi16(a, c);
        const __m128i pa = Abs16(pa0), pb = Abs16(pb0), pc = Abs16(_mm_add_epi16(pa0, pb0));
        const __m128i smallest = _mm_min_epi16(pc, _mm_min_epi16(pa, pb));
        const __m128i nearest =
            Select(_mm_cmpeq_epi16(smallest, pa), a, Select(_mm_cmpeq_epi16(smallest, pb), b, c));
        const __m128i d = _mm_add_epi8(x, _mm_packus_epi16(nearest, nearest));
        Store<Bpp>(row + i, d);
        a = _mm_unpacklo_epi8(d, zero);
        c = b;
    }
}

// Average for 3- and 4-byte pixels a pixel at a time: floor((a + b) / 2) is the rounded-up
// byte average less the odd bit.
template <int Bpp>
void AveragePixels(std::uint8_t* row, const std::uint8_t* prior, std::size_t n) {
    const __m128i one = _mm_set1_epi8(1);
    __m128i a = _mm_setzero_si128();
    for (std::size_t i = 0; i < n; i += Bpp) {
        const __m128i b = Load<Bpp>(prior + i);
        const __m128i mean =
            _mm_sub_epi8(_mm_avg_epu8(a, b), _mm_and_si128(_mm_xor_si128(a, b), one));
        a = _mm_add_epi8(Load<Bpp>(row + i), mean);
        Store<Bpp>(row + i, a);
    }
}

// Undoes one row's filter in place; prior is the unfiltered row above (zeros for the first).
bool Unfilter(int filter, std::uint8_t* row, const std::uint8_t* prior, std::size_t n, int bpp) {
    switch (filter) {
        case 0:
            return true;
        case 1:
            for (std::size_t i = static_cast<std::size_t>(bpp); i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + row[i - bpp]);
            return true;
        case 2:
            for (std::size_t i = 0; i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
            return true;
        case 3:
            if (bpp == 3 || bpp == 4) {
                (bpp == 3 ? AveragePixels<3> : AveragePixels<4>)(row, prior, n);
                return true;
            }
            for (std::size_t i = 0; i < static_cast<std::size_t>(bpp); ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + (prior[i] >> 1));
            for (std::size_t i = static_cast<std::size_t>(bpp); i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + ((row[i - bpp] + prior[i]) >> 1));
            return true;
        case 4:
            if (bpp == 3 || bpp == 4) {
                (bpp == 3 ? PaethPixels<3> : PaethPixels<4>)(row, prior, n);
                return true;
            }
            for (std::size_t i = 0; i < static_cast<std::size_t>(bpp); ++i)
                row[i] = static_cast<std::uint8_t>(row[i] + prior[i]);
            for (std::size_t i = static_cast<std::size_t>(bpp); i < n; ++i)
                row[i] = static_cast<std::uint8_t>(row[i] +
                                                   Paeth(row[i - bpp], prior[i], prior[i - bpp]));
            return true;
        default:
            return false;
    }
}

}  // namespace

DibPtr LoadPngFast(const std::uint8_t* data, std::size_t size) {
    Layout l;
    if (!data || !ReadLayout(data, size, l)) return nullptr;
    const std::size_t rowBytes = std::size_t{l.width} * l.channels;
    const std::size_t expected = (rowBytes + 1) * l.height;
    // Deflate expands at most 1032 to 1: data too short for the rows is damaged, and nothing
    // is allocated for what it only claims.
    if (expected / 1032 > l.idatBytes + 64) return nullptr;
    try {
        // One IDAT is inflated where it lies; several are joined first.
        std::vector<std::uint8_t> joined;
        const std::uint8_t* in = l.idat[0].first;
        if (l.idat.size() > 1) {
            joined.reserve(l.idatBytes);
            for (const auto& [p, n] : l.idat) joined.insert(joined.end(), p, p + n);
            in = joined.data();
        }
        std::unique_ptr<std::uint8_t[]> raw(new std::uint8_t[expected + kPad]);
        std::memset(raw.get() + expected, 0, kPad);
        const std::unique_ptr<libdeflate_decompressor, DecompressorFree> inflater(
            libdeflate_alloc_decompressor());
        if (!inflater) return nullptr;
        std::size_t produced = 0;
        if (libdeflate_zlib_decompress(inflater.get(), in, l.idatBytes, raw.get(), expected,
                                       &produced) != LIBDEFLATE_SUCCESS ||
            produced != expected)
            return nullptr;
        joined = {};
        const auto w = static_cast<std::int32_t>(l.width), h = static_cast<std::int32_t>(l.height);
        DibPtr out = CreateDib(w, h, l.channels * 8, 0);
        if (!out) return nullptr;
        const auto stride = static_cast<std::size_t>(DibStride(w, l.channels * 8));
        std::uint8_t* bits = DibBits(out.get());
        std::vector<std::uint8_t> zeros(rowBytes + kPad, 0);
        const std::uint8_t* prior = zeros.data();
        for (std::uint32_t y = 0; y < l.height; ++y) {
            std::uint8_t* line = raw.get() + y * (rowBytes + 1);
            if (!Unfilter(line[0], line + 1, prior, rowBytes, l.channels)) return nullptr;
            prior = line + 1;
            // RGB(A) to the block's BGR(A), bottom row first.
            std::uint8_t* d = bits + static_cast<std::size_t>(l.height - 1 - y) * stride;
            const std::uint8_t* s = line + 1;
            if (l.channels == 3) {
                for (std::uint32_t x = 0; x < l.width; ++x, s += 3, d += 3) {
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                }
            } else {
                for (std::uint32_t x = 0; x < l.width; ++x, s += 4, d += 4) {
                    d[0] = s[2];
                    d[1] = s[1];
                    d[2] = s[0];
                    d[3] = s[3];
                }
            }
        }
        return out;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace mirabel::codec

/*
 * Reads the first directory of a TIFF by hand into a TiffShape and then weighs that shape against
 * the size of the file. The two public functions share nothing but the shape: the probe never
 * reports an error and leaves defaults where it cannot read, while the check does the refusing.
 * Offsets and counts come straight from the file, so range tests subtract or divide instead of
 * adding, and size products saturate. A huge value therefore ends in a refusal and not in a small
 * wrapped number.
 */
#include "platform/codec/tiff_bounds.h"

#include <algorithm>
#include <string>

#include "platform/codec/codec.h"

namespace mirabel::codec {

namespace {

// A bounds-checked view of the file in its own byte order.
class TiffBytes {
public:
    TiffBytes(const std::uint8_t* data, std::size_t size, bool bigEndian)
        : data_(data), size_(size), big_(bigEndian) {}

    // The sum pos + n is never formed because a 64-bit offset could wrap it: pos = 2^64 - 1 with n
    // = 2 would give 1. Testing pos first also keeps size_ - pos from going below zero.
    bool Has(std::uint64_t pos, std::uint64_t n) const { return pos <= size_ && n <= size_ - pos; }
    // An unsigned field of `n` bytes (1, 2, 4 or 8) at `pos`; the caller checked Has(pos, n).
    std::uint64_t Uint(std::uint64_t pos, unsigned n) const {
        std::uint64_t v = 0;
        for (unsigned i = 0; i < n; ++i) {
            // Bytes are taken most significant first in either order. In an 'I' file the bytes 2A
            // 00 are read from the far end, 00 then 2A, giving 42.
            const std::uint64_t byte = data_[pos + (big_ ? i : n - 1 - i)];
            v = (v << 8) | byte;
        }
        return v;
    }

private:
    const std::uint8_t* data_;
    std::size_t size_;
    bool big_;
};

unsigned TypeSize(std::uint32_t type) {
    switch (type) {
        case 1:
        case 2:
        case 6:
        case 7:
            return 1;  // BYTE, ASCII, SBYTE, UNDEFINED
        case 3:
        case 8:
            return 2;  // SHORT, SSHORT
        case 4:
        case 9:
        case 13:
            return 4;  // LONG, SLONG, IFD
        case 16:
        case 17:
        case 18:
            return 8;  // LONG8, SLONG8, IFD8
        default:
            return 0;  // rationals and floats: no integer field
    }
}

// Clamps an overflowing product to UINT64_MAX, so it stays above the limits it is compared with.
std::uint64_t SatMul(std::uint64_t a, std::uint64_t b) {
    std::uint64_t r = 0;
    return __builtin_mul_overflow(a, b, &r) ? UINT64_MAX : r;
}

// Rounds up without a + b - 1, which could overflow; 10 by 4 gives 2 + 1 = 3. The divisor must not
// be zero.
std::uint64_t CeilDiv(std::uint64_t a, std::uint64_t b) { return a / b + (a % b != 0); }

// How many times its stored size a strip may decode to, by compression: raw data cannot grow
// (the margin covers subsampled YCbCr), a PackBits run of two bytes gives 128, and the
// dictionary and entropy coders stay within about 1:1400 on flat data.
std::uint64_t MaxExpansion(std::uint32_t compression) {
    if (compression == 1) return 4;
    if (compression == 32773) return 64;
    return 2048;
}

}  // namespace

TiffShape ProbeTiffShape(const std::uint8_t* data, std::size_t size) {
    TiffShape shape;
    // Anything structurally wrong is left to libtiff; only the values that libtiff would
    // allocate by are ours to check.
    if (!data || size < 8 || data[0] != data[1] || (data[0] != 'I' && data[0] != 'M')) return shape;
    const TiffBytes b(data, size, data[0] == 'M');
    const std::uint64_t version = b.Uint(2, 2);
    const bool big = version == 43;
    if (version != 42 && !big) return shape;
    if (big && (!b.Has(4, 12) || b.Uint(4, 2) != 8)) return shape;
    const std::uint64_t ifd = big ? b.Uint(8, 8) : b.Uint(4, 4);
    // A classic entry is 2 + 2 + 4 + 4 = 12 bytes (tag, type, count, value); a BigTIFF entry is 2
    // + 2 + 8 + 8 = 20.
    const unsigned countSize = big ? 8 : 2, entrySize = big ? 20 : 12, inlineSize = big ? 8 : 4;
    if (!b.Has(ifd, countSize)) return shape;
    const std::uint64_t entries = b.Uint(ifd, countSize);
    // Once this passes, every entry lies inside the file and the loop can read entries unchecked.
    // With 200 bytes and a classic directory at 8, (200 - 8 - 2) / 12 allows 15 entries.
    if (entries > (size - ifd - countSize) / entrySize) return shape;
    for (std::uint64_t i = 0; i < entries; ++i) {
        const std::uint64_t e = ifd + countSize + i * entrySize;
        const auto tag = static_cast<std::uint32_t>(b.Uint(e, 2));
        const auto type = static_cast<std::uint32_t>(b.Uint(e + 2, 2));
        const std::uint64_t count = b.Uint(e + 4, big ? 8 : 4);
        const unsigned unit = TypeSize(type);
        if (unit == 0 || count == 0) continue;
        // The first value of the field: inline when the values fit, else at the offset.
        std::uint64_t pos = e + 4 + (big ? 8 : 4);
        // Three SHORTs take 6 bytes, so a classic file stores them elsewhere and the value slot
        // holds their offset. Saturation matters here: 2^61 values of 8 bytes would wrap to 0 and
        // look inline.
        if (SatMul(count, unit) > inlineSize) {
            pos = b.Uint(pos, inlineSize);
            if (!b.Has(pos, unit)) continue;
        }
        const std::uint64_t v = b.Uint(pos, unit);
        // Clamped, not truncated: 2^32 + 1 samples per pixel must not turn into 1 and pass the
        // limit.
        const auto v32 = static_cast<std::uint32_t>(std::min<std::uint64_t>(v, UINT32_MAX));
        // When a tag is repeated, the last readable entry wins.
        switch (tag) {
            case 256:
                shape.width = v;
                break;
            case 257:
                shape.height = v;
                break;
            case 258:
                shape.bitsPerSample = v32;
                break;
            case 259:
                shape.compression = v32;
                break;
            case 277:
                shape.samplesPerPixel = v32;
                break;
            case 278:
                shape.rowsPerStrip = v;
                break;
            case 284:
                shape.planar = v32;
                break;
            case 322:
                // Either tile field alone marks the image as tiled; the other then stays 0, which
                // CheckTiffShape passes on to libtiff.
                shape.tileWidth = v, shape.tiled = true;
                break;
            case 323:
                shape.tileLength = v, shape.tiled = true;
                break;
            case 339:
                shape.sampleFormat = v32;
                break;
            default:
                break;
        }
    }
    return shape;
}

bool CheckTiffShape(const TiffShape& s, std::uint64_t fileSize, TiffChunks* chunks,
                    Failure* failure) {
    // Cleared first, so chunks has a nonzero count only after every check has run. A true result
    // with count 0 means the chunks were not measured.
    if (chunks) *chunks = TiffChunks{};
    if (s.width == 0 || s.height == 0 || s.samplesPerPixel == 0) return true;
    // The cap of 2^40 keeps the signed conversion positive; UINT64_MAX would otherwise arrive as
    // -1.
    const auto clamp = [](std::uint64_t v) {
        return static_cast<std::int64_t>(std::min<std::uint64_t>(v, std::uint64_t{1} << 40));
    };
    if (!CheckImageSize("TIFF: ", clamp(s.width), clamp(s.height), failure)) return false;
    if (s.samplesPerPixel > kTiffMaxSamplesPerPixel)
        return Fail(failure, "TIFF: " + std::to_string(s.samplesPerPixel) +
                                 " samples per pixel exceed the limit of " +
                                 std::to_string(kTiffMaxSamplesPerPixel));
    if (s.sampleFormat == 3) return Fail(failure, "TIFF: floating-point samples are not supported");
    const bool jpeg = s.compression == 6 || s.compression == 7;
    if (s.bitsPerSample == 0 || s.bitsPerSample > 16 || (jpeg && s.bitsPerSample != 8))
        return Fail(failure, "TIFF: compression " + std::to_string(s.compression) + " with " +
                                 std::to_string(s.bitsPerSample) +
                                 " bits per sample is not supported");

    const bool planar = s.planar == 2;
    // With separate planes, three samples mean three times the chunks, each holding one sample per
    // pixel.
    const std::uint64_t planes = planar ? s.samplesPerPixel : 1;
    const std::uint64_t chunkSamples = planar ? 1 : s.samplesPerPixel;
    std::uint64_t chunkWidth = s.width, chunkRows = 0, perPlane = 0;
    if (s.tiled) {
        if (s.tileWidth == 0 || s.tileLength == 0) return true;  // libtiff refuses it
        chunkWidth = s.tileWidth;
        chunkRows = s.tileLength;
        // Edge tiles count at full size: 1000 x 600 in 256 x 256 tiles is 4 * 3 = 12.
        perPlane = SatMul(CeilDiv(s.width, s.tileWidth), CeilDiv(s.height, s.tileLength));
    } else {
        // Falling back to the height keeps chunkRows above zero for the division below.
        chunkRows = s.rowsPerStrip == 0 || s.rowsPerStrip > s.height ? s.height : s.rowsPerStrip;
        perPlane = CeilDiv(s.height, chunkRows);
    }
    const std::uint64_t count = SatMul(planes, perPlane);
    const char* kind = s.tiled ? " tiles" : " strips";
    // Every strip or tile past the first needs its offset stored in the file.
    if (count > 1 && SatMul(count, 4) > fileSize)
        return Fail(failure, "TIFF: " + std::to_string(count) + kind + " are more than a file of " +
                                 std::to_string(fileSize) + " bytes can list");
    // Rows are padded to whole bytes. For 1000 x 600 at three 8-bit samples and 100 rows per
    // strip, a row is 3000 bytes, a strip 300000 and the six strips 1800000.
    const std::uint64_t rowBits = SatMul(SatMul(chunkWidth, chunkSamples), s.bitsPerSample);
    const std::uint64_t chunkBytes = SatMul(rowBits / 8 + (rowBits % 8 != 0), chunkRows);
    const std::uint64_t total = SatMul(chunkBytes, count);
    // A raw file of 1 MiB earns 4 MiB by ratio, so the 64 MiB floor applies; with compression 5 it
    // may claim 2 GiB.
    const std::uint64_t allowed =
        std::max(kTiffSmallDecode, SatMul(fileSize, MaxExpansion(s.compression)));
    if (total > allowed)
        return Fail(failure, "TIFF: the" + std::string(kind) + " claim " +
                                 (total == UINT64_MAX ? std::string("more than 2^64")
                                                      : std::to_string(total)) +
                                 " bytes of samples, more than a file of " +
                                 std::to_string(fileSize) + " bytes can hold");
    if (chunks) *chunks = TiffChunks{chunkBytes, count};
    return true;
}

}  // namespace mirabel::codec

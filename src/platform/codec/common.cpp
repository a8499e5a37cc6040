// Helpers the codecs share: failure reasons, depth normalisation for writers, palettes.
#include <string>
#include <utility>

#include "platform/bytes/load_limits.h"
#include "platform/codec/codec.h"
#include "platform/transform/pixel_rgb.h"

namespace mirabel::codec {

std::nullptr_t Refuse(Failure* failure, std::string reason) {
    Fail(failure, std::move(reason));
    return nullptr;
}

std::nullptr_t RefuseAllocation(const char* format, std::int64_t width, std::int64_t height,
                                Failure* failure) {
    return Refuse(failure, std::string(format) + "cannot allocate " + std::to_string(width) +
                               " x " + std::to_string(height) + " pixels");
}

bool CheckImageSize(const char* format, std::int64_t width, std::int64_t height, Failure* failure) {
    // Width is tested before height, so a 0 x 0 image is reported by its width alone. The
    // parameters are signed 64-bit, so a negative size arrives as negative and is refused here.
    if (width <= 0) return Fail(failure, std::string(format) + "width " + std::to_string(width));
    if (height <= 0) return Fail(failure, std::string(format) + "height " + std::to_string(height));
    if (!bytes::ImageSizeAllowed(width, height))
        return Fail(failure, std::string(format) + std::to_string(width) + " x " +
                                 std::to_string(height) + " pixels exceed the limit of " +
                                 std::to_string(bytes::kMaxLoadPixels));
    return true;
}

void AppendOutput(std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& out) {
    // An empty `out` takes over the encoder's buffer without a copy. The swap leaves `bytes` empty
    // while the insert leaves it as it was, so callers must not rely on its contents afterwards.
    if (out.empty())
        out.swap(bytes);
    else
        out.insert(out.end(), bytes.begin(), bytes.end());
}

DibPtr To24Bit(const std::uint8_t* dib) {
    if (!dib) return nullptr;
    const BitmapInfoHeader h = DibHeader(dib);
    const std::int32_t w = h.biWidth, height = DibHeight(dib);
    DibPtr out = CreateDib(w, height, 24, 0);
    if (!out) return nullptr;
    const int bits = h.biBitCount;
    const std::int64_t srcStride = DibStride(w, bits);
    if (srcStride < 0) return nullptr;
    const auto dstStride = static_cast<std::size_t>(DibStride(w, 24));
    const std::uint8_t* src = DibBits(dib);
    std::uint8_t* dst = DibBits(out.get());
    const std::uint8_t* table = DibColorTable(dib);
    const std::uint32_t entries = DibTableEntries(h);
    for (std::int32_t y = 0; y < height; ++y) {
        // The new block is bottom-up, so a top-down source (negative biHeight) is read in reverse:
        // with height 3, y = 0 takes stored row 2, the lowest one. EncodeJpeg depends on this flip
        // and also sends 24-bit blocks here for it.
        const std::int32_t stored = h.biHeight < 0 ? height - 1 - y : y;
        const std::uint8_t* s = src + static_cast<std::size_t>(stored) * srcStride;
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstStride;
        if (bits == 24) {
            // Only pixel bytes are copied, not row padding: a width of 5 copies 15 bytes of a
            // 16-byte row.
            std::memcpy(d, s, static_cast<std::size_t>(w) * 3);
            continue;
        }
        for (std::int32_t x = 0; x < w; ++x)
            GetPixelRGB(s, x, bits, table, entries, d[3 * x + 2], d[3 * x + 1], d[3 * x]);
    }
    return out;
}

DibPtr CreatePalettised(std::int32_t width, std::int32_t height, int bits) {
    return CreateDib(width, height, bits, 1 << bits);
}

void FillGreyTable(std::uint8_t* table, int entries) {
    for (int i = 0; i < entries; ++i) {
        // Integer steps end exactly on 255: 4 entries give 0, 85, 170, 255. A single entry becomes
        // 0, which avoids dividing by zero.
        const auto v = static_cast<std::uint8_t>(entries > 1 ? i * 255 / (entries - 1) : 0);
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = v;
        table[4 * i + 3] = 0;
    }
}

}  // namespace mirabel::codec

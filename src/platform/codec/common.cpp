// Helpers the codecs share: whole-file reading, depth normalisation for writers, palettes.
#include <cstdio>
#include <fstream>

#include "platform/codec/codec.h"
#include "platform/transform/pixel_rgb.h"

namespace mirabel::codec {

namespace {
// No supported file of an image within the pixel limit needs more than this.
constexpr std::uint64_t kMaxFileBytes = std::uint64_t{2} << 30;
}  // namespace

bool ReadWholeFile(const std::string& path, std::vector<std::uint8_t>& out) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    bool ok = false;
    if (std::fseek(f, 0, SEEK_END) == 0) {
        const long len = std::ftell(f);
        if (len >= 0 && static_cast<std::uint64_t>(len) <= kMaxFileBytes &&
            std::fseek(f, 0, SEEK_SET) == 0) {
            out.resize(static_cast<std::size_t>(len));
            ok = len == 0 || std::fread(out.data(), 1, out.size(), f) == out.size();
        }
    }
    std::fclose(f);
    return ok;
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
        const std::int32_t stored = h.biHeight < 0 ? height - 1 - y : y;
        const std::uint8_t* s = src + static_cast<std::size_t>(stored) * srcStride;
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstStride;
        if (bits == 24) {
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
        const auto v = static_cast<std::uint8_t>(entries > 1 ? i * 255 / (entries - 1) : 0);
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = v;
        table[4 * i + 3] = 0;
    }
}

}  // namespace mirabel::codec

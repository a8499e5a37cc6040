// Colour reduction through libimagequant, and mapping onto a two-entry palette.
#include <libimagequant.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/transform/palette_remap.h"
#include "platform/transform/transform.h"

// libimagequant runs its loops through OpenMP, whose workers spin while they wait; on a busy
// machine that made a 12-megapixel colour reduction six times slower than on one thread. The
// symbol comes from the OpenMP runtime libimagequant itself loads, so it is only declared here.
extern "C" void omp_set_num_threads(int) __attribute__((weak));

namespace mirabel {

namespace {

// libimagequant's own loops run on the calling thread alone.
void QuantiseOnOneThread() {
    if (omp_set_num_threads) omp_set_num_threads(1);
}

// These deleters let ReduceColorQuantity return early at any step without leaking; unique_ptr does
// not call them for a null pointer.
struct LiqAttrFree {
    void operator()(liq_attr* p) const { liq_attr_destroy(p); }
};
struct LiqImageFree {
    void operator()(liq_image* p) const { liq_image_destroy(p); }
};
struct LiqResultFree {
    void operator()(liq_result* p) const { liq_result_destroy(p); }
};

// Top-down opaque RGBA pixels of a block of any depth.
bool ToRgba(const std::uint8_t* dib, std::vector<std::uint8_t>& rgba) {
    const BitmapInfoHeader h = DibHeader(dib);
    const std::int32_t w = h.biWidth, height = DibHeight(dib);
    const std::int64_t stride = DibStride(w, h.biBitCount);
    if (w <= 0 || height <= 0 || stride < 0) return false;
    rgba.resize(static_cast<std::size_t>(w) * height * 4);
    const std::uint8_t* bits = DibBits(dib);
    const std::uint8_t* table = DibColorTable(dib);
    const std::uint32_t entries = DibTableEntries(h);
    for (std::int32_t y = 0; y < height; ++y) {
        // A negative height marks rows stored from the top down; otherwise the last stored row is
        // the top one and is read first.
        const std::int32_t stored = h.biHeight < 0 ? y : height - 1 - y;
        const std::uint8_t* row = bits + static_cast<std::size_t>(stored) * stride;
        std::uint8_t* d = &rgba[static_cast<std::size_t>(y) * w * 4];
        for (std::int32_t x = 0; x < w; ++x, d += 4) {
            GetPixelRGB(row, x, h.biBitCount, table, entries, d[0], d[1], d[2]);
            // Alpha is fixed at 255, so transparency in a 32-bit source plays no part in choosing
            // colours.
            d[3] = 255;
        }
    }
    return true;
}

}  // namespace

DibPtr ReduceColorQuantity(const std::uint8_t* dib, int bitCount, int maxColors,
                           ProgressSink* progress, int) {
    if (!dib || (bitCount != 4 && bitCount != 8)) return nullptr;
    const int limit = 1 << bitCount;
    if (maxColors < 2) maxColors = 2;
    if (maxColors > limit) maxColors = limit;
    const std::int32_t w = DibWidth(dib), h = DibHeight(dib);
    std::vector<std::uint8_t> rgba;
    if (!ToRgba(dib, rgba)) return nullptr;
    ReportProgress(progress, 10);

    QuantiseOnOneThread();
    std::unique_ptr<liq_attr, LiqAttrFree> attr(liq_attr_create());
    if (!attr || liq_set_max_colors(attr.get(), maxColors) != LIQ_OK) return nullptr;
    // Speed 8 leaves out the refinements whose cost is five times the rest of the palette
    // search; the dithered results measure as close to the original as with them.
    liq_set_speed(attr.get(), 8);
    std::unique_ptr<liq_image, LiqImageFree> image(
        liq_image_create_rgba(attr.get(), rgba.data(), w, h, 0));
    if (!image) return nullptr;
    liq_result* raw = nullptr;
    if (liq_image_quantize(image.get(), attr.get(), &raw) != LIQ_OK || !raw) return nullptr;
    std::unique_ptr<liq_result, LiqResultFree> result(raw);
    const liq_palette* palette = liq_get_palette(result.get());
    if (!palette || palette->count == 0 || palette->count > static_cast<unsigned>(limit))
        return nullptr;
    // The pixels are mapped onto the palette by our own error diffusion across the cores;
    // libimagequant's runs on one thread and was half the time of the whole reduction.
    PaletteColour colours[256];
    for (unsigned i = 0; i < palette->count; ++i)
        colours[i] = {palette->entries[i].r, palette->entries[i].g, palette->entries[i].b};
    std::vector<std::uint8_t> indices(static_cast<std::size_t>(w) * h);
    RemapDithered(rgba.data(), w, h, colours, static_cast<int>(palette->count), indices.data());
    ReportProgress(progress, 90);

    DibPtr out = CreateDib(w, h, bitCount, static_cast<int>(palette->count));
    if (!out) return nullptr;
    std::uint8_t* table = DibColorTable(out.get());
    for (unsigned i = 0; i < palette->count; ++i) {
        table[4 * i] = palette->entries[i].b;
        table[4 * i + 1] = palette->entries[i].g;
        table[4 * i + 2] = palette->entries[i].r;
    }
    const auto stride = static_cast<std::size_t>(DibStride(w, bitCount));
    std::uint8_t* bits = DibBits(out.get());
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* s = &indices[static_cast<std::size_t>(y) * w];
        std::uint8_t* d = bits + stride * (h - 1 - y);
        if (bitCount == 8) {
            std::memcpy(d, s, static_cast<std::size_t>(w));
        } else {
            for (std::int32_t x = 0; x < w; ++x)
                d[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? (s[x] & 0x0F) : (s[x] << 4));
        }
    }
    ReportProgress(progress, 100);
    return out;
}

// Handles one target depth only, 1 bit. palette must hold 8 readable bytes, two entries of blue,
// green, red and a reserved byte, which is cleared in the copy.
DibPtr ConvertDIBFormat(const std::uint8_t* dib, int bitCount, const std::uint8_t* palette) {
    if (!dib || bitCount != 1 || !palette) return nullptr;
    const BitmapInfoHeader h = DibHeader(dib);
    const std::int32_t w = h.biWidth, height = DibHeight(dib);
    const std::int64_t srcStride = DibStride(w, h.biBitCount);
    if (srcStride < 0) return nullptr;
    DibPtr out = CreateDib(w, height, 1, 2);
    if (!out) return nullptr;
    std::uint8_t* table = DibColorTable(out.get());
    std::memcpy(table, palette, 8);
    table[3] = table[7] = 0;
    const int g0 = GreyOf(palette[2], palette[1], palette[0]);
    const int g1 = GreyOf(palette[6], palette[5], palette[4]);
    // Pixels take entry 1 when their grey is nearer to it (ties go to entry 0).
    std::uint8_t takesOne[256];
    // With greys g0 = 0 and g1 = 255, level 127 is at distances 127 and 128 and takes entry 0,
    // while 128 takes entry 1. Should both greys be equal, entry 0 gets every pixel.
    for (int g = 0; g < 256; ++g) takesOne[g] = std::abs(g - g1) < std::abs(g - g0);
    const std::uint8_t* src = DibBits(dib);
    const std::uint8_t* srcTable = DibColorTable(dib);
    const std::uint32_t entries = DibTableEntries(h);
    const auto dstStride = static_cast<std::size_t>(DibStride(w, 1));
    std::uint8_t* dst = DibBits(out.get());
    for (std::int32_t y = 0; y < height; ++y) {
        // The output is filled from its bottom row up, so here it is the top-down source that is
        // read in reverse, the opposite of ToRgba.
        const std::int32_t stored = h.biHeight < 0 ? height - 1 - y : y;
        const std::uint8_t* row = src + static_cast<std::size_t>(stored) * srcStride;
        std::uint8_t* d = dst + static_cast<std::size_t>(y) * dstStride;
        for (std::int32_t x = 0; x < w; ++x) {
            std::uint8_t r, g, b;
            GetPixelRGB(row, x, h.biBitCount, srcTable, entries, r, g, b);
            // Only pixels of entry 1 are written; the others rely on the new block's bits being
            // zero.
            if (takesOne[GreyOf(r, g, b)]) d[x >> 3] |= static_cast<std::uint8_t>(0x80 >> (x & 7));
        }
    }
    return out;
}

}  // namespace mirabel

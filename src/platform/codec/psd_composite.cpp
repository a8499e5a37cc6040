// The merged image of a PSD file: the image data section of an 8-bit RGB or greyscale file,
// raw or PackBits-compressed.
#include <vector>

#include "platform/codec/byte_io.h"
#include "platform/codec/codec.h"

namespace mirabel {

namespace {

constexpr std::uint16_t kModeGrey = 1, kModeRgb = 3;

// One PackBits row into exactly `width` bytes; false when the data is malformed or short.
bool UnpackRow(const std::uint8_t* src, std::size_t len, std::uint8_t* out, std::size_t width) {
    std::size_t i = 0, n = 0;
    while (n < width) {
        if (i >= len) return false;
        const auto c = static_cast<std::int8_t>(src[i++]);
        if (c >= 0) {
            const std::size_t count = static_cast<std::size_t>(c) + 1;
            if (count > len - i || count > width - n) return false;
            std::memcpy(out + n, src + i, count);
            i += count;
            n += count;
        } else if (c != -128) {
            const std::size_t count = 1 - static_cast<std::size_t>(static_cast<int>(c));
            if (i >= len || count > width - n) return false;
            std::memset(out + n, src[i++], count);
            n += count;
        }
    }
    return true;
}

}  // namespace

DibPtr LoadPsdCompositeMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress) {
    codec::ByteReader r(data, size);
    if (r.U32BE() != 0x38425053u /* 8BPS */ || r.U16BE() != 1) return nullptr;
    r.Skip(6);
    const std::uint16_t channels = r.U16BE();
    const std::uint32_t h = r.U32BE(), w = r.U32BE();
    const std::uint16_t depth = r.U16BE(), mode = r.U16BE();
    if (!r.Ok() || depth != 8 || (mode != kModeGrey && mode != kModeRgb)) return nullptr;
    const int needed = mode == kModeRgb ? 3 : 1;
    if (channels < needed || channels > 56) return nullptr;
    if (w == 0 || h == 0 || std::uint64_t{w} * h > static_cast<std::uint64_t>(kMaxImagePixels))
        return nullptr;
    for (int section = 0; section < 3; ++section) {  // colour mode data, resources, layers
        const std::uint32_t len = r.U32BE();
        if (!r.Ok() || !r.Skip(len)) return nullptr;
    }
    const std::uint16_t compression = r.U16BE();
    if (!r.Ok() || compression > 1) return nullptr;

    const auto iw = static_cast<std::int32_t>(w), ih = static_cast<std::int32_t>(h);
    const std::size_t plane = std::size_t{w} * h;
    // Only the channels that make the picture are decoded.
    std::vector<std::uint8_t> planes;
    if (compression == 0) {
        if (!r.Has(plane * needed)) return nullptr;
        planes.resize(plane * needed);
        r.Bytes(planes.data(), planes.size());
    } else {
        const std::size_t rows = std::size_t{h} * channels;
        // PackBits needs at least 2 bytes per 128 pixels: refuse sizes the file cannot hold
        // before allocating the planes.
        const std::uint64_t leastData = std::uint64_t{2} * ((w + 127) / 128) * h * needed;
        if (!r.Has(rows * 2) || r.Remaining() - rows * 2 < leastData) return nullptr;
        std::vector<std::uint16_t> counts(rows);
        for (auto& c : counts) c = r.U16BE();
        planes.resize(plane * needed);
        std::size_t pos = r.Pos();
        for (int c = 0; c < needed; ++c) {
            for (std::uint32_t y = 0; y < h; ++y) {
                const std::size_t len = counts[c * std::size_t{h} + y];
                if (len > size - pos) return nullptr;
                if (!UnpackRow(data + pos, len, &planes[c * plane + std::size_t{y} * w], w))
                    return nullptr;
                pos += len;
            }
            ReportProgress(progress, 25 * (c + 1));
        }
    }

    DibPtr out = mode == kModeRgb ? CreateDib(iw, ih, 24, 0) : codec::CreatePalettised(iw, ih, 8);
    if (!out) return nullptr;
    if (mode == kModeGrey) codec::FillGreyTable(DibColorTable(out.get()), 256);
    const auto stride = static_cast<std::size_t>(DibStride(iw, mode == kModeRgb ? 24 : 8));
    std::uint8_t* bits = DibBits(out.get());
    for (std::int32_t y = 0; y < ih; ++y) {
        std::uint8_t* d = bits + stride * (ih - 1 - y);
        const std::size_t o = static_cast<std::size_t>(y) * w;
        if (mode == kModeGrey) {
            std::memcpy(d, &planes[o], w);
            continue;
        }
        for (std::int32_t x = 0; x < iw; ++x) {
            d[3 * x] = planes[2 * plane + o + x];
            d[3 * x + 1] = planes[plane + o + x];
            d[3 * x + 2] = planes[o + x];
        }
    }
    return out;
}

}  // namespace mirabel

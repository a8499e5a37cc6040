// The merged image of a PSD file: the image data section of an 8-bit RGB or greyscale file,
// raw or PackBits-compressed. The channel after the colour channels is the image's
// transparency: with it the result has 32 bits.
#include <algorithm>
#include <vector>

#include "platform/bytes/byte_reader.h"
#include "platform/codec/codec.h"

namespace mirabel {

namespace {

constexpr std::uint16_t kModeGrey = 1, kModeRgb = 3;

// One PackBits row into exactly `width` bytes; false when the data is malformed or short.
bool UnpackRow(const std::uint8_t* src, std::size_t len, std::uint8_t* out, std::size_t width) {
    // i counts source bytes used and n output bytes written. The loop ends as soon as the row is
    // full, so source bytes left over after that are ignored rather than treated as damage.
    std::size_t i = 0, n = 0;
    while (n < width) {
        if (i >= len) return false;
        // The control byte is signed: 0 to 127 copies the next c + 1 bytes, -1 to -127 repeats the
        // next byte 1 - c times, and -128 does nothing. The bytes 02 A B C FE D give A B C D D D.
        const auto c = static_cast<std::int8_t>(src[i++]);
        if (c >= 0) {
            const std::size_t count = static_cast<std::size_t>(c) + 1;
            // Both limits compare against what is left, which cannot wrap because i never passes
            // len and n never passes width.
            if (count > len - i || count > width - n) return false;
            std::memcpy(out + n, src + i, count);
            i += count;
            n += count;
        } else if (c != -128) {
            // Unsigned wrap-around gives the right count: for c = -3, 1 minus the converted value
            // is 4.
            const std::size_t count = 1 - static_cast<std::size_t>(static_cast<int>(c));
            if (i >= len || count > width - n) return false;
            std::memset(out + n, src[i++], count);
            n += count;
        }
    }
    return true;
}

struct PsdHeader {
    std::uint16_t channels = 0, depth = 0, mode = 0, compression = 0;
    std::uint32_t w = 0, h = 0;
    int colours = 0;  // 3 for RGB, 1 for grey
    int needed = 0;   // channels that make the picture: the colours and the alpha, if any
    bool HasAlpha() const { return needed > colours; }
};

// Header, the three skipped sections and the compression field; leaves r at the image data.
bool ParseHeader(bytes::ByteReader& r, PsdHeader& hd, Failure* failure) {
    if (r.U32BE() != 0x38425053u /* 8BPS */) return Fail(failure, "PSD: no \"8BPS\" signature");
    const std::uint16_t version = r.U16BE();
    if (r.Ok() && version != 1)
        return Fail(failure, "PSD: version " + std::to_string(version) + " is not supported");
    r.Skip(6);
    hd.channels = r.U16BE();
    hd.h = r.U32BE();
    hd.w = r.U32BE();
    hd.depth = r.U16BE();
    hd.mode = r.U16BE();
    if (!r.Ok()) return Fail(failure, "PSD: header cut short");
    if (hd.depth != 8) return Fail(failure, "PSD: depth " + std::to_string(hd.depth));
    if (hd.mode != kModeGrey && hd.mode != kModeRgb)
        return Fail(failure, "PSD: colour mode " + std::to_string(hd.mode) + " is not supported");
    hd.colours = hd.mode == kModeRgb ? 3 : 1;
    if (hd.channels < hd.colours || hd.channels > 56)
        return Fail(failure, "PSD: " + std::to_string(hd.channels) + " channels");
    hd.needed = hd.channels > hd.colours ? hd.colours + 1 : hd.colours;
    if (!codec::CheckImageSize("PSD: ", hd.w, hd.h, failure)) return false;
    static const char* const kSections[] = {"colour mode data", "image resources",
                                            "layer and mask information"};
    for (const char* section : kSections) {
        const std::uint32_t len = r.U32BE();
        if (!r.Ok() || !r.Skip(len))
            return Fail(failure, std::string("PSD: ") + section + " past the end of the file");
    }
    hd.compression = r.U16BE();
    if (!r.Ok()) return Fail(failure, "PSD: image data cut short");
    if (hd.compression > 1)
        return Fail(failure,
                    "PSD: compression " + std::to_string(hd.compression) + " is not supported");
    return true;
}

// The PackBits rows of the picture's channels into `planes`.
bool UnpackPlanes(bytes::ByteReader& r, const PsdHeader& hd, std::vector<std::uint8_t>& planes,
                  ProgressSink* progress, Failure* failure) {
    const std::uint32_t w = hd.w, h = hd.h;
    const std::size_t plane = std::size_t{w} * h;
    const std::size_t rows = std::size_t{h} * hd.channels;
    // PackBits needs at least 2 bytes per 128 pixels: refuse sizes the file cannot hold
    // before allocating the planes.
    const std::uint64_t leastData = std::uint64_t{2} * ((w + 127) / 128) * h * hd.colours;
    if (!r.Has(rows * 2) || r.Remaining() - rows * 2 < leastData)
        return Fail(failure, "PSD: image data cut short");
    std::vector<std::uint16_t> counts(rows);
    for (auto& c : counts) c = r.U16BE();
    planes.resize(plane * hd.needed);
    const std::uint8_t* data = r.Data();
    std::size_t pos = r.Pos();
    for (int c = 0; c < hd.needed; ++c) {
        for (std::uint32_t y = 0; y < h; ++y) {
            const std::size_t len = counts[c * std::size_t{h} + y];
            if (len > r.Size() - pos ||
                !UnpackRow(data + pos, len, &planes[c * plane + std::size_t{y} * w], w))
                return Fail(failure, "PSD: channel " + std::to_string(c) + " row " +
                                         std::to_string(y) + " is damaged");
            pos += len;
        }
        ReportProgress(progress, 25 * (c + 1));
    }
    return true;
}

int OutputBits(const PsdHeader& hd) { return hd.HasAlpha() ? 32 : hd.mode == kModeRgb ? 24 : 8; }

// Planar channels into the block's bottom-up rows. A transparency channel that is 0 everywhere
// holds nothing (an unused extra channel) and gives an opaque image.
void Interleave(const PsdHeader& hd, const std::vector<std::uint8_t>& planes, std::uint8_t* dib) {
    const auto iw = static_cast<std::int32_t>(hd.w), ih = static_cast<std::int32_t>(hd.h);
    const std::size_t plane = std::size_t{hd.w} * hd.h;
    const auto stride = static_cast<std::size_t>(DibStride(iw, OutputBits(hd)));
    std::uint8_t* bits = DibBits(dib);
    if (hd.HasAlpha()) {
        const std::uint8_t* alpha = &planes[hd.colours * plane];
        const bool opaque = std::all_of(alpha, alpha + plane, [](std::uint8_t a) { return !a; });
        const std::size_t green = hd.colours == 3 ? plane : 0, blue = 2 * green;
        for (std::int32_t y = 0; y < ih; ++y) {
            std::uint8_t* d = bits + stride * (ih - 1 - y);
            const std::size_t o = static_cast<std::size_t>(y) * hd.w;
            for (std::int32_t x = 0; x < iw; ++x) {
                d[4 * x] = planes[blue + o + x];
                d[4 * x + 1] = planes[green + o + x];
                d[4 * x + 2] = planes[o + x];
                d[4 * x + 3] = opaque ? 255 : alpha[o + x];
            }
        }
        return;
    }
    for (std::int32_t y = 0; y < ih; ++y) {
        std::uint8_t* d = bits + stride * (ih - 1 - y);
        const std::size_t o = static_cast<std::size_t>(y) * hd.w;
        if (hd.mode == kModeGrey) {
            std::memcpy(d, &planes[o], hd.w);
            continue;
        }
        for (std::int32_t x = 0; x < iw; ++x) {
            d[3 * x] = planes[2 * plane + o + x];
            d[3 * x + 1] = planes[plane + o + x];
            d[3 * x + 2] = planes[o + x];
        }
    }
}

}  // namespace

DibPtr LoadPsdCompositeMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress,
                              Failure* failure) {
    bytes::ByteReader r(data, size);
    PsdHeader hd;
    if (!ParseHeader(r, hd, failure)) return nullptr;
    const std::size_t plane = std::size_t{hd.w} * hd.h;
    // Only the channels that make the picture are decoded.
    std::vector<std::uint8_t> planes;
    if (hd.compression == 0) {
        if (!r.Has(plane * hd.needed)) return codec::Refuse(failure, "PSD: image data cut short");
        planes.resize(plane * hd.needed);
        r.Bytes(planes.data(), planes.size());
    } else if (!UnpackPlanes(r, hd, planes, progress, failure)) {
        return nullptr;
    }
    const auto iw = static_cast<std::int32_t>(hd.w), ih = static_cast<std::int32_t>(hd.h);
    const int bits = OutputBits(hd);
    DibPtr out = bits == 8 ? codec::CreatePalettised(iw, ih, 8) : CreateDib(iw, ih, bits, 0);
    if (!out) return codec::RefuseAllocation("PSD: ", iw, ih, failure);
    if (bits == 8) codec::FillGreyTable(DibColorTable(out.get()), 256);
    Interleave(hd, planes, out.get());
    return out;
}

}  // namespace mirabel

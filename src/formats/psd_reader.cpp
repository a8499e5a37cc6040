#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "formats/byte_io.h"
#include "formats/load_limits.h"
#include "formats/packbits.h"
#include "formats/psd.h"
#include "model/dib_convert.h"

namespace mirabel {

namespace {

struct PsdChannel {
    std::int16_t id;
    std::uint32_t length;
};

struct PsdLayerRecord {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    std::vector<PsdChannel> channels;
    std::uint8_t opacity = 255;
    bool visible = true;
};

struct PsdHeader {
    std::uint16_t channels = 0;
    std::uint32_t height = 0, width = 0;
    std::uint16_t depth = 0, mode = 0;
};

// Signature, version 1, at most 24 channels, then size, depth and mode.
bool ReadHeader(formats::ByteReader& r, PsdHeader& h) {
    std::uint16_t version;
    if (!r.Tag("8BPS") || !r.U16BE(version) || version != 1 || !r.Skip(6) || !r.U16BE(h.channels) ||
        h.channels > 24)
        return false;
    return r.U32BE(h.height) && r.U32BE(h.width) && r.U16BE(h.depth) && r.U16BE(h.mode);
}

// Passes over a section given by a 32-bit length.
bool SkipSection(formats::ByteReader& r) {
    std::uint32_t len;
    return r.U32BE(len) && r.Skip(len);
}

bool ReadRecord(formats::ByteReader& r, PsdLayerRecord& rec) {
    std::uint16_t count;
    if (!r.I32BE(rec.top) || !r.I32BE(rec.left) || !r.I32BE(rec.bottom) || !r.I32BE(rec.right) ||
        !r.U16BE(count))
        return false;
    if (std::size_t{count} * 6 > r.Remaining()) return false;
    rec.channels.resize(count);
    for (PsdChannel& c : rec.channels) {
        r.I16BE(c.id);
        r.U32BE(c.length);
    }
    std::uint8_t clipping, flags, filler;
    if (!r.Tag("8BIM") || !r.Skip(4) || !r.U8(rec.opacity) || !r.U8(clipping) || !r.U8(flags) ||
        !r.U8(filler))
        return false;
    rec.visible = (flags & 2) == 0;
    return SkipSection(r);  // extra data: mask, blending ranges, name, additional information
}

int ByteOf(std::int16_t id) {
    switch (id) {
        case -1:
            return 3;
        case 0:
            return 2;
        case 1:
            return 1;
        case 2:
            return 0;
        default:
            return -1;
    }
}

enum class LayerResult { Object, NoObject, Truncated };

// Reads one layer's channel data at the reader's position into a new object (or passes over
// it), leaving the reader after the layer's data.
LayerResult ReadLayer(formats::ByteReader& r, const PsdLayerRecord& rec, DibPtr& out,
                      formats::PixelBudget& budget, bool& limitExceeded) {
    bool hasColor[3] = {}, hasAlpha = false;
    for (const PsdChannel& c : rec.channels) {
        if (c.id >= 0 && c.id <= 2) hasColor[c.id] = true;
        if (c.id == -1) hasAlpha = true;
    }
    const std::int64_t w = std::int64_t{rec.right} - rec.left;
    const std::int64_t h = std::int64_t{rec.bottom} - rec.top;
    bool make = hasColor[0] && hasColor[1] && hasColor[2] && w > 0 && h > 0;
    if (make) {
        // A layer is refused before allocation when the limits forbid it or when a colour
        // channel's data could not describe it (run-length rows expand at most 64 times).
        for (const PsdChannel& c : rec.channels)
            if (c.id >= 0 && c.id <= 2 && w * h > std::int64_t{c.length} * 64) make = false;
        if (!make || !budget.Take(w, h)) {
            limitExceeded = true;
            return LayerResult::NoObject;
        }
    }
    DibPtr dib;
    if (make) {
        dib = CreateDib(static_cast<std::int32_t>(w), static_cast<std::int32_t>(h), 32, 0);
        if (!dib) make = false;
    }
    if (make && !hasAlpha) {
        const Dib32View v = View32(dib.get());
        std::fill(v.bits, v.bits + static_cast<std::size_t>(w * h), 0xFF000000u);
    }
    bool truncated = false;
    for (const PsdChannel& c : rec.channels) {
        const std::size_t start = r.Position();
        const std::size_t len = std::min<std::size_t>(c.length, r.Remaining());
        if (len < c.length) truncated = true;
        const int byte = ByteOf(c.id);
        if (make && byte >= 0 && len >= 2) {
            formats::ByteReader ch(r.Current(), len);
            std::uint16_t compression;
            ch.U16BE(compression);
            const Dib32View v = View32(dib.get());
            auto* top = reinterpret_cast<std::uint8_t*>(v.Row(0)) + byte;
            const std::ptrdiff_t step = -static_cast<std::ptrdiff_t>(4 * w);
            const int iw = static_cast<int>(w), ih = static_cast<int>(h);
            if (compression == 1) {
                if (!ch.Skip(2 * static_cast<std::uint64_t>(h)) ||
                    !DecodePackBitsChannel(ch, iw, ih, 4, top, step, false))
                    truncated = true;
            } else if (compression == 0) {
                for (int y = 0; y < ih; ++y) {
                    const std::size_t n =
                        std::min<std::size_t>(static_cast<std::size_t>(iw), ch.Remaining());
                    const std::uint8_t* src = ch.Current();
                    std::uint8_t* dst = top + y * step;
                    for (std::size_t x = 0; x < n; ++x) dst[4 * x] = src[x];
                    ch.Skip(n);
                    if (n < static_cast<std::size_t>(iw)) {
                        truncated = true;
                        break;
                    }
                }
            } else {
                make = false;  // compressed with a method we do not read
            }
        }
        r.Seek(start + len);
        if (truncated) break;
    }
    if (!make) return truncated ? LayerResult::Truncated : LayerResult::NoObject;
    out = std::move(dib);
    return truncated ? LayerResult::Truncated : LayerResult::Object;
}

bool ReadLayers(CPicture& picture, const std::uint8_t* data, std::size_t size,
                ProgressSink* progress) {
    formats::ByteReader r(data, size);
    PsdHeader h;
    if (!ReadHeader(r, h) || h.depth != 8 || h.mode != 3) return false;
    if (!formats::ImageSizeAllowed(h.width, h.height)) return false;
    if (!SkipSection(r) || !SkipSection(r)) return false;
    picture.canvasWidth = static_cast<std::int32_t>(h.width);
    picture.canvasHeight = static_cast<std::int32_t>(h.height);

    std::uint32_t sectionLength, infoLength;
    std::int16_t count;
    if (!r.U32BE(sectionLength) || !r.U32BE(infoLength) || !r.I16BE(count)) return false;
    const int layers = std::abs(static_cast<int>(count));
    std::vector<PsdLayerRecord> records;
    // Each record takes at least 34 bytes: no allocation for counts the file cannot hold.
    if (static_cast<std::size_t>(layers) * 34 > r.Remaining()) return false;
    records.resize(static_cast<std::size_t>(layers));
    for (PsdLayerRecord& rec : records)
        if (!ReadRecord(r, rec)) return false;

    formats::PixelBudget budget;
    bool limitExceeded = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PsdLayerRecord& rec = records[i];
        DibPtr dib;
        const LayerResult result = ReadLayer(r, rec, dib, budget, limitExceeded);
        if (limitExceeded) return false;
        if (dib) {
            std::int64_t x = rec.left, y = rec.top;
            if (x >= h.width) x = 0;
            if (y >= h.height) y = 0;
            if (!formats::PositionAllowed(x, y)) return false;
            auto buffer = MakeRef<CPixelBuffer>();
            buffer->SetDib(std::move(dib));
            auto object = MakeRef<CImageObject>();
            object->SetBuffer(buffer.get());
            object->SetPosition(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            object->SetVisible(rec.visible);
            object->SetTransparency(static_cast<std::uint8_t>(255 - rec.opacity));
            picture.objects.AddTail(object.get());
        }
        ReportProgress(progress, static_cast<int>(100 * (i + 1) / records.size()));
        // Data cut short: what was decoded stays, nothing after it can be read.
        if (result == LayerResult::Truncated) break;
    }
    return true;
}

}  // namespace

int ProbePsdMemory(const std::uint8_t* data, std::size_t size) {
    formats::ByteReader r(data, size);
    std::uint16_t version, channels, mode;
    if (!r.Tag("8BPS") || !r.U16BE(version) || version != 1 || !r.Skip(6) || !r.U16BE(channels) ||
        channels > 24)
        return 0;
    if (!r.Skip(10) || !r.U16BE(mode)) return 1;
    if (mode != 3) return 1;
    std::uint32_t sectionLength;
    if (!SkipSection(r) || !SkipSection(r) || !r.U32BE(sectionLength) || sectionLength == 0)
        return 1;
    std::int16_t count;
    if (!r.Skip(4) || !r.I16BE(count)) return 1;
    return std::abs(static_cast<int>(count)) >= 2 ? 2 : 1;
}

int ProbePsd(const std::string& path) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return 0;
    return ProbePsdMemory(bytes.data(), bytes.size());
}

bool ReadLayeredPsdMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                          ProgressSink* progress) {
    if (ReadLayers(picture, data, size, progress)) return true;
    picture.Reset();
    return false;
}

bool ReadLayeredPsd(CPicture& picture, const std::string& path, ProgressSink* progress) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    return ReadLayeredPsdMemory(picture, bytes.data(), bytes.size(), progress);
}

PsdOpenResult OpenPsdFile(CPicture& picture, const std::string& path, PsdOpenSettings& settings,
                          PsdOpenChoice* choice, PsdCompositeLoader composite,
                          ProgressSink* progress) {
    const int kind = ProbePsd(path);
    if (kind == 0) return PsdOpenResult::Failed;
    if (kind == 2) {
        if (settings.showPsdOpenFashionTip && choice) {
            PsdOpenSettings answer = settings;
            if (choice->Ask(answer)) settings = answer;
        }
        if (settings.psdOpenFashion != 1)
            return ReadLayeredPsd(picture, path, progress) ? PsdOpenResult::Layers
                                                           : PsdOpenResult::Failed;
    }
    if (!composite) return PsdOpenResult::Failed;
    DibPtr dib = composite(path, progress);
    if (!dib) return PsdOpenResult::Failed;
    if (DibBitCount(dib.get()) != 32) {
        dib = ConvertToRgba32(dib.get(), nullptr);
        if (!dib) return PsdOpenResult::Failed;
    }
    picture.gifBackgroundIndex = 0;
    picture.gifTransparentIndex = 0;
    picture.canvasWidth = DibWidth(dib.get());
    picture.canvasHeight = DibHeight(dib.get());
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(std::move(dib));
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    picture.objects.AddTail(object.get());
    return PsdOpenResult::Composite;
}

}  // namespace mirabel

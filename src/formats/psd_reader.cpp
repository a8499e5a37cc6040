/*
 * Classifies PSD files, turns their layers into 32-bit objects, and falls back to the merged image
 * when the layers cannot be read. OpenPsdFile probes first, may ask the user, then takes the
 * layers or the composite loader. For the layers, one ByteReader passes over the header sections
 * and all layer records, then over the channel data, which follows in the same layer order. Each
 * step must therefore leave the reader exactly where the next one begins. A single pixel budget
 * covers all layers of a file. Data that is cut short keeps what was decoded so far, while other
 * errors refuse the file and reset the picture.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include <zlib.h>

#include "formats/psd.h"
#include "model/dib_convert.h"
#include "platform/bytes/load_limits.h"
#include "platform/bytes/packbits.h"
#include "platform/io/file_io.h"

namespace mirabel {

namespace {

using bytes::ByteReader;

// One entry of a layer's channel list. The length counts the two-byte compression field at the
// head of the channel's data as well as the data itself.
struct PsdChannel {
    std::int16_t id;
    std::uint32_t length;
};

// The edges are signed and come unchecked from the file, so right may lie left of left; PlanLayer
// sorts out empty and negative sizes. An opacity of 255 is fully opaque.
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

bool Refuse(Failure* failure, const std::string& reason) { return Fail(failure, "PSD: " + reason); }

// Signature, version 1 and at most 24 channels: what makes a file one we read at all.
bool ReadSignature(ByteReader& r, std::uint16_t& channels, Failure* failure) {
    std::uint16_t version;
    if (!r.SkipTag("8BPS")) return Refuse(failure, "no \"8BPS\" signature");
    if (!r.U16BE(version)) return Refuse(failure, "header cut short");
    if (version != 1) return Refuse(failure, "version " + std::to_string(version));
    // The six bytes passed over are the reserved part of the header, between the version and the
    // channel count.
    if (!r.Skip(6) || !r.U16BE(channels)) return Refuse(failure, "header cut short");
    if (channels > 24) return Refuse(failure, std::to_string(channels) + " channels");
    return true;
}

// The signature, then size, depth and mode.
bool ReadHeader(ByteReader& r, PsdHeader& h, Failure* failure) {
    // Goes on from where ReadSignature stops, after 4 + 2 + 6 + 2 = 14 bytes. The file stores
    // height before width.
    if (!ReadSignature(r, h.channels, failure)) return false;
    if (!r.U32BE(h.height) || !r.U32BE(h.width) || !r.U16BE(h.depth) || !r.U16BE(h.mode))
        return Refuse(failure, "header cut short");
    return true;
}

// Passes over a section given by a 32-bit length.
bool SkipSection(ByteReader& r) {
    // The length does not include its own four bytes. It is used only when it could be read, which
    // the order of the condition ensures.
    std::uint32_t len;
    return r.U32BE(len) && r.Skip(len);
}

// Reads one record and stops at the start of the next. The smallest one, without channels and with
// empty extra data, takes 16 + 2 + 12 + 4 = 34 bytes, the figure ReadLayerRecords holds the layer
// count against.
bool ReadRecord(ByteReader& r, PsdLayerRecord& rec) {
    std::uint16_t count;
    if (!r.I32BE(rec.top) || !r.I32BE(rec.left) || !r.I32BE(rec.bottom) || !r.I32BE(rec.right) ||
        !r.U16BE(count))
        return false;
    // Each channel entry is 6 bytes, an id of 2 and a length of 4. Testing the total once keeps
    // the allocation within the file and lets the loop below ignore the results of its reads.
    if (std::size_t{count} * 6 > r.Remaining()) return false;
    rec.channels.resize(count);
    for (PsdChannel& c : rec.channels) {
        r.I16BE(c.id);
        r.U32BE(c.length);
    }
    std::uint8_t clipping, flags, filler;
    if (!r.SkipTag("8BIM") || !r.Skip(4) || !r.U8(rec.opacity) || !r.U8(clipping) || !r.U8(flags) ||
        !r.U8(filler))
        return false;
    // The bit means hidden when it is set: flags of 8 give a visible layer, flags of 10 a hidden
    // one.
    rec.visible = (flags & 2) == 0;
    return SkipSection(r);  // extra data: mask, blending ranges, name, additional information
}

// Gives the byte a channel fills inside a blue, green, red, alpha pixel. Other ids, such as the
// layer mask's -2, give -1, and ReadLayer passes over their data.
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

// Truncated says that the data ended early and may come with or without a decoded block.
// Undecodable makes ReadLayers refuse the file, while NoObject just moves on to the next layer.
enum class LayerResult { Object, NoObject, Truncated, Undecodable };

constexpr std::uint16_t kRaw = 0, kPackBits = 1, kZip = 2, kZipPredicted = 3;

// The most pixels `length` bytes of channel data in `compression` can describe: raw rows one a
// byte, PackBits rows at most 64 a byte, deflate streams at most 1032 bytes a byte.
std::int64_t MostPixels(std::uint16_t compression, std::uint32_t length) {
    // 1000 bytes allow 1000 raw pixels, 64000 in PackBits and 1032000 deflated. An unknown code
    // gets the widest ratio, so it is not refused here for its size but reaches DecodeChannel,
    // which reports it as undecodable.
    const std::int64_t ratio = compression == kRaw ? 1 : compression == kPackBits ? 64 : 1032;
    return std::int64_t{length} * ratio;
}

// Whether a layer becomes an object: red, green and blue channels and a positive size. A layer
// is refused (limitExceeded) before allocation when the limits forbid it or when a colour
// channel's data could not describe it. `data` is the layer's channel data, channel by channel.
struct LayerPlan {
    // With both make and limitExceeded false, the layer is simply passed over: it lacks a colour
    // channel or has no area.
    bool make = false, hasAlpha = false, limitExceeded = false;
    std::int64_t width = 0, height = 0;
};

// The reader is taken by value, so looking ahead at each channel's compression field does not move
// the caller's position; ReadLayer reads the same bytes again afterwards.
LayerPlan PlanLayer(const PsdLayerRecord& rec, ByteReader data, bytes::PixelBudget& budget) {
    LayerPlan plan;
    bool hasColor[3] = {};
    for (const PsdChannel& c : rec.channels) {
        if (c.id >= 0 && c.id <= 2) hasColor[c.id] = true;
        if (c.id == -1) plan.hasAlpha = true;
    }
    // Differences of 32-bit fields fit in 64 bits; their product may not, so the area is only
    // formed once both sides are within the limits.
    plan.width = std::int64_t{rec.right} - rec.left;
    plan.height = std::int64_t{rec.bottom} - rec.top;
    plan.make = hasColor[0] && hasColor[1] && hasColor[2] && plan.width > 0 && plan.height > 0;
    if (!plan.make) return plan;
    if (!bytes::ImageSizeAllowed(plan.width, plan.height)) {
        plan.make = false;
        plan.limitExceeded = true;
        return plan;
    }
    const std::int64_t pixels = plan.width * plan.height;
    for (const PsdChannel& c : rec.channels) {
        const std::size_t start = data.Pos();
        std::uint16_t compression = kPackBits;
        if (c.length >= 2 && data.Remaining() >= 2) compression = data.U16BE();
        data.TrySeek(start + std::min<std::size_t>(c.length, data.Remaining()));
        // Compares with the length the record states, not with what is left in the file, so that a
        // file cut short can still yield part of a layer. A PackBits layer of 1000 x 1000 needs a
        // stated length of at least 1000000 / 64 = 15625 bytes; a colour channel of length 0 is
        // enough to refuse the layer.
        if (c.id >= 0 && c.id <= 2 && pixels > MostPixels(compression, c.length)) plan.make = false;
    }
    // The order matters: the budget is charged only for a layer that passed the channel test.
    if (!plan.make || !budget.Take(plan.width, plan.height)) {
        plan.make = false;
        plan.limitExceeded = true;
    }
    return plan;
}

// ReadLayer carries these over into its own result: Truncated ends the reading but keeps the
// pixels, Undecodable discards the layer.
enum class ChannelResult { Complete, Truncated, Undecodable };

// Inflates a deflate-compressed channel (a zlib stream of the rows, top row first) into `out`,
// width x height bytes; with prediction each row stores differences from the byte to its
// left. The rows inflated before a stream that ends early are kept.
ChannelResult InflateChannel(ByteReader ch, int width, int height, bool predicted,
                             std::vector<std::uint8_t>& out) {
    // Zero-filled, so that rows the stream never reaches have a defined value.
    out.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0);
    z_stream z{};
    if (inflateInit(&z) != Z_OK) return ChannelResult::Undecodable;
    z.next_in = const_cast<Bytef*>(ch.Here());
    // The input count in zlib is an unsigned int, so the size is capped before the cast.
    z.avail_in = static_cast<uInt>(std::min<std::size_t>(ch.Remaining(), 0xFFFFFFFFu));
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());  // at most 2^28 bytes by the limits
    // One call is enough because the output buffer already has its full size; Z_FINISH asks zlib
    // to run to the end of the stream.
    const int rc = inflate(&z, Z_FINISH);
    const std::size_t produced = out.size() - z.avail_out;
    inflateEnd(&z);
    // Undone in place from left to right, since each byte needs its restored neighbour; sums wrap
    // at 256. Stored 10, 5, 255 become 10, 15, 14. The first byte of every row is absolute, so
    // rows do not depend on each other.
    if (predicted)
        for (std::size_t row = 0; row < out.size(); row += static_cast<std::size_t>(width))
            for (int x = 1; x < width; ++x)
                out[row + x] = static_cast<std::uint8_t>(out[row + x] + out[row + x - 1]);
    // A full buffer counts as complete whatever inflate returned, because all the rows are there.
    if (produced == out.size()) return ChannelResult::Complete;
    // Input that ran out is a cut file; a stream that is damaged or ends too soon is not.
    return rc == Z_BUF_ERROR && z.avail_in == 0 ? ChannelResult::Truncated
                                                : ChannelResult::Undecodable;
}

// Decodes one channel's data (compression field first) into byte `byte` of every pixel.
ChannelResult DecodeChannel(ByteReader ch, std::uint8_t* dib, int byte) {
    // The caller guarantees the two bytes of the compression field. The reader covers this one
    // channel only, so a decoder cannot run on into the next.
    const std::uint16_t compression = ch.U16BE();
    const Dib32View v = View32(dib);
    auto* top = reinterpret_cast<std::uint8_t*>(v.Row(0)) + byte;
    const int iw = v.width, ih = v.height;
    // Rows lie bottom-up in the block, so the next row down in the image is at a lower address:
    // for a width of 100 the step is -400 bytes.
    const std::ptrdiff_t step = -4 * static_cast<std::ptrdiff_t>(iw);
    // The table of packed row lengths, two bytes per row, is skipped: the decoder finds the end of
    // a row by counting its pixels.
    if (compression == kPackBits)
        return ch.Skip(2 * static_cast<std::uint64_t>(ih)) &&
                       DecodePackBitsChannel(ch, iw, ih, 4, top, step, false)
                   ? ChannelResult::Complete
                   : ChannelResult::Truncated;
    if (compression == kZip || compression == kZipPredicted) {
        std::vector<std::uint8_t> rows;
        const ChannelResult result = InflateChannel(ch, iw, ih, compression == kZipPredicted, rows);
        // The copy runs whatever the result was, so the rows of a stream that was cut short still
        // reach the block.
        for (int y = 0; y < ih; ++y) {
            const std::uint8_t* src = &rows[static_cast<std::size_t>(y) * iw];
            std::uint8_t* dst = top + y * step;
            for (int x = 0; x < iw; ++x) dst[4 * x] = src[x];
        }
        return result;
    }
    if (compression != kRaw) return ChannelResult::Undecodable;
    for (int y = 0; y < ih; ++y) {
        // At the end of the data a row may be partly there. Its bytes are stored before the
        // channel is reported as truncated.
        const std::size_t n = std::min<std::size_t>(static_cast<std::size_t>(iw), ch.Remaining());
        const std::uint8_t* src = ch.Here();
        std::uint8_t* dst = top + y * step;
        for (std::size_t x = 0; x < n; ++x) dst[4 * x] = src[x];
        ch.Skip(n);
        if (n < static_cast<std::size_t>(iw)) return ChannelResult::Truncated;
    }
    return ChannelResult::Complete;
}

// Reads one layer's channel data at the reader's position into a new object (or passes over
// it), leaving the reader after the layer's data.
LayerResult ReadLayer(ByteReader& r, const PsdLayerRecord& rec, DibPtr& out,
                      bytes::PixelBudget& budget, bool& limitExceeded) {
    const LayerPlan plan = PlanLayer(rec, r, budget);
    // The reader has not moved past this layer's data here. That is acceptable only because
    // ReadLayers refuses the whole file when the flag is set.
    if (plan.limitExceeded) {
        limitExceeded = true;
        return LayerResult::NoObject;
    }
    bool make = plan.make;
    DibPtr dib;
    if (make) {
        dib = CreateDib(static_cast<std::int32_t>(plan.width),
                        static_cast<std::int32_t>(plan.height), 32, 0);
        if (!dib) make = false;
    }
    // Without an alpha channel nothing would write byte 3 of the pixels, so every pixel starts as
    // opaque black and the colour channels fill in the rest.
    if (make && !plan.hasAlpha) {
        const Dib32View v = View32(dib.get());
        std::fill(v.bits, v.bits + static_cast<std::size_t>(plan.width * plan.height), 0xFF000000u);
    }
    bool truncated = false, undecodable = false;
    for (const PsdChannel& c : rec.channels) {
        const std::size_t start = r.Pos();
        const std::size_t len = std::min<std::size_t>(c.length, r.Remaining());
        if (len < c.length) truncated = true;
        const int byte = ByteOf(c.id);
        // Decoding works on a reader of its own, limited to this channel. Masks and other unmapped
        // ids, and channels too short for a compression field, are not decoded.
        if (make && byte >= 0 && len >= 2) {
            const ChannelResult result = DecodeChannel(ByteReader(r.Here(), len), dib.get(), byte);
            if (result == ChannelResult::Truncated) truncated = true;
            if (result == ChannelResult::Undecodable) undecodable = true;
        }
        // Moves on by the stated length, not by what the decoder used, so padding or surplus bytes
        // do not shift the next channel.
        r.Seek(start + len);
        if (truncated) break;
    }
    // Tested first, so a damaged channel outweighs a truncated one and the block is dropped.
    if (undecodable) return LayerResult::Undecodable;
    if (!make) return truncated ? LayerResult::Truncated : LayerResult::NoObject;
    // Handed out for truncated layers as well, which is why ReadLayers tests the block rather than
    // the result.
    out = std::move(dib);
    return truncated ? LayerResult::Truncated : LayerResult::Object;
}

std::string Dimensions(std::int64_t w, std::int64_t h) {
    return std::to_string(w) + " x " + std::to_string(h);
}

// The header, the two sections before the layers and the layer records.
bool ReadLayerRecords(ByteReader& r, PsdHeader& h, std::vector<PsdLayerRecord>& records,
                      Failure* failure) {
    if (!ReadHeader(r, h, failure)) return false;
    if (h.depth != 8) return Refuse(failure, "depth " + std::to_string(h.depth) + " bits");
    if (h.mode != 3) return Refuse(failure, "colour mode " + std::to_string(h.mode));
    if (!bytes::ImageSizeAllowed(h.width, h.height))
        return Refuse(failure, "canvas " + Dimensions(h.width, h.height) + " beyond the limits");
    if (!SkipSection(r)) return Refuse(failure, "colour mode data past the end of the file");
    if (!SkipSection(r)) return Refuse(failure, "image resources past the end of the file");
    std::uint32_t sectionLength, infoLength;
    std::int16_t count;
    if (!r.U32BE(sectionLength) || !r.U32BE(infoLength) || !r.I16BE(count))
        return Refuse(failure, "layer section cut short");
    // PSD uses a negative count to say that the merged image has transparency; the number of
    // layers is its absolute value. Widening to int first keeps -32768 representable as 32768.
    const int layers = std::abs(static_cast<int>(count));
    // Each record takes at least 34 bytes: no allocation for counts the file cannot hold.
    if (static_cast<std::size_t>(layers) * 34 > r.Remaining())
        return Refuse(failure, std::to_string(layers) + " layers past the end of the file");
    records.resize(static_cast<std::size_t>(layers));
    for (std::size_t i = 0; i < records.size(); ++i)
        if (!ReadRecord(r, records[i]))
            return Refuse(failure, "layer " + std::to_string(i + 1) + ": record cut short");
    // The reader now stands at the first layer's channel data, where ReadLayers goes on.
    return true;
}

bool ReadLayers(CPicture& picture, const std::uint8_t* data, std::size_t size,
                ProgressSink* progress, Failure* failure) {
    ByteReader r(data, size);
    PsdHeader h;
    std::vector<PsdLayerRecord> records;
    if (!ReadLayerRecords(r, h, records, failure)) return false;
    // The canvas is set before any layer is decoded, so a later refusal leaves the picture half
    // filled until ReadLayeredPsdMemory resets it.
    picture.canvasWidth = static_cast<std::int32_t>(h.width);
    picture.canvasHeight = static_cast<std::int32_t>(h.height);

    bytes::PixelBudget budget;
    bool limitExceeded = false;
    for (std::size_t i = 0; i < records.size(); ++i) {
        const PsdLayerRecord& rec = records[i];
        const std::string layer = "layer " + std::to_string(i + 1) + ": ";
        DibPtr dib;
        const LayerResult result = ReadLayer(r, rec, dib, budget, limitExceeded);
        if (result == LayerResult::Undecodable)
            return Refuse(failure, layer + "channel data that cannot be decoded");
        if (limitExceeded)
            return Refuse(failure, layer +
                                       Dimensions(std::int64_t{rec.right} - rec.left,
                                                  std::int64_t{rec.bottom} - rec.top) +
                                       " beyond the limits or its channel data");
        if (dib) {
            // Held in 64 bits so that the comparison with the unsigned canvas size keeps the sign.
            // In 32 bits a left edge of -5 would compare as 4294967291 and be moved to 0.
            std::int64_t x = rec.left, y = rec.top;
            // A layer starting at or beyond the right or bottom edge is moved to 0 on that axis.
            // On a canvas 800 wide, 800 becomes 0, while 799 and negative positions stay.
            if (x >= h.width) x = 0;
            if (y >= h.height) y = 0;
            if (!bytes::PositionAllowed(x, y))
                return Refuse(failure, layer + "position " + std::to_string(x) + ", " +
                                           std::to_string(y) + " beyond the limits");
            RefPtr<CImageObject> object = MakeImageObject(std::move(dib));
            object->SetPosition(static_cast<std::int32_t>(x), static_cast<std::int32_t>(y));
            object->SetVisible(rec.visible);
            // Objects store transparency, the reverse of opacity: 255 becomes 0 and 64 becomes
            // 191.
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

// Only a bad signature block makes a file NotReadable. Whatever is missing or different after it
// gives Flat, which leaves the file to the composite loader.
PsdKind ProbePsdMemory(const std::uint8_t* data, std::size_t size, Failure* failure) {
    ByteReader r(data, size);
    std::uint16_t channels, mode;
    if (!ReadSignature(r, channels, failure)) return PsdKind::NotReadable;
    // Passes over height, width and depth, 4 + 4 + 2 bytes, to reach the colour mode.
    if (!r.Skip(10) || !r.U16BE(mode)) return PsdKind::Flat;
    if (mode != 3) return PsdKind::Flat;
    std::uint32_t sectionLength;
    if (!SkipSection(r) || !SkipSection(r) || !r.U32BE(sectionLength) || sectionLength == 0)
        return PsdKind::Flat;
    std::int16_t count;
    if (!r.Skip(4) || !r.I16BE(count)) return PsdKind::Flat;
    // A single layer counts as flat; -3 means three layers and so counts as layered.
    return std::abs(static_cast<int>(count)) >= 2 ? PsdKind::Layered : PsdKind::Flat;
}

PsdKind ProbePsd(const std::string& path, Failure* failure) {
    return ReadFileWith(
        path, [&](const std::uint8_t* d, std::size_t n) { return ProbePsdMemory(d, n, failure); },
        failure);
}

bool ReadLayeredPsdMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                          ProgressSink* progress, Failure* failure) {
    if (ReadLayers(picture, data, size, progress, failure)) return true;
    // Removes the canvas size and the objects of layers that were added before the failure.
    picture.Reset();
    return false;
}

bool ReadLayeredPsd(CPicture& picture, const std::string& path, ProgressSink* progress,
                    Failure* failure) {
    return ReadFileWith(
        path,
        [&](const std::uint8_t* d, std::size_t n) {
            return ReadLayeredPsdMemory(picture, d, n, progress, failure);
        },
        failure);
}

PsdOpenResult OpenPsdFile(CPicture& picture, const std::string& path, PsdOpenSettings& settings,
                          PsdOpenChoice* choice, PsdCompositeLoader composite,
                          ProgressSink* progress, Failure* failure) {
    const PsdKind kind = ProbePsd(path, failure);
    if (kind == PsdKind::NotReadable) return PsdOpenResult::Failed;
    DibPtr dib;
    if (kind == PsdKind::Layered) {
        if (settings.showPsdOpenFashionTip && choice) {
            // The question works on a copy, so a cancelled one leaves the settings alone; opening
            // then goes on with them as they were.
            PsdOpenSettings answer = settings;
            if (choice->Ask(answer)) settings = answer;
        }
        // Layers that cannot be read leave the merged image, which every PSD file carries.
        Failure layersFailure;
        if (settings.psdOpenFashion != 1) {
            if (ReadLayeredPsd(picture, path, progress, &layersFailure))
                return PsdOpenResult::Layers;
            // The loader gets no failure here: if it fails too, the caller receives the reason the
            // layers could not be read.
            if (!composite || !(dib = composite(path, progress, nullptr))) {
                if (failure) *failure = layersFailure;
                return PsdOpenResult::Failed;
            }
        }
    }
    // A block already loaded as the fallback above is kept, so the composite is not read twice.
    // Flat files and the composite setting arrive here without one.
    if (!dib && composite) dib = composite(path, progress, failure);
    if (!dib) return PsdOpenResult::Failed;
    if (DibBitCount(dib.get()) != 32) {
        dib = ConvertToRgba32(dib.get(), nullptr);
        if (!dib) {
            Fail(failure, "not enough memory to hold the picture at 32 bits");
            return PsdOpenResult::Failed;
        }
    }
    picture.gifBackgroundIndex = 0;
    picture.gifTransparentIndex = 0;
    // The size has to be read before the block is moved into the object below.
    picture.canvasWidth = DibWidth(dib.get());
    picture.canvasHeight = DibHeight(dib.get());
    picture.objects.AddTail(MakeImageObject(std::move(dib)).get());
    return PsdOpenResult::Composite;
}

}  // namespace mirabel

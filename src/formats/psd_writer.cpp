#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/psd.h"
#include "model/composite.h"
#include "platform/bytes/byte_writer.h"
#include "platform/bytes/packbits.h"
#include "platform/io/file_io.h"

namespace mirabel {

namespace {

using bytes::ByteWriter;

// Sizes the format can carry: 30000 pixels a side, so that a row's run-length count
// (at most twice the width) always fits its 16-bit field.
constexpr std::int64_t kMaxPsdSide = 30000;

// Channel ids in the order written, and the byte of a 32-bit pixel each one takes.
constexpr std::int16_t kChannelIds[4] = {-1, 0, 1, 2};
constexpr int kChannelBytes[4] = {3, 2, 1, 0};

bool Refuse(Failure* failure, const std::string& reason) { return Fail(failure, "PSD: " + reason); }

// Writes height run-length rows of one channel (counts first, then the rows) and returns the
// channel's data length without its compression field.
std::uint32_t PutChannelRows(ByteWriter& w, const std::uint8_t* dib32, int byte,
                             std::vector<std::uint8_t>& scratch) {
    const ConstDib32View v = ConstView32(dib32);
    const std::size_t counts = w.Pos();
    w.Zeros(2 * static_cast<std::size_t>(v.height));
    std::uint32_t total = 2 * static_cast<std::uint32_t>(v.height);
    for (std::int32_t y = 0; y < v.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(v.Row(y)) + byte;
        const int n = EncodePackBits(row, 32, v.width, scratch.data());
        w.Bytes(scratch.data(), static_cast<std::size_t>(n));
        w.PatchU16BE(counts + 2 * static_cast<std::size_t>(y), static_cast<std::uint16_t>(n));
        total += static_cast<std::uint32_t>(n);
    }
    return total;
}

void PutName(ByteWriter& w, const std::string& name) {
    const std::size_t n = std::min<std::size_t>(name.size(), 255);
    w.U8(static_cast<std::uint8_t>(n));
    w.Bytes(name.data(), n);
    const std::size_t field = (1 + n + 3) / 4 * 4;
    w.Zeros(field - 1 - n);
}

// What the format can carry: the canvas and every object within 30000 pixels a side, at most
// 32767 objects, each of 32 bits and with its right and bottom edges within 32 bits. Gives the
// widest row to be packed.
bool CheckWritable(const CPicture& picture, std::int32_t& widest, Failure* failure) {
    const std::int32_t W = picture.canvasWidth, H = picture.canvasHeight;
    if (W <= 0 || H <= 0 || W > kMaxPsdSide || H > kMaxPsdSide)
        return Refuse(failure, "canvas " + std::to_string(W) + " x " + std::to_string(H) +
                                   " outside 1 to 30000 pixels a side");
    if (picture.objects.Count() > 32767)
        return Refuse(failure,
                      std::to_string(picture.objects.Count()) + " objects (at most 32767)");
    widest = W;
    std::size_t i = 0;
    for (const auto& o : picture.objects) {
        const std::string object = "object " + std::to_string(++i) + ": ";
        const CPixelBuffer* b = o->Buffer();
        if (!b || !b->Dib() || b->BitCount() != 32)
            return Refuse(failure, object + "no 32-bit image");
        if (b->Width() > kMaxPsdSide || b->Height() > kMaxPsdSide)
            return Refuse(failure, object + "larger than 30000 pixels a side");
        if (std::int64_t{o->X()} + b->Width() > INT32_MAX ||
            std::int64_t{o->Y()} + b->Height() > INT32_MAX)
            return Refuse(failure, object + "edge beyond 32 bits");
        widest = std::max<std::int32_t>(widest, static_cast<std::int32_t>(b->Width()));
    }
    return true;
}

// Signature, version, three channels, size, 8 bits, RGB, and the two empty sections.
void PutHeader(ByteWriter& w, std::int32_t W, std::int32_t H) {
    w.Text("8BPS");
    w.U16BE(1);
    w.Zeros(6);
    w.U16BE(3);
    w.U32BE(static_cast<std::uint32_t>(H));
    w.U32BE(static_cast<std::uint32_t>(W));
    w.U16BE(8);
    w.U16BE(3);
    w.U32BE(0);  // colour mode data
    w.U32BE(0);  // image resources
}

// One record per object; returns where each record's channel lengths go, patched later.
std::vector<std::size_t> PutLayerRecords(ByteWriter& w, const CPicture& picture) {
    std::vector<std::size_t> channelInfoAt;
    for (const auto& o : picture.objects) {
        const CPixelBuffer* b = o->Buffer();
        const std::int32_t top = o->Y(), left = o->X();
        w.U32BE(static_cast<std::uint32_t>(top));
        w.U32BE(static_cast<std::uint32_t>(left));
        w.U32BE(static_cast<std::uint32_t>(top + static_cast<std::int32_t>(b->Height())));
        w.U32BE(static_cast<std::uint32_t>(left + static_cast<std::int32_t>(b->Width())));
        w.U16BE(4);
        channelInfoAt.push_back(w.Pos());
        for (std::int16_t id : kChannelIds) {
            w.U16BE(static_cast<std::uint16_t>(id));
            w.U32BE(0);
        }
        w.Text("8BIM");
        w.Text("norm");
        w.U8(static_cast<std::uint8_t>(255 - o->Transparency()));
        w.U8(0);
        w.U8(o->Visible() ? 0 : 2);
        w.U8(0);
        const std::size_t nameLen = std::min<std::size_t>(b->Name().size(), 255);
        w.U32BE(static_cast<std::uint32_t>(8 + (1 + nameLen + 3) / 4 * 4));
        w.U32BE(0);  // layer mask data
        w.U32BE(0);  // blending ranges
        PutName(w, b->Name());
    }
    return channelInfoAt;
}

// Every object's four channels, run-length encoded, with their lengths patched into the records.
void PutLayerData(ByteWriter& w, const CPicture& picture,
                  const std::vector<std::size_t>& channelInfoAt, std::vector<std::uint8_t>& scratch,
                  ProgressSink* progress) {
    const std::size_t n = picture.objects.Count();
    std::size_t k = 0;
    for (const auto& o : picture.objects) {
        for (int c = 0; c < 4; ++c) {
            w.U16BE(1);
            const std::uint32_t len =
                2 + PutChannelRows(w, o->Buffer()->Dib(), kChannelBytes[c], scratch);
            w.PatchU32BE(channelInfoAt[k] + 6 * static_cast<std::size_t>(c) + 2, len);
        }
        ++k;
        ReportProgress(progress, static_cast<int>(100 * k / (n + 1)));
    }
}

// The merged image: red rows, then green, then blue, all run-length encoded.
void PutMergedImage(ByteWriter& w, const std::uint8_t* merged, std::vector<std::uint8_t>& scratch) {
    const ConstDib32View v = ConstView32(merged);
    const std::int32_t W = v.width, H = v.height;
    w.U16BE(1);
    const std::size_t countsAt = w.Pos();
    w.Zeros(2 * 3 * static_cast<std::size_t>(H));
    for (int c = 0; c < 3; ++c) {
        const int byte = 2 - c;
        for (std::int32_t y = 0; y < H; ++y) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(v.Row(y)) + byte;
            const int len = EncodePackBits(row, 32, W, scratch.data());
            w.Bytes(scratch.data(), static_cast<std::size_t>(len));
            w.PatchU16BE(countsAt + 2 * (static_cast<std::size_t>(c) * H + y),
                         static_cast<std::uint16_t>(len));
        }
    }
}

}  // namespace

bool EncodeLayeredPsd(const CPicture& picture, std::uint32_t backgroundColor,
                      std::vector<std::uint8_t>& out, ProgressSink* progress, Failure* failure) {
    std::int32_t widest = 0;
    if (!CheckWritable(picture, widest, failure)) return false;
    const std::int32_t W = picture.canvasWidth, H = picture.canvasHeight;
    DibPtr merged = CreateFilledDib(W, H, backgroundColor, 255);
    if (!merged) return Refuse(failure, "not enough memory for the merged image");
    picture.Draw(merged.get(), Point{0, 0}, 1);
    std::vector<std::uint8_t> scratch(2 * static_cast<std::size_t>(widest) + 2);

    ByteWriter w;
    PutHeader(w, W, H);
    const std::size_t sectionAt = w.Pos();
    w.U32BE(0);
    w.U32BE(0);
    w.U16BE(static_cast<std::uint16_t>(picture.objects.Count()));
    const std::vector<std::size_t> channelInfoAt = PutLayerRecords(w, picture);
    PutLayerData(w, picture, channelInfoAt, scratch, progress);
    w.U32BE(0);  // global layer mask
    const auto section = static_cast<std::uint32_t>(w.Pos() - sectionAt - 4);
    w.PatchU32BE(sectionAt, section);
    w.PatchU32BE(sectionAt + 4, section - 8);
    PutMergedImage(w, merged.get(), scratch);
    ReportProgress(progress, 100);
    out = std::move(w.Buffer());
    return true;
}

bool WriteLayeredPsd(const CPicture& picture, const std::string& path,
                     std::uint32_t backgroundColor, ProgressSink* progress, Failure* failure) {
    std::vector<std::uint8_t> bytes;
    if (!EncodeLayeredPsd(picture, backgroundColor, bytes, progress, failure)) return false;
    return WriteFileReplacing(path, bytes, failure);
}

}  // namespace mirabel

#include <algorithm>
#include <cstdint>
#include <vector>

#include "formats/byte_io.h"
#include "formats/packbits.h"
#include "formats/psd.h"
#include "model/composite.h"

namespace mirabel {

namespace {

// Sizes the format can carry: 30000 pixels a side, so that a row's run-length count
// (at most twice the width) always fits its 16-bit field.
constexpr std::int64_t kMaxPsdSide = 30000;

// Channel ids in the order written, and the byte of a 32-bit pixel each one takes.
constexpr std::int16_t kChannelIds[4] = {-1, 0, 1, 2};
constexpr int kChannelBytes[4] = {3, 2, 1, 0};

// Writes height run-length rows of one channel (counts first, then the rows) and returns the
// channel's data length without its compression field.
std::uint32_t PutChannelRows(formats::ByteWriter& w, const std::uint8_t* dib32, int byte,
                             std::vector<std::uint8_t>& scratch) {
    const ConstDib32View v = ConstView32(dib32);
    const std::size_t counts = w.Position();
    w.Zeros(2 * static_cast<std::size_t>(v.height));
    std::uint32_t total = 2 * static_cast<std::uint32_t>(v.height);
    for (std::int32_t y = 0; y < v.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint8_t*>(v.Row(y)) + byte;
        const int n = EncodePackBits(row, 32, v.width, scratch.data());
        w.Put(scratch.data(), static_cast<std::size_t>(n));
        w.PatchU16BE(counts + 2 * static_cast<std::size_t>(y), static_cast<std::uint16_t>(n));
        total += static_cast<std::uint32_t>(n);
    }
    return total;
}

void PutName(formats::ByteWriter& w, const std::string& name) {
    const std::size_t n = std::min<std::size_t>(name.size(), 255);
    w.U8(static_cast<std::uint8_t>(n));
    w.Put(name.data(), n);
    const std::size_t field = (1 + n + 3) / 4 * 4;
    w.Zeros(field - 1 - n);
}

}  // namespace

bool EncodeLayeredPsd(const CPicture& picture, std::uint32_t backgroundColor,
                      std::vector<std::uint8_t>& out, ProgressSink* progress) {
    const std::int32_t W = picture.canvasWidth, H = picture.canvasHeight;
    if (W <= 0 || H <= 0 || W > kMaxPsdSide || H > kMaxPsdSide) return false;
    const std::size_t n = picture.objects.Count();
    if (n > 32767) return false;
    std::int32_t widest = W;
    for (const auto& o : picture.objects) {
        const CPixelBuffer* b = o->Buffer();
        if (!b || !b->Dib() || b->BitCount() != 32) return false;
        if (b->Width() > kMaxPsdSide || b->Height() > kMaxPsdSide) return false;
        if (std::int64_t{o->X()} + b->Width() > INT32_MAX ||
            std::int64_t{o->Y()} + b->Height() > INT32_MAX)
            return false;
        widest = std::max<std::int32_t>(widest, static_cast<std::int32_t>(b->Width()));
    }
    DibPtr merged = CreateFilledDib(W, H, backgroundColor, 255);
    if (!merged) return false;
    picture.Draw(merged.get(), Point{0, 0}, 1);
    std::vector<std::uint8_t> scratch(2 * static_cast<std::size_t>(widest) + 2);

    formats::ByteWriter w;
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
    const std::size_t sectionAt = w.Position();
    w.U32BE(0);
    w.U32BE(0);
    w.U16BE(static_cast<std::uint16_t>(n));

    std::vector<std::size_t> channelInfoAt;
    for (const auto& o : picture.objects) {
        const CPixelBuffer* b = o->Buffer();
        const std::int32_t top = o->Y(), left = o->X();
        w.U32BE(static_cast<std::uint32_t>(top));
        w.U32BE(static_cast<std::uint32_t>(left));
        w.U32BE(static_cast<std::uint32_t>(top + static_cast<std::int32_t>(b->Height())));
        w.U32BE(static_cast<std::uint32_t>(left + static_cast<std::int32_t>(b->Width())));
        w.U16BE(4);
        channelInfoAt.push_back(w.Position());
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
    w.U32BE(0);  // global layer mask
    const auto section = static_cast<std::uint32_t>(w.Position() - sectionAt - 4);
    w.PatchU32BE(sectionAt, section);
    w.PatchU32BE(sectionAt + 4, section - 8);

    // The merged image: red rows, then green, then blue, all run-length encoded.
    w.U16BE(1);
    const std::size_t countsAt = w.Position();
    w.Zeros(2 * 3 * static_cast<std::size_t>(H));
    const ConstDib32View v = ConstView32(merged.get());
    for (int c = 0; c < 3; ++c) {
        const int byte = 2 - c;
        for (std::int32_t y = 0; y < H; ++y) {
            const auto* row = reinterpret_cast<const std::uint8_t*>(v.Row(y)) + byte;
            const int len = EncodePackBits(row, 32, W, scratch.data());
            w.Put(scratch.data(), static_cast<std::size_t>(len));
            w.PatchU16BE(countsAt + 2 * (static_cast<std::size_t>(c) * H + y),
                         static_cast<std::uint16_t>(len));
        }
    }
    ReportProgress(progress, 100);
    out = std::move(w.Bytes());
    return true;
}

bool WriteLayeredPsd(const CPicture& picture, const std::string& path,
                     std::uint32_t backgroundColor, ProgressSink* progress) {
    std::vector<std::uint8_t> bytes;
    if (!EncodeLayeredPsd(picture, backgroundColor, bytes, progress)) return false;
    return WriteFileReplacing(path, bytes);
}

}  // namespace mirabel

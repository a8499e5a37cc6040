/*
 * Encodes one colour block and an optional 1-bit mask as an icon, a cursor or a one-frame animated
 * cursor. Writable checks the input, SizesOf computes the byte sizes once, and the directory,
 * chunk lengths and progress figures all rely on them. The animated form wraps a complete cursor
 * file in RIFF chunks, using the same directory and image code. The file functions merge the
 * picture, encode it in memory and only then write to the path.
 */
#include "formats/icon_writer.h"

#include <cstring>

#include "platform/bytes/byte_writer.h"
#include "platform/io/file_io.h"

namespace mirabel {

namespace {

struct IconSizes {
    std::uint32_t entries, header, xorSize, andSize;
    // The image without its 22 directory bytes; this is the length stored in the directory.
    std::uint32_t Image() const { return header + xorSize + andSize; }
};

// A 32x32 image at 24 bits without a table gives a header of 40, XOR rows of 32 * 96 = 3072 and
// AND rows of 32 * 4 = 128, 3240 bytes in all.
IconSizes SizesOf(const std::uint8_t* color) {
    const BitmapInfoHeader h = DibHeader(color);
    const auto height = static_cast<std::uint32_t>(DibHeight(color));
    IconSizes s{};
    s.entries = DibTableEntries(h);
    s.header = 40 + 4 * s.entries;
    s.xorSize = height * static_cast<std::uint32_t>(DibStride(h.biWidth, h.biBitCount));
    s.andSize = height * static_cast<std::uint32_t>(DibStride(h.biWidth, 1));
    return s;
}

// Writes exactly 22 bytes, a 6-byte header and one 16-byte entry. The offset field and the
// callers' totals depend on that.
void PutIconDirectory(bytes::ByteWriter& w, const std::uint8_t* color, bool isIcon,
                      std::uint32_t hotSpot, const IconSizes& s) {
    const BitmapInfoHeader h = DibHeader(color);
    w.U16LE(0);
    w.U16LE(isIcon ? 1 : 2);
    w.U16LE(1);
    // The field is one byte: 256 becomes 0, which the format reads as 256.
    w.U8(static_cast<std::uint8_t>(h.biWidth));
    w.U8(static_cast<std::uint8_t>(DibHeight(color)));
    // A full table of 256 is stored as 0 as well.
    w.U8(s.entries <= 256 ? static_cast<std::uint8_t>(s.entries) : 0);
    w.U8(0);
    if (isIcon) {
        w.U16LE(1);
        w.U16LE(h.biBitCount);
    } else {
        // Cursors keep the hot spot where icons have planes and depth: x in the low half, y in the
        // high half. 0x00050003 means x 3, y 5.
        w.U16LE(static_cast<std::uint16_t>(hotSpot & 0xFFFF));
        w.U16LE(static_cast<std::uint16_t>(hotSpot >> 16));
    }
    w.U32LE(s.Image());
    // Counted from the start of the directory, so it also holds inside an animated cursor, where
    // the directory opens the icon chunk.
    w.U32LE(22);
}

// Header with the height doubled (XOR rows plus AND rows), table, XOR rows; then AND rows.
void PutImage(bytes::ByteWriter& w, const std::uint8_t* color, const std::uint8_t* mask,
              const IconSizes& s, ProgressSink* progress, std::size_t total) {
    BitmapInfoHeader h = DibHeader(color);
    h.biSize = 40;
    h.biHeight = DibHeight(color) * 2;
    w.Bytes(&h, sizeof h);
    w.Bytes(DibColorTable(color) ? DibColorTable(color) : color, 4 * std::size_t{s.entries});
    w.Bytes(DibBits(color), s.xorSize);
    // The position covers everything written so far, including any directory or RIFF chunks, so
    // total must be the size of the whole file.
    ReportProgress(progress, static_cast<int>(w.Pos() * 100 / total));
    if (mask)
        w.Bytes(DibBits(mask), s.andSize);
    else
        w.Zeros(s.andSize);
}

bool Writable(const std::uint8_t* color, const std::uint8_t* mask) {
    if (!color) return false;
    const BitmapInfoHeader h = DibHeader(color);
    if (h.biBitCount != 1 && h.biBitCount != 4 && h.biBitCount != 8 && h.biBitCount != 24)
        return false;
    // PutImage copies andSize bytes from the mask, a size computed from the colour block, so the
    // dimensions have to match.
    if (mask && (DibWidth(mask) != h.biWidth || DibHeight(mask) != DibHeight(color) ||
                 DibBitCount(mask) != 1))
        return false;
    return true;
}

}  // namespace

bool EncodeIconFile(const std::uint8_t* color, const std::uint8_t* mask, bool isIcon,
                    std::uint32_t hotSpot, std::vector<std::uint8_t>& out, ProgressSink* progress) {
    if (!Writable(color, mask)) return false;
    const IconSizes s = SizesOf(color);
    const std::size_t total = 22 + std::size_t{s.Image()};
    bytes::ByteWriter w;
    w.Reserve(total);
    PutIconDirectory(w, color, isIcon, hotSpot, s);
    ReportProgress(progress, static_cast<int>(22 * 100 / total));
    PutImage(w, color, mask, s, progress, total);
    ReportProgress(progress, 100);
    // out is replaced only at the end; refused input leaves it unchanged.
    out = std::move(w.Buffer());
    return true;
}

bool EncodeAnimatedCursorFile(const std::uint8_t* color, const std::uint8_t* mask,
                              std::uint32_t hotSpot, std::vector<std::uint8_t>& out,
                              ProgressSink* progress) {
    if (!Writable(color, mask)) return false;
    const IconSizes s = SizesOf(color);
    // The size of the embedded cursor file. It is even, because rows are padded to 4 bytes, so the
    // icon chunk needs no RIFF padding byte.
    const std::uint32_t n = 22 + s.Image();
    // 76 is 12 for the RIFF header, 44 for the anih chunk, 12 for the LIST header and 8 for the
    // icon chunk header.
    const std::size_t total = 76 + std::size_t{n};
    const BitmapInfoHeader h = DibHeader(color);
    bytes::ByteWriter w;
    w.Reserve(total);
    w.Text("RIFF");
    // RIFF lengths leave out the chunk's own 8-byte header: 76 + n - 8.
    w.U32LE(68 + n);
    w.Text("ACON");
    w.Text("anih");
    w.U32LE(36);
    // Structure size, frames, steps, width, height, depth, planes, rate and flags. The rate of 12
    // sixtieths shows the frame for a fifth of a second, and flag 1 says that frames are stored as
    // icon or cursor data.
    const std::uint32_t header[9] = {36,
                                     1,
                                     1,
                                     static_cast<std::uint32_t>(h.biWidth),
                                     static_cast<std::uint32_t>(DibHeight(color)),
                                     h.biBitCount,
                                     1,
                                     12,
                                     1};
    for (std::uint32_t v : header) w.U32LE(v);
    ReportProgress(progress, static_cast<int>(56 * 100 / total));
    w.Text("LIST");
    // Covers the 4 bytes of the list type, the 8-byte icon chunk header and n.
    w.U32LE(n + 12);
    w.Text("fram");
    w.Text("icon");
    w.U32LE(n);
    PutIconDirectory(w, color, false, hotSpot, s);
    ReportProgress(progress, static_cast<int>(98 * 100 / total));
    PutImage(w, color, mask, s, progress, total);
    ReportProgress(progress, 100);
    out = std::move(w.Buffer());
    return true;
}

}  // namespace mirabel

namespace mirabel {

namespace {

// Merges the whole canvas on white. A merge that reports success but yields no colour block counts
// as a failure too.
bool MergeForIcon(const CPicture& picture, MergedRgb24& merged, Failure* failure) {
    if (picture.MergeToRgb24(picture.canvasWidth, picture.canvasHeight, 0xFFFFFF, 0, merged) &&
        merged.color)
        return true;
    return Fail(failure, "the picture cannot be merged into one image");
}

}  // namespace

bool WriteIconFile(const CPicture& picture, const std::string& path, bool isIcon,
                   std::uint32_t hotSpot, ProgressSink* progress, Failure* failure) {
    MergedRgb24 merged;
    if (!MergeForIcon(picture, merged, failure)) return false;
    std::vector<std::uint8_t> bytes;
    // An encoding failure returns before the path is touched.
    if (!EncodeIconFile(merged.color.get(), merged.mask.get(), isIcon, hotSpot, bytes, progress))
        return Fail(failure, "the merged image cannot be stored as an icon");
    return WriteFileReplacing(path, bytes, failure);
}

bool WriteAnimatedCursorFile(const CPicture& picture, const std::string& path,
                             std::uint32_t hotSpot, ProgressSink* progress, Failure* failure) {
    MergedRgb24 merged;
    if (!MergeForIcon(picture, merged, failure)) return false;
    std::vector<std::uint8_t> bytes;
    if (!EncodeAnimatedCursorFile(merged.color.get(), merged.mask.get(), hotSpot, bytes, progress))
        return Fail(failure, "the merged image cannot be stored as a cursor");
    return WriteFileReplacing(path, bytes, failure);
}

}  // namespace mirabel

/*
 * Turns icon and cursor data into picture objects. The directory is walked entry by entry, and
 * ReadIconImage sends each image either to the PNG decoder or through the bitmap path, which
 * checks the header, works out the layout, copies the colour rows and applies the AND mask. One
 * IconReadContext serves a whole file, so its images draw on the same pixel budget. A single bad
 * image fails the whole read, and the outer functions then reset the picture. Previews read only
 * the first image, without mask or conversion.
 */
#include "formats/icon_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/dib_convert.h"
#include "platform/io/file_io.h"

namespace mirabel {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool ValidDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

void AppendObject(CPicture& picture, DibPtr dib) {
    // The size is read before the block is moved away; afterwards dib is empty.
    const std::int32_t w = DibWidth(dib.get()), h = DibHeight(dib.get());
    RefPtr<CImageObject> object = MakeImageObject(std::move(dib));
    picture.objects.AddTail(object.get());
    picture.canvasWidth = std::max(picture.canvasWidth, w);
    picture.canvasHeight = std::max(picture.canvasHeight, h);
}

// Tells whether a 32-bit block really uses its alpha bytes. If they are all 0, transparency has to
// come from the AND mask, since taking them literally would make the whole image invisible.
bool AnyAlpha(const std::uint8_t* dib32) {
    const ConstDib32View v = ConstView32(dib32);
    const std::size_t n = static_cast<std::size_t>(v.width) * v.height;
    for (std::size_t i = 0; i < n; ++i)
        if (AlphaOf(v.bits[i]) != 0) return true;
    return false;
}

bool ReadPngImage(CPicture& picture, bytes::ByteReader& file, std::size_t length, bool convert,
                  IconReadContext& context, Failure* failure) {
    if (!context.png) return Fail(failure, "PNG data and no PNG decoder");
    // The directory may claim more bytes than the data holds, so the length is clipped to what
    // remains.
    const std::size_t n = std::min(length, file.Remaining());
    DibPtr dib = context.png(file.Here(), n);
    if (!dib) return Fail(failure, "PNG data unreadable");
    const BitmapInfoHeader h = DibHeader(dib.get());
    if (!context.budget.Take(h.biWidth, DibHeight(dib.get())))
        return Fail(failure, context.budget.Problem(h.biWidth, DibHeight(dib.get())));
    // Leaves the reader behind the PNG data, where the next image is read if its entry has no
    // usable offset.
    file.Skip(n);
    // PNG data has no AND mask, so the conversion gets none.
    if (convert && h.biBitCount != 32) {
        dib = ConvertToRgba32(dib.get(), nullptr);
        if (!dib) return Fail(failure, "not enough memory to convert the image");
    }
    AppendObject(picture, std::move(dib));
    return true;
}

// Where an image's parts lie, from its bitmap header.
struct IconLayout {
    BitmapInfoHeader h;
    std::int32_t width = 0, height = 0;  // height: the XOR rows, half the header's
    // Colour table entries, 0 above 8 bits.
    std::uint32_t entries = 0;
    bool keepMasks = false;  // 16-bit bit fields keep their masks (offset 40 in every header)
    // dataOffset runs from the start of the header to the colour table. The sizes are in bytes and
    // 64 bits wide, so that row size times height does not overflow.
    std::uint64_t dataOffset = 0, xorSize = 0, andSize = 0;
};

// The header decides where the table and the rows are, so it is checked first.
bool CheckIconHeader(const BitmapInfoHeader& h, IconLayout& l, Failure* failure) {
    // The sizes of BITMAPINFOHEADER and its V4 and V5 extensions.
    if (h.biSize != 40 && h.biSize != 108 && h.biSize != 124)
        return Fail(failure, "header size " + std::to_string(h.biSize));
    if (!ValidDepth(h.biBitCount)) return Fail(failure, "depth " + std::to_string(h.biBitCount));
    const bool bitFields = h.biCompression == kBiBitFields;
    if (h.biCompression != kBiRgb && !(bitFields && (h.biBitCount == 16 || h.biBitCount == 32)))
        return Fail(failure, "compression " + std::to_string(h.biCompression));
    // Keeps the table at 256 entries or fewer, which bounds the sizes computed below. Deeper
    // images are given no table, so their count is not checked.
    if (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount))
        return Fail(failure, std::to_string(h.biClrUsed) + " colours for " +
                                 std::to_string(h.biBitCount) + " bits");
    l.h = h;
    l.width = h.biWidth;
    // An icon's header counts the XOR and AND rows together: 64 means an image 32 rows high.
    l.height = h.biHeight / 2;
    if (const std::string problem = bytes::SizeProblem(l.width, l.height); !problem.empty())
        return Fail(failure, problem);
    l.entries = h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
    l.keepMasks = bitFields && h.biBitCount == 16;
    // A 40-byte header is followed by three 4-byte masks, so the data starts at 52. The longer
    // headers hold the masks inside, and their data starts at biSize.
    l.dataOffset = h.biSize + (bitFields && h.biSize == 40 ? 12 : 0);
    l.xorSize = static_cast<std::uint64_t>(DibStride(l.width, h.biBitCount)) *
                static_cast<std::uint64_t>(l.height);
    l.andSize =
        static_cast<std::uint64_t>(DibStride(l.width, 1)) * static_cast<std::uint64_t>(l.height);
    return true;
}

// The colour part as a block of its own: a 40-byte header (with the masks kept), the table and
// the XOR rows copied from src.
DibPtr CopyColorBlock(const IconLayout& l, const std::uint8_t* src) {
    // The caller must have checked that src holds the header, table and XOR rows in full; nothing
    // is checked here.
    const std::size_t blockHeader = 40 + (l.keepMasks ? 12 : 0);
    const std::size_t blockSize = blockHeader + 4 * std::size_t{l.entries} + l.xorSize;
    DibPtr block(static_cast<std::uint8_t*>(std::calloc(1, blockSize)));
    if (!block) return nullptr;
    BitmapInfoHeader bh = l.h;
    // The fields beyond the first 40 bytes are not copied, so the size has to say 40 whatever the
    // source header was.
    bh.biSize = 40;
    bh.biHeight = l.height;
    bh.biPlanes = 1;
    bh.biSizeImage = 0;
    bh.biCompression = l.keepMasks ? kBiBitFields : kBiRgb;
    std::memcpy(block.get(), &bh, sizeof bh);
    if (l.keepMasks) std::memcpy(block.get() + 40, src + 40, 12);
    // The table and the XOR rows are adjacent in both places, so one copy moves them.
    std::memcpy(block.get() + blockHeader, src + l.dataOffset,
                4 * std::size_t{l.entries} + static_cast<std::size_t>(l.xorSize));
    return block;
}

}  // namespace

bool ReadIconImage(CPicture& picture, bytes::ByteReader& file, std::size_t length, bool readMask,
                   bool convert, IconReadContext& context, Failure* failure) {
    // This test comes first because PNG data has no bitmap header to read.
    if (file.Remaining() >= 8 && std::memcmp(file.Here(), kPngSignature, 8) == 0)
        return ReadPngImage(picture, file, length, convert, context, failure);

    // The layout offsets count from the header's first byte, and reading the header moves the
    // reader on.
    const std::size_t start = file.Pos();
    BitmapInfoHeader h;
    if (!file.Bytes(&h, sizeof h)) return Fail(failure, "header cut short");
    IconLayout l;
    if (!CheckIconHeader(h, l, failure)) return false;
    // The AND rows count only when they will be read, so a preview accepts data that ends after
    // the XOR rows. A 32x32 image at 8 bits needs 40 + 1024 + 1024 + 128 = 2216 bytes with them.
    const std::uint64_t need =
        l.dataOffset + 4ull * l.entries + l.xorSize + (readMask ? l.andSize : 0);
    if (need > file.Size() - start)  // nothing is allocated for missing data
        return Fail(failure, "pixel data past the end of the file");
    if (!context.budget.Take(l.width, l.height))
        return Fail(failure, context.budget.Problem(l.width, l.height));

    DibPtr block = CopyColorBlock(l, file.Data() + start);
    if (!block) return Fail(failure, "not enough memory for the image");
    // CopyColorBlock read from memory without moving the reader, so it is placed here at the start
    // of the AND rows.
    file.Seek(start + static_cast<std::size_t>(l.dataOffset + 4ull * l.entries + l.xorSize));

    DibPtr mask;
    if (readMask) {
        mask = CreateDib(l.width, l.height, 1, 0);
        if (!mask) return Fail(failure, "not enough memory for the mask");
        std::uint8_t* ct = DibColorTable(mask.get());
        ct[4] = ct[5] = ct[6] = 255;
        // The rows fit as they are, because file and mask use the same 1-bit stride. Their
        // presence was established by the check on need.
        file.Bytes(DibBits(mask.get()), static_cast<std::size_t>(l.andSize));
    }

    DibPtr result;
    if (!convert) {
        result = std::move(block);
    } else if (h.biBitCount == 32 && AnyAlpha(block.get())) {
        // A real alpha channel: soft edges would turn into hard dark fringes with the AND mask.
        result = std::move(block);
    } else {
        // Without readMask the mask pointer is null here.
        result = ConvertToRgba32(block.get(), mask.get());
        if (!result) return Fail(failure, "not enough memory to convert the image");
    }
    AppendObject(picture, std::move(result));
    return true;
}

namespace {

bool ReadIconBytes(CPicture& picture, const std::uint8_t* data, std::size_t size,
                   ProgressSink* progress, PngBlockDecoder png, bool previewOnly,
                   Failure* failure) {
    bytes::ByteReader r(data, size);
    std::uint16_t reserved, type, count;
    if (!r.U16LE(reserved) || !r.U16LE(type) || !r.U16LE(count))
        return Fail(failure, "ICO: header cut short");
    // Type 1 is an icon, type 2 a cursor; both share this layout.
    if (type != 1 && type != 2) return Fail(failure, "ICO: type " + std::to_string(type));
    if (count == 0) return Fail(failure, "ICO: image count 0");
    const std::size_t dirStart = r.Pos();
    // At most 6 + 16 * 65535 bytes, so this does not overflow.
    const std::size_t dirEnd = dirStart + 16u * count;
    if (!r.Seek(dirEnd))
        return Fail(failure, "ICO: directory of " + std::to_string(count) +
                                 " images past the end of the file");
    IconReadContext context;
    context.png = png;
    const int images = previewOnly ? 1 : count;
    for (int k = 0; k < images; ++k) {
        // Images are read where the directory puts them; an entry pointing outside the data
        // after the directory falls back to reading on from where the previous image ended.
        bytes::ByteReader entry(data + dirStart + 16u * k, 16);
        // Skips width, height, colour count, reserved byte and two 16-bit fields. Size and depth
        // are taken from the image's own header instead.
        entry.Skip(8);
        const std::uint32_t bytes = entry.U32LE();
        const std::uint32_t offset = entry.U32LE();
        // With two images the directory ends at 38, so an offset of 22 is ignored. For the first
        // image the fallback position is the end of the directory, where the Seek above left the
        // reader.
        if (offset >= dirEnd && offset < size) r.Seek(offset);
        // A length of 0 stands for the rest of the data. Only PNG images use it; bitmaps derive
        // their size from the header.
        const std::size_t length = bytes ? bytes : r.Remaining();
        Failure why;
        if (!ReadIconImage(picture, r, length, !previewOnly, !previewOnly, context, &why))
            return Fail(failure, "ICO: image " + std::to_string(k + 1) + ": " + why.Reason());
        // Three images report 0, 33 and 66 before the final 100.
        if (!previewOnly) ReportProgress(progress, 100 * k / count);
    }
    ReportProgress(progress, 100);
    return true;
}

}  // namespace

bool ReadIconMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                    ProgressSink* progress, PngBlockDecoder png, Failure* failure) {
    if (ReadIconBytes(picture, data, size, progress, png, false, failure)) return true;
    // Images read before the failing one have already been appended, so the picture is reset
    // rather than left half filled.
    picture.Reset();
    return false;
}

bool ReadIconFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                  PngBlockDecoder png, Failure* failure) {
    return ReadFileWith(
        path,
        [&](const std::uint8_t* d, std::size_t n) {
            return ReadIconMemory(picture, d, n, progress, png, failure);
        },
        failure);
}

// No failure reason is passed on; the caller learns only whether the preview worked.
bool ReadIconPreview(CPicture& picture, const std::string& path, PngBlockDecoder png) {
    return ReadFileWith(path, [&](const std::uint8_t* d, std::size_t n) {
        if (ReadIconBytes(picture, d, n, nullptr, png, true, nullptr)) return true;
        picture.Reset();
        return false;
    });
}

}  // namespace mirabel

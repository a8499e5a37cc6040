#include "formats/icon_reader.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "model/dib_convert.h"

namespace mirabel {

namespace {

constexpr std::uint8_t kPngSignature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};

bool ValidDepth(int bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
}

void AppendObject(CPicture& picture, DibPtr dib) {
    const std::int32_t w = DibWidth(dib.get()), h = DibHeight(dib.get());
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(std::move(dib));
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetPosition(0, 0);
    picture.objects.AddTail(object.get());
    picture.canvasWidth = std::max(picture.canvasWidth, w);
    picture.canvasHeight = std::max(picture.canvasHeight, h);
}

bool AnyAlpha(const std::uint8_t* dib32) {
    const ConstDib32View v = ConstView32(dib32);
    const std::size_t n = static_cast<std::size_t>(v.width) * v.height;
    for (std::size_t i = 0; i < n; ++i)
        if (AlphaOf(v.bits[i]) != 0) return true;
    return false;
}

bool ReadPngImage(CPicture& picture, formats::ByteReader& file, std::size_t length, bool convert,
                  IconReadContext& context) {
    if (!context.png) return false;
    const std::size_t n = std::min(length, file.Remaining());
    DibPtr dib = context.png(file.Current(), n);
    if (!dib) return false;
    const BitmapInfoHeader h = DibHeader(dib.get());
    if (!context.budget.Take(h.biWidth, DibHeight(dib.get()))) return false;
    file.Skip(n);
    if (convert && h.biBitCount != 32) {
        dib = ConvertToRgba32(dib.get(), nullptr);
        if (!dib) return false;
    }
    AppendObject(picture, std::move(dib));
    return true;
}

}  // namespace

bool ReadIconImage(CPicture& picture, formats::ByteReader& file, std::size_t length, bool readMask,
                   bool convert, IconReadContext& context) {
    if (file.Remaining() >= 8 && std::memcmp(file.Current(), kPngSignature, 8) == 0)
        return ReadPngImage(picture, file, length, convert, context);

    const std::size_t start = file.Position();
    BitmapInfoHeader h;
    if (!file.Read(&h, sizeof h)) return false;
    // The header decides where the table and the rows are, so it is checked first.
    if (h.biSize != 40 && h.biSize != 108 && h.biSize != 124) return false;
    if (!ValidDepth(h.biBitCount)) return false;
    const bool bitFields = h.biCompression == kBiBitFields;
    if (h.biCompression != kBiRgb && !(bitFields && (h.biBitCount == 16 || h.biBitCount == 32)))
        return false;
    if (h.biBitCount <= 8 && h.biClrUsed > (1u << h.biBitCount)) return false;
    const std::int32_t width = h.biWidth;
    const std::int32_t height = h.biHeight / 2;
    if (!formats::ImageSizeAllowed(width, height)) return false;

    const std::uint32_t entries =
        h.biBitCount <= 8 ? (h.biClrUsed ? h.biClrUsed : 1u << h.biBitCount) : 0;
    const auto stride = static_cast<std::uint64_t>(DibStride(width, h.biBitCount));
    const auto maskStride = static_cast<std::uint64_t>(DibStride(width, 1));
    // 16-bit bit fields keep their masks; they sit at offset 40 in every header size.
    const bool keepMasks = bitFields && h.biBitCount == 16;
    const std::uint64_t dataOffset = h.biSize + (bitFields && h.biSize == 40 ? 12 : 0);
    const std::uint64_t xorSize = stride * static_cast<std::uint64_t>(height);
    const std::uint64_t andSize = maskStride * static_cast<std::uint64_t>(height);
    const std::uint64_t need = dataOffset + 4ull * entries + xorSize + (readMask ? andSize : 0);
    if (need > file.Size() - start) return false;  // nothing is allocated for missing data
    if (!context.budget.Take(width, height)) return false;

    const std::uint8_t* src = file.Data() + start;
    const std::size_t blockHeader = 40 + (keepMasks ? 12 : 0);
    const std::size_t blockSize = blockHeader + 4 * std::size_t{entries} + xorSize;
    DibPtr block(static_cast<std::uint8_t*>(std::calloc(1, blockSize)));
    if (!block) return false;
    BitmapInfoHeader bh = h;
    bh.biSize = 40;
    bh.biHeight = height;
    bh.biPlanes = 1;
    bh.biSizeImage = 0;
    bh.biCompression = keepMasks ? kBiBitFields : kBiRgb;
    std::memcpy(block.get(), &bh, sizeof bh);
    if (keepMasks) std::memcpy(block.get() + 40, src + 40, 12);
    std::memcpy(block.get() + blockHeader, src + dataOffset,
                4 * std::size_t{entries} + static_cast<std::size_t>(xorSize));
    file.Seek(start + static_cast<std::size_t>(dataOffset + 4ull * entries + xorSize));

    DibPtr mask;
    if (readMask) {
        mask = CreateDib(width, height, 1, 0);
        if (!mask) return false;
        std::uint8_t* ct = DibColorTable(mask.get());
        ct[4] = ct[5] = ct[6] = 255;
        file.Read(DibBits(mask.get()), static_cast<std::size_t>(andSize));
    }

    DibPtr result;
    if (!convert) {
        result = std::move(block);
    } else if (h.biBitCount == 32 && AnyAlpha(block.get())) {
        // A real alpha channel: soft edges would turn into hard dark fringes with the AND mask.
        result = std::move(block);
    } else {
        result = ConvertToRgba32(block.get(), mask.get());
        if (!result) return false;
    }
    AppendObject(picture, std::move(result));
    return true;
}

namespace {

bool ReadIconBytes(CPicture& picture, const std::uint8_t* data, std::size_t size,
                   ProgressSink* progress, PngBlockDecoder png, bool previewOnly) {
    formats::ByteReader r(data, size);
    std::uint16_t reserved, type, count;
    if (!r.U16LE(reserved) || !r.U16LE(type) || !r.U16LE(count)) return false;
    if ((type != 1 && type != 2) || count == 0) return false;
    const std::size_t dirStart = r.Position();
    const std::size_t dirEnd = dirStart + 16u * count;
    if (!r.Seek(dirEnd)) return false;
    IconReadContext context;
    context.png = png;
    const int images = previewOnly ? 1 : count;
    for (int k = 0; k < images; ++k) {
        // Images are read where the directory puts them; an entry pointing outside the data
        // after the directory falls back to reading on from where the previous image ended.
        formats::ByteReader entry(data + dirStart + 16u * k, 16);
        std::uint32_t bytes = 0, offset = 0;
        entry.Skip(8);
        entry.U32LE(bytes);
        entry.U32LE(offset);
        if (offset >= dirEnd && offset < size) r.Seek(offset);
        const std::size_t length = bytes ? bytes : r.Remaining();
        if (!ReadIconImage(picture, r, length, !previewOnly, !previewOnly, context)) return false;
        if (!previewOnly) ReportProgress(progress, 100 * k / count);
    }
    ReportProgress(progress, 100);
    return true;
}

}  // namespace

bool ReadIconMemory(CPicture& picture, const std::uint8_t* data, std::size_t size,
                    ProgressSink* progress, PngBlockDecoder png) {
    if (ReadIconBytes(picture, data, size, progress, png, false)) return true;
    picture.Reset();
    return false;
}

bool ReadIconFile(CPicture& picture, const std::string& path, ProgressSink* progress,
                  PngBlockDecoder png) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    return ReadIconMemory(picture, bytes.data(), bytes.size(), progress, png);
}

bool ReadIconPreview(CPicture& picture, const std::string& path, PngBlockDecoder png) {
    std::vector<std::uint8_t> bytes;
    if (!ReadWholeFile(path, bytes)) return false;
    if (ReadIconBytes(picture, bytes.data(), bytes.size(), nullptr, png, true)) return true;
    picture.Reset();
    return false;
}

}  // namespace mirabel

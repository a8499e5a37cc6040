/*
 * Builds a single-image GIF89a in a memory buffer and hands it over as bytes or writes it to a
 * path. The calls depend on their order: SetImage, Prepare, Create or CreateInMemory, WriteScreen,
 * WriteImageHeader, WriteImageData, terminator, trailer. Prepare settles the image, table size and
 * transparent index that later calls use, and WriteImageHeader stores the interlace flag and code
 * size that WriteImageData passes to the encoder. EncodeGifImage runs the whole sequence in
 * memory, and the file functions wrap it.
 */
#include "formats/gif_writer.h"

#include <algorithm>
#include <cstring>
#include <memory>

#include "formats/gif_encoder.h"
#include "formats/indexed_rows.h"
#include "platform/io/file_io.h"

namespace mirabel {

namespace {

// A biClrUsed of 0 means a full table, so a 4-bit block without a count has 16 colours. Above 8
// bits the result is 0.
int ImageColors(const std::uint8_t* dib) {
    const BitmapInfoHeader h = DibHeader(dib);
    if (h.biBitCount > 8) return 0;
    return h.biClrUsed != 0 ? static_cast<int>(h.biClrUsed) : 1 << h.biBitCount;
}

}  // namespace

int GifTableSize(int n) {
    // Doubling from 2 turns 1 into 2 and 5 into 8. The loop stops at 256, the largest table the
    // format allows.
    int size = 2;
    while (size < n && size < 256) size *= 2;
    return size;
}

// Marks the index of each unmasked pixel, then looks for an unmarked one. The mask is walked with
// the image's width and height, so it must be at least as large. Indices that occur only under set
// mask bits count as free.
int FindFreeIndex(const std::uint8_t* image, const std::uint8_t* mask, int preferred,
                  int tableSize) {
    const BitmapInfoHeader h = DibHeader(image);
    const int bits = h.biBitCount;
    if (bits > 8) return -1;
    const int w = h.biWidth, height = DibHeight(image);
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    const auto maskStride = static_cast<std::size_t>(DibStride(w, 1));
    const std::uint8_t* pix = DibBits(image);
    const std::uint8_t* mbits = DibBits(mask);
    bool used[256] = {};
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = pix + static_cast<std::size_t>(y) * stride;
        const std::uint8_t* mrow = mbits + static_cast<std::size_t>(y) * maskStride;
        for (int x = 0; x < w; ++x)
            if (!MaskBit(mrow, x)) used[IndexAt(row, x, bits)] = true;
    }
    // The range test comes first because preferred may be negative or beyond the table, and it
    // indexes used[].
    if (preferred >= 0 && preferred < tableSize && !used[preferred]) return preferred;
    for (int i = 0; i < tableSize && i < 256; ++i)
        if (!used[i]) return i;
    return -1;
}

void CGifWriter::SetImage(const std::uint8_t* image, const std::uint8_t* mask, int preferredIndex) {
    source_ = image;
    mask_ = mask;
    transparentIndex_ = preferredIndex;
    reduced_.reset();
    // Until Prepare sets this again, ColorCount returns 0.
    image8_ = nullptr;
}

int CGifWriter::ColorCount() const { return image8_ ? ImageColors(image8_) : 0; }

bool CGifWriter::Prepare() {
    if (!source_) return false;
    if (DibBitCount(source_) > 8) {
        if (!reducer_) return false;
        reduced_ = reducer_(source_, 8, 256);
        if (!reduced_ || DibBitCount(reduced_.get()) > 8) return false;
        // reduced_ owns this block and image8_ only points to it, so the two must change together.
        image8_ = reduced_.get();
    } else {
        image8_ = source_;
    }
    const int colors = ImageColors(image8_);
    // Rounding up can leave padding entries: 5 colours give a table of 8, so FindFreeIndex may
    // pick 5, 6 or 7 without costing a colour.
    tableSize_ = GifTableSize(colors);
    if (!mask_) return true;
    const int free = FindFreeIndex(image8_, mask_, transparentIndex_, tableSize_);
    if (free >= 0) {
        transparentIndex_ = free;
    } else if (colors >= 256) {
        // Every index is taken by an opaque pixel: make room for the transparent one.
        if (!reducer_) return false;
        // Reduces from source_ again, this time to 255 colours, which leaves index 255 for
        // transparency. An 8-bit result with biClrUsed 0 counts as 256 colours and is refused.
        DibPtr again = reducer_(source_, 8, 255);
        if (!again || DibBitCount(again.get()) > 8 || ImageColors(again.get()) > 255) return false;
        reduced_ = std::move(again);
        image8_ = reduced_.get();
        transparentIndex_ = 255;
        tableSize_ = 256;
    } else {
        // The table is full but can still grow: with 16 colours all in use, index 16 becomes
        // transparent and the table gets 32 entries.
        transparentIndex_ = colors;
        tableSize_ = GifTableSize(colors + 1);
    }
    return true;
}

bool CGifWriter::Create(const std::string& path) {
    if (path.empty()) return false;
    // Only the path is remembered here; the disk is not touched until Close.
    path_ = path;
    toFile_ = true;
    out_.Buffer().clear();
    return true;
}

void CGifWriter::CreateInMemory() {
    toFile_ = false;
    out_.Buffer().clear();
}

bool CGifWriter::Close() {
    if (!toFile_) return true;
    return WriteFileReplacing(path_, out_.Buffer());
}

void CGifWriter::WriteScreen(int width, int height, const std::uint8_t* colorTable, int colorCount,
                             int tableSize, int bitsPerPixel, int backgroundIndex) {
    // k is the number of index bits: a table of 32 gives 5.
    int k = 1;
    while ((1 << k) < tableSize && k < 8) ++k;
    out_.Text("GIF89a");
    out_.U16LE(static_cast<std::uint16_t>(width));
    out_.U16LE(static_cast<std::uint16_t>(height));
    // Global table flag, source depth minus 1 in bits 4 to 6, and k - 1 in the low bits. An 8-bit
    // image with 256 entries gives 0xF7.
    out_.U8(static_cast<std::uint8_t>(0x80 | (((bitsPerPixel - 1) & 7) << 4) | (k - 1)));
    out_.U8(static_cast<std::uint8_t>(backgroundIndex));
    out_.U8(0);
    const int n = std::min(colorCount, 1 << k);
    for (int i = 0; i < n; ++i) {
        // DIB table entries are 4 bytes in blue, green, red order; GIF stores 3 bytes as red,
        // green, blue.
        const std::uint8_t* e = colorTable + 4 * i;
        out_.U8(e[2]);
        out_.U8(e[1]);
        out_.U8(e[0]);
    }
    // A reader expects exactly 2^k entries and looks for the next block right after them. 5
    // colours in a table of 8 need 9 zero bytes.
    out_.Zeros(static_cast<std::size_t>((1 << k) - n) * 3);
}

void CGifWriter::WriteImageHeader(int left, int top, bool interlaced, bool localTable, int disposal,
                                  std::uint16_t delay) {
    interlaced_ = interlaced;
    out_.U8(0x21);
    out_.U8(0xF9);
    out_.U8(4);
    // The transparency flag follows the mask, so without a mask the index written below has no
    // effect.
    out_.U8(static_cast<std::uint8_t>(((disposal & 7) << 2) | (mask_ ? 1 : 0)));
    out_.U16LE(delay);
    out_.U8(static_cast<std::uint8_t>(transparentIndex_ < 0 ? 0 : transparentIndex_));
    out_.U8(0);
    const BitmapInfoHeader h = DibHeader(image8_);
    int k = 1;
    while ((1 << k) < tableSize_ && k < 8) ++k;
    out_.U8(0x2C);
    out_.U16LE(static_cast<std::uint16_t>(left));
    out_.U16LE(static_cast<std::uint16_t>(top));
    out_.U16LE(static_cast<std::uint16_t>(h.biWidth));
    out_.U16LE(static_cast<std::uint16_t>(DibHeight(image8_)));
    std::uint8_t packed = interlaced ? 0x40 : 0;
    if (localTable) packed |= static_cast<std::uint8_t>(0x80 | (k - 1));
    out_.U8(packed);
    // GIF requires a minimum code size of at least 2, even for a two-colour table. The first codes
    // are one bit wider to fit the clear and end codes: 2 entries give 2 and 3, 256 entries give 8
    // and 9.
    const int m = std::max(2, k);
    out_.U8(static_cast<std::uint8_t>(m));
    initCodeSize_ = m + 1;
}

void CGifWriter::WriteImageData(ProgressSink* progress) {
    GifEncoder(image8_, mask_, transparentIndex_, initCodeSize_, interlaced_)
        .Encode(out_.Buffer(), progress);
}

bool EncodeGifImage(const std::uint8_t* image, const std::uint8_t* mask,
                    const GifWriteOptions& options, std::vector<std::uint8_t>& out,
                    ProgressSink* progress, Failure* failure) {
    // Sizes are 16-bit fields in the file.
    if (!image) return Fail(failure, "GIF: no image");
    if (DibWidth(image) > 65535 || DibHeight(image) > 65535)
        return Fail(failure, "GIF: image larger than 65535 pixels a side");
    CGifWriter writer(options.reducer);
    writer.SetImage(image, mask, options.preferredTransparentIndex);
    if (!writer.Prepare()) return Fail(failure, "GIF: the colours cannot be reduced to a table");
    writer.CreateInMemory();
    // Size, depth and table must come from the prepared image, which may be a reduced copy of the
    // caller's.
    const std::uint8_t* img = writer.Image();
    const int colors = writer.ColorCount();
    const int background =
        options.backgroundIndex >= 0 && options.backgroundIndex < writer.TableSize()
            ? options.backgroundIndex
            : 0;
    writer.WriteScreen(DibWidth(img), DibHeight(img), DibColorTable(img), colors,
                       writer.TableSize(), DibBitCount(img), background);
    writer.WriteImageHeader(0, 0, options.interlaced, false, 0, options.delay);
    writer.WriteImageData(progress);
    writer.WriteBlockTerminator();
    writer.WriteTrailer();
    // out is assigned only here, so a failed call leaves it as it was.
    out = writer.Bytes();
    return true;
}

bool WriteGifImageFile(const std::string& path, const std::uint8_t* image, const std::uint8_t* mask,
                       const GifWriteOptions& options, ProgressSink* progress, Failure* failure) {
    std::vector<std::uint8_t> bytes;
    // Encoding finishes in memory first, so an encoding failure leaves an existing file at path
    // untouched.
    if (!EncodeGifImage(image, mask, options, bytes, progress, failure)) return false;
    return WriteFileReplacing(path, bytes, failure);
}

}  // namespace mirabel

namespace mirabel {

bool WriteGifFile(const CPicture& picture, const std::string& path, bool interlaced,
                  ColorReducer reducer, ProgressSink* progress, Failure* failure) {
    MergedRgb24 merged;
    if (!picture.MergeToRgb24(picture.canvasWidth, picture.canvasHeight, 0xFFFFFF,
                              picture.transparentColor, merged) ||
        !merged.color)
        return Fail(failure, "the picture cannot be merged into one image");
    GifWriteOptions options;
    options.preferredTransparentIndex = picture.gifTransparentIndex;
    options.backgroundIndex = picture.gifBackgroundIndex;
    options.interlaced = interlaced;
    // Only the low 16 bits fit the field: 65537 becomes 1.
    options.delay = static_cast<std::uint16_t>(picture.frameDelay & 0xFFFF);
    options.reducer = reducer;
    return WriteGifImageFile(path, merged.color.get(), merged.mask.get(), options, progress,
                             failure);
}

}  // namespace mirabel

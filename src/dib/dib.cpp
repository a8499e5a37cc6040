/*
 * Creates, measures, checks and copies bitmaps held in one memory block: header, optional colour
 * masks, colour table, then rows padded to four bytes. Offsets and sizes are derived from the
 * header by a few shared functions, so creating, copying and viewing agree on the layout. Those
 * functions take the header at its word, so a block of unknown origin has to pass ValidateDib
 * first. The second half works on 32-bit pixels through row views: it tests alpha, finds
 * transparent margins, crops and draws checkerboards.
 */
#include "dib/dib.h"

#include <sys/mman.h>

#include <algorithm>
#include <limits>

namespace mirabel {

namespace {

bool ValidBitCount(int bitCount) {
    return bitCount == 1 || bitCount == 4 || bitCount == 8 || bitCount == 16 || bitCount == 24 ||
           bitCount == 32;
}

// Gives 2, 16 or 256 for 1, 4 or 8 bits; deeper formats have no full table, hence 0.
std::uint32_t ColorsForDepth(int bitCount) {
    return bitCount <= 8 ? (std::uint32_t{1} << bitCount) : 0;
}

}  // namespace

std::int32_t DibHeight(const std::uint8_t* dib) {
    const std::int32_t h = DibHeader(dib).biHeight;
    // The smallest 32-bit value has no positive counterpart, so negating it would overflow; it
    // counts as height 0. Other negative heights, which mark rows stored top-down, lose their
    // sign.
    if (h == std::numeric_limits<std::int32_t>::min()) return 0;
    return h < 0 ? -h : h;
}

std::int64_t DibStride(std::int64_t width, int bitCount) {
    if (width < 0 || bitCount <= 0 || bitCount > 64) return -1;
    // Rounds the bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32
    // = 3 words after the 96th bit would be too few, so the division yields 4 words, 16 bytes. A
    // stride beyond the 32-bit signed range is reported as -1.
    const std::int64_t stride = (width * bitCount + 31) / 32 * 4;
    return stride > std::numeric_limits<std::int32_t>::max() ? -1 : stride;
}

// Behind a 40-byte header the three channel masks follow as separate 4-byte values; the larger
// headers contain them, so nothing is added.
std::size_t DibMasksAfterHeader(const BitmapInfoHeader& h) {
    return h.biCompression == kBiBitFields && h.biSize == 40 ? 12 : 0;
}

std::uint32_t DibTableEntries(const BitmapInfoHeader& h) {
    if (h.biBitCount > 8) return 0;
    // A zero biClrUsed means the full table for the depth.
    return h.biClrUsed != 0 ? h.biClrUsed : ColorsForDepth(h.biBitCount);
}

// An 8-bit image with a 40-byte header and biClrUsed 0 has its pixels at 40 + 4 * 256 = 1064.
std::size_t DibBitsOffset(const BitmapInfoHeader& h) {
    std::size_t off = h.biSize;
    off += DibMasksAfterHeader(h);
    off += std::size_t{4} * DibTableEntries(h);
    return off;
}

// Needs a header with a valid width and depth, because the -1 of DibStride is not tested here.
std::size_t DibSize(const std::uint8_t* dib) {
    const BitmapInfoHeader h = DibHeader(dib);
    const std::int64_t stride = DibStride(h.biWidth, h.biBitCount);
    return DibBitsOffset(h) + static_cast<std::size_t>(stride) * DibHeight(dib);
}

std::uint8_t* DibBits(std::uint8_t* dib) { return dib + DibBitsOffset(DibHeader(dib)); }
const std::uint8_t* DibBits(const std::uint8_t* dib) { return dib + DibBitsOffset(DibHeader(dib)); }

// Null above 8 bits, where the layout counts no table entries.
const std::uint8_t* DibColorTable(const std::uint8_t* dib) {
    const BitmapInfoHeader h = DibHeader(dib);
    if (h.biBitCount > 8) return nullptr;
    return dib + h.biSize + DibMasksAfterHeader(h);
}
std::uint8_t* DibColorTable(std::uint8_t* dib) {
    return const_cast<std::uint8_t*>(DibColorTable(static_cast<const std::uint8_t*>(dib)));
}

// Large blocks are first touched a page at a time by whoever fills them; asking for huge pages
// turns thousands of page faults per image into a few. Advice only: nothing changes if the
// kernel declines.
void AdviseHugePages(std::uint8_t* block, std::size_t size) {
    constexpr std::size_t kHuge = std::size_t{2} << 20;
    // From 4 MiB up, a block contains at least one whole aligned 2 MiB page wherever it starts.
    if (size < 2 * kHuge) return;
    // The start is rounded up and the end down, so the advice stays inside the block. A 5 MiB
    // block at 0x300000 is advised from 0x400000 to 0x800000.
    const auto start = (reinterpret_cast<std::uintptr_t>(block) + kHuge - 1) & ~(kHuge - 1);
    const auto end = (reinterpret_cast<std::uintptr_t>(block) + size) & ~(kHuge - 1);
    if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

DibPtr CreateDib(std::int32_t width, std::int32_t height, int bitCount, int colorsUsed) {
    DibPtr dib = CreateUnclearedDib(width, height, bitCount, colorsUsed);
    if (dib) {
        const std::size_t size = DibSize(dib.get());
        // Clears the colour table and the pixels but keeps the 40-byte header just written.
        std::memset(dib.get() + 40, 0, size - 40);
    }
    return dib;
}

// Writes only the header; the caller must fill the colour table and every pixel before reading
// them. Null means refused arguments or no memory.
DibPtr CreateUnclearedDib(std::int32_t width, std::int32_t height, int bitCount, int colorsUsed) {
    if (width <= 0 || height <= 0 || !ValidBitCount(bitCount)) return nullptr;
    // Multiplied in 64 bits: 65536 x 65536 would not fit in 32.
    if (std::int64_t{width} * height > kMaxImagePixels) return nullptr;
    if (bitCount <= 8 && colorsUsed > 256) return nullptr;
    const std::int64_t stride = DibStride(width, bitCount);
    if (stride < 0) return nullptr;
    std::uint32_t entries = 0;
    if (bitCount <= 8)
        entries =
            colorsUsed > 0 ? static_cast<std::uint32_t>(colorsUsed) : ColorsForDepth(bitCount);
    // For 300 x 200 at 24 bits the stride is 900 and the size 40 + 0 + 180000 = 180040.
    const std::size_t size =
        40 + std::size_t{4} * entries + static_cast<std::size_t>(stride) * height;
    // Advised before it is filled, so that the first touches fault in huge pages where they
    // reach pages the heap had handed back.
    auto* block = static_cast<std::uint8_t*>(std::malloc(size));
    if (!block) return nullptr;
    AdviseHugePages(block, size);
    WritePlainDibHeader(block, width, height, bitCount, colorsUsed);
    return DibPtr(block);
}

void WritePlainDibHeader(std::uint8_t* block, std::int32_t width, std::int32_t height, int bitCount,
                         int colorsUsed) {
    BitmapInfoHeader h{};
    h.biSize = 40;
    h.biWidth = width;
    h.biHeight = height;
    h.biPlanes = 1;
    h.biBitCount = static_cast<std::uint16_t>(bitCount);
    h.biCompression = kBiRgb;
    // Left at 0 for a full table, which DibTableEntries expands to the same count that
    // CreateUnclearedDib allocated.
    if (colorsUsed > 0 && bitCount <= 8) h.biClrUsed = static_cast<std::uint32_t>(colorsUsed);
    std::memcpy(block, &h, sizeof h);
}

DibPtr CopyDib(const std::uint8_t* dib) {
    if (!dib) return nullptr;
    const std::size_t size = DibSize(dib);
    auto* block = static_cast<std::uint8_t*>(std::malloc(size));
    if (!block) return nullptr;
    std::memcpy(block, dib, size);
    return DibPtr(block);
}

// Same size and format as the source, with its header, masks and colour table copied; the pixels
// are left for the caller to fill.
DibPtr CreateUnclearedLike(const std::uint8_t* dib) {
    if (!dib) return nullptr;
    const std::size_t size = DibSize(dib);
    auto* block = static_cast<std::uint8_t*>(std::malloc(size));
    if (!block) return nullptr;
    AdviseHugePages(block, size);
    std::memcpy(block, dib, static_cast<std::size_t>(DibBits(dib) - dib));
    return DibPtr(block);
}

DibPtr CreateTransparentDib(std::int32_t width, std::int32_t height) {
    // CreateDib zeroes the pixels, so every alpha is 0.
    return CreateDib(width, height, 32, 0);
}

// Returns the number of bytes the image occupies, which may be less than length, or nothing if the
// block cannot be used. The header is not read until 40 bytes are known to be present.
std::optional<std::size_t> ValidateDib(const std::uint8_t* block, std::size_t length) {
    if (!block || length < 40) return std::nullopt;
    const BitmapInfoHeader h = DibHeader(block);
    if (h.biSize != 40 && h.biSize != 108 && h.biSize != 124) return std::nullopt;
    if (h.biPlanes != 1 || !ValidBitCount(h.biBitCount)) return std::nullopt;
    if (h.biCompression != kBiRgb &&
        !(h.biCompression == kBiBitFields && (h.biBitCount == 16 || h.biBitCount == 32)))
        return std::nullopt;
    if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == std::numeric_limits<std::int32_t>::min())
        return std::nullopt;
    // Widened before the sign changes, so the product below is formed in 64 bits.
    const std::int64_t height = h.biHeight < 0 ? -std::int64_t{h.biHeight} : h.biHeight;
    if (std::int64_t{h.biWidth} * height > kMaxImagePixels) return std::nullopt;
    // Also bounds the table to 1024 bytes: a 1-bit image may declare at most 2 colours.
    if (h.biBitCount <= 8 && h.biClrUsed > ColorsForDepth(h.biBitCount)) return std::nullopt;
    const std::int64_t stride = DibStride(h.biWidth, h.biBitCount);
    if (stride < 0) return std::nullopt;
    const std::size_t offset = DibBitsOffset(h);
    if (offset > length) return std::nullopt;
    const auto rows = static_cast<std::size_t>(stride) * static_cast<std::size_t>(height);
    // Compared with the remainder, which cannot wrap because offset is at most length here. A 10 x
    // 10 image at 24 bits needs 40 + 10 * 32 = 360 bytes.
    if (rows > length - offset) return std::nullopt;
    return offset + rows;
}

// The depth is not checked: the caller must pass a 32-bit image.
Dib32View View32(std::uint8_t* dib) {
    const BitmapInfoHeader h = DibHeader(dib);
    return {reinterpret_cast<std::uint32_t*>(DibBits(dib)), h.biWidth, DibHeight(dib)};
}

ConstDib32View ConstView32(const std::uint8_t* dib) {
    const BitmapInfoHeader h = DibHeader(dib);
    return {reinterpret_cast<const std::uint32_t*>(DibBits(dib)), h.biWidth, DibHeight(dib)};
}

// Clips the requested rows to the image; rows cut off above still use up the count. On a height of
// 100, y0 = -5 with count 10 gives rows 0 to 4. The sum is 64-bit so that a large count cannot
// overflow, and bottom is never above top.
PixelRows PixelRows::Band(std::int32_t y0, std::int32_t count) const {
    const std::int32_t top = std::clamp(y0, 0, height);
    const auto bottom = static_cast<std::int32_t>(
        std::clamp(std::int64_t{y0} + count, std::int64_t{top}, std::int64_t{height}));
    return {first ? Row(top) : nullptr, stride, width, bottom - top};
}

PixelRows RowsOf(std::uint8_t* dib) {
    if (!dib || DibBitCount(dib) != 32) return {};
    const Dib32View v = View32(dib);
    if (v.width <= 0 || v.height <= 0) return {};
    // The stride is negative because the next row down lies one width earlier in memory. Null or
    // non-32-bit input gives an empty view instead, which the checkerboard code skips.
    return {v.Row(0), -static_cast<std::ptrdiff_t>(v.width), v.width, v.height};
}

bool IsOpaqueAt(const std::uint8_t* dib32, std::int32_t x, std::int32_t y) {
    if (!dib32) return false;
    const ConstDib32View v = ConstView32(dib32);
    // Bounds are tested before the pixel is read. Any non-zero alpha counts as opaque; outside the
    // image the answer is false.
    return v.Contains(x, y) && AlphaOf(v.Row(y)[x]) != 0;
}

// Each search is limited by the margins already found, so the order top, left, right, bottom
// matters. In a 10 x 8 image whose one opaque pixel is at (3, 2), top is 2, left 3, right 6 and
// bottom 5, leaving 1 x 1.
Margins FindTransparentMargins(const std::uint8_t* dib32) {
    const ConstDib32View v = ConstView32(dib32);
    const std::int32_t w = v.width, h = v.height;
    auto opaque = [&](std::int32_t x, std::int32_t y) { return AlphaOf(v.Row(y)[x]) != 0; };
    Margins m;
    // Top rows.
    for (; m.top < h; ++m.top) {
        const std::uint32_t* row = v.Row(m.top);
        if (std::any_of(row, row + w, [](std::uint32_t p) { return AlphaOf(p) != 0; })) break;
    }
    // Nothing is opaque. Handed to CropDib, these margins leave a negative size and so give null.
    // Past this point an opaque pixel exists, and the searches below stop at one.
    if (m.top == h) return {h, w, w, h};
    // Columns from the left, below the top margin.
    for (; m.left < w; ++m.left) {
        bool hit = false;
        for (std::int32_t y = m.top; y < h && !hit; ++y) hit = opaque(m.left, y);
        if (hit) break;
    }
    // Columns from the right, stopping before the left margin.
    for (; m.right < w - m.left; ++m.right) {
        const std::int32_t x = w - 1 - m.right;
        bool hit = false;
        for (std::int32_t y = m.top; y < h && !hit; ++y) hit = opaque(x, y);
        if (hit) break;
    }
    // Rows from the bottom, between the side margins, stopping at the top margin.
    for (; m.bottom < h - m.top; ++m.bottom) {
        const std::int32_t y = h - 1 - m.bottom;
        bool hit = false;
        for (std::int32_t x = m.left; x < w - m.right && !hit; ++x) hit = opaque(x, y);
        if (hit) break;
    }
    return m;
}

DibPtr CropDib(const std::uint8_t* dib32, std::int32_t left, std::int32_t top, std::int32_t right,
               std::int32_t bottom) {
    const ConstDib32View src = ConstView32(dib32);
    // The arguments are margins, not coordinates, and must not be negative. Margins that use up
    // the whole width or height make CreateDib return null.
    const std::int32_t w = src.width - left - right;
    const std::int32_t h = src.height - top - bottom;
    DibPtr out = CreateDib(w, h, 32, 0);
    if (!out) return nullptr;
    const Dib32View dst = View32(out.get());
    for (std::int32_t y = 0; y < h; ++y)
        std::memcpy(dst.Row(y), src.Row(y + top) + left, std::size_t{4} * w);
    return out;
}

namespace {

// Writes one row of the checkerboard in runs of one square: pixels keep the bits of keepMask and
// take the colour of their band. Bands divide truncating toward zero (band 0 spans -7 .. 7 and
// the parity of a negative band is its low bit).
void FillCheckerRow(std::uint32_t* row, std::int32_t width, std::int32_t phaseX, bool oddRow,
                    std::uint32_t c1, std::uint32_t c2, std::uint32_t keepMask) {
    std::int32_t x = 0;
    while (x < width) {
        const std::int64_t gx = std::int64_t{x} + phaseX;
        const std::int64_t band = gx / 8;
        // The first gx past the band. For gx = 20 the band is 2 and ends at 24; for gx = -20 it is
        // -2, spanning -23 to -16, and ends at -15.
        const std::int64_t bandEnd = band == 0 ? 8 : gx >= 0 ? band * 8 + 8 : band * 8 + 1;
        // Back to a pixel index: with phaseX 5 the first run ends at x = 3, and later runs are 8
        // wide until the row's width cuts them.
        const std::int32_t end =
            static_cast<std::int32_t>(std::min<std::int64_t>(width, bandEnd - phaseX));
        const std::uint32_t colour = (((band & 1) != 0) != oddRow) ? c2 : c1;
        for (; x < end; ++x) row[x] = (row[x] & keepMask) | colour;
    }
}

void FillCheckerboardWith(const PixelRows& v, std::uint32_t c1, std::uint32_t c2,
                          std::int32_t phaseX, std::int32_t phaseY, bool opaque) {
    if (!v.first || v.width <= 0 || v.height <= 0) return;
    // Without opaque the alpha byte survives and the colour is merged in by OR, so c1 and c2 must
    // arrive with a zero top byte, as Rgb makes them.
    const std::uint32_t keepMask = opaque ? 0 : 0xFF000000u;
    if (opaque) {
        c1 |= 0xFF000000u;
        c2 |= 0xFF000000u;
    }
    // With full alpha, rows of equal band parity are identical: the first of each parity is
    // drawn and the others are copies of it.
    const std::uint32_t* firstOfParity[2] = {nullptr, nullptr};
    const std::size_t rowBytes = std::size_t{4} * static_cast<std::size_t>(v.width);
    for (std::int32_t y = 0; y < v.height; ++y) {
        // With phaseY 4, rows 0 to 3 fall in band 0 and rows 4 to 11 in band 1.
        const bool oddRow = (((std::int64_t{y} + phaseY) / 8) & 1) != 0;
        std::uint32_t* row = v.Row(y);
        // Rows that keep their own alpha may differ from each other, so they are drawn one by one.
        if (opaque && firstOfParity[oddRow]) {
            std::memcpy(row, firstOfParity[oddRow], rowBytes);
            continue;
        }
        FillCheckerRow(row, v.width, phaseX, oddRow, c1, c2, keepMask);
        firstOfParity[oddRow] = row;
    }
}

// Blue is in the low byte here: (255, 102, 0) gives 0xFF6600.
std::uint32_t Rgb(std::uint8_t r, std::uint8_t g, std::uint8_t b) {
    return (std::uint32_t{r} << 16) | (std::uint32_t{g} << 8) | b;
}

}  // namespace

// Recolours the pixels but leaves their alpha. A null or non-32-bit image is left untouched.
void FillCheckerboard(std::uint8_t* dib32, std::uint8_t red1, std::uint8_t green1,
                      std::uint8_t blue1, std::uint8_t red2, std::uint8_t green2,
                      std::uint8_t blue2, std::int32_t phaseX, std::int32_t phaseY) {
    FillCheckerboardWith(RowsOf(dib32), Rgb(red1, green1, blue1), Rgb(red2, green2, blue2), phaseX,
                         phaseY, false);
}

void FillCheckerboardOpaque(std::uint8_t* dib32, std::uint8_t red1, std::uint8_t green1,
                            std::uint8_t blue1, std::uint8_t red2, std::uint8_t green2,
                            std::uint8_t blue2, std::int32_t phaseX, std::int32_t phaseY) {
    FillCheckerboardWith(RowsOf(dib32), Rgb(red1, green1, blue1), Rgb(red2, green2, blue2), phaseX,
                         phaseY, true);
}

// The phase counts from the first row of the view, so a band that starts at row y0 needs phaseY
// raised by y0 to continue the pattern of the whole image.
void FillCheckerboardOpaque(const PixelRows& rows, std::uint8_t red1, std::uint8_t green1,
                            std::uint8_t blue1, std::uint8_t red2, std::uint8_t green2,
                            std::uint8_t blue2, std::int32_t phaseX, std::int32_t phaseY) {
    FillCheckerboardWith(rows, Rgb(red1, green1, blue1), Rgb(red2, green2, blue2), phaseX, phaseY,
                         true);
}

}  // namespace mirabel

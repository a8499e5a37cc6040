/*
 * Decodes a TIFF's strips or tiles into a bottom-up bitmap block, turned to match the orientation.
 * ReadTiffSamples decodes one band at a time, a strip or a row of tiles, then takes its rows
 * through one of three routes: a plain copy, conversion straight from the decoded bytes, or Unpack
 * into 16-bit samples and then conversion. Place says where a row's pixels go; Scatter,
 * ScatterRows or Pack put them there. Sideways images are written in groups of rows, so the last
 * group may wait for a flush after the loop.
 */
#include "platform/codec/tiff_samples.h"

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>
#include <string>

#include "platform/codec/codec.h"

namespace mirabel::codec {

namespace {

// Sample `first`, `first + step`, ... (`count` of them) of a row of packed `bits`-bit samples
// into dst[0], dst[dstStride], ... libtiff hands out 16-bit samples in host order and every other
// depth as a bit stream, most significant bit first. `flip` turns signed samples into offset ones.
void Unpack(const std::uint8_t* row, unsigned bits, std::size_t first, std::size_t step,
            std::uint32_t count, std::uint16_t* dst, std::size_t dstStride, unsigned flip) {
    if (bits == 8) {
        for (std::uint32_t i = 0; i < count; ++i, dst += dstStride)
            *dst = static_cast<std::uint16_t>(row[first + i * step] ^ flip);
        return;
    }
    if (bits == 16) {
        for (std::uint32_t i = 0; i < count; ++i, dst += dstStride) {
            std::uint16_t v;
            std::memcpy(&v, row + 2 * (first + i * step), 2);
            *dst = static_cast<std::uint16_t>(v ^ flip);
        }
        return;
    }
    const unsigned mask = (1u << bits) - 1;
    for (std::uint32_t i = 0; i < count; ++i, dst += dstStride) {
        // A sample may straddle bytes: sample 1 of 6 bits starts at bit 6, so need is 12, two
        // bytes are gathered, and a shift by 16 - 12 = 4 brings it down to the mask. Just the
        // bytes the sample touches are read, three at most, which fits acc.
        const std::size_t bit = (first + i * step) * bits;
        const std::uint8_t* p = row + bit / 8;
        const unsigned need = static_cast<unsigned>(bit % 8) + bits;  // at most 7 + 16 bits
        std::uint32_t acc = 0;
        const unsigned bytes = (need + 7) / 8;
        for (unsigned k = 0; k < bytes; ++k) acc = (acc << 8) | p[k];
        *dst = static_cast<std::uint16_t>(((acc >> (8 * bytes - need)) & mask) ^ flip);
    }
}

// Where stored row y lands in a bottom-up target of the output's size: its first pixel and the
// step between its pixels. A stored row is an output row for orientations 1 to 4 and an output
// column for 5 to 8.
struct Placement {
    std::uint8_t* first;
    std::ptrdiff_t step;
};

Placement Place(std::uint8_t* bits, std::ptrdiff_t stride, std::uint32_t w, std::uint32_t h,
                int bpp, std::uint16_t orientation, std::uint32_t y) {
    // Rows count from the bottom: with h = 4, stored row 0 of a top-left image goes to row 3. In
    // the sideways cases the output has w rows of h pixels, so its top row is w - 1 and a step of
    // one stride moves along a column.
    const auto row = [&](std::int64_t r) { return bits + r * stride; };
    const std::ptrdiff_t last = static_cast<std::ptrdiff_t>(w - 1) * bpp;
    switch (orientation) {
        case ORIENTATION_TOPRIGHT:
            return {row(h - 1 - y) + last, -bpp};
        case ORIENTATION_BOTRIGHT:
            return {row(y) + last, -bpp};
        case ORIENTATION_BOTLEFT:
            return {row(y), bpp};
        case ORIENTATION_LEFTTOP:
            return {row(w - 1) + std::ptrdiff_t{y} * bpp, -stride};
        case ORIENTATION_RIGHTTOP:
            return {row(w - 1) + std::ptrdiff_t{h - 1 - y} * bpp, -stride};
        case ORIENTATION_RIGHTBOT:
            return {row(0) + std::ptrdiff_t{h - 1 - y} * bpp, stride};
        case ORIENTATION_LEFTBOT:
            return {row(0) + std::ptrdiff_t{y} * bpp, stride};
        default:
            return {row(h - 1 - y), bpp};  // top-left, and every unknown value
    }
}

template <int N>
void Scatter(const std::uint8_t* src, std::uint32_t count, Placement p) {
    for (std::uint32_t x = 0; x < count; ++x, src += N, p.first += p.step)
        std::memcpy(p.first, src, N);
}

// Places `rows` converted rows at once, a pixel of each in turn: when rows become columns,
// consecutive rows land side by side in one output row.
template <int N>
void ScatterRows(const std::uint8_t* src, std::uint32_t count, const Placement* p,
                 std::uint32_t rows) {
    for (std::uint32_t x = 0; x < count; ++x)
        for (std::uint32_t j = 0; j < rows; ++j)
            std::memcpy(p[j].first + std::ptrdiff_t{x} * p[j].step,
                        src + (std::size_t{j} * count + x) * N, N);
}

// Packs a row of 8-bit indices into 1 or 4 bits per pixel.
void Pack(const std::uint8_t* src, std::uint32_t count, int bits, std::uint8_t* dst) {
    // Bits are OR-ed in, so dst must be zeroed beforehand. The leftmost pixel takes the highest
    // bits: at 1 bit, pixel 10 goes to byte 1, bit 5; at 4 bits, pixel 0 takes the upper half of
    // byte 0.
    if (bits == 4) {
        for (std::uint32_t x = 0; x < count; ++x)
            dst[x / 2] |= static_cast<std::uint8_t>((src[x] & 15) << (x % 2 ? 0 : 4));
    } else {
        for (std::uint32_t x = 0; x < count; ++x)
            dst[x / 8] |= static_cast<std::uint8_t>((src[x] & 1) << (7 - x % 8));
    }
}

}  // namespace

// outBits must agree with the converter's OutBytes: up to 8 bits for 1 byte, 24 for 3, 32 for 4.
// The layout's samples are listed in the order the converter takes them, colour first and alpha
// last.
DibPtr ReadTiffSamples(TIFF* tif, const TiffSampleLayout& l, const TiffColour& colour, int outBits,
                       const std::vector<std::uint8_t>& table, const TiffErrors& errors,
                       ProgressSink* progress, Failure* failure) {
    const std::uint32_t w = l.width, h = l.height;
    const bool transposed = l.orientation >= ORIENTATION_LEFTTOP && l.orientation <= 8;
    const auto outW = static_cast<std::int32_t>(transposed ? h : w);
    const auto outH = static_cast<std::int32_t>(transposed ? w : h);
    DibPtr out =
        outBits <= 8 ? CreatePalettised(outW, outH, outBits) : CreateDib(outW, outH, outBits, 0);
    if (!out) return RefuseAllocation("TIFF: ", outW, outH, failure);
    // The table can be shorter than the block's: 2-bit samples go into a 4-bit block, giving 4
    // entries for 16 places, so the smaller size is copied.
    if (outBits <= 8)
        std::memcpy(DibColorTable(out.get()), table.data(),
                    std::min<std::size_t>(table.size(), std::size_t{4} << outBits));
    const int bpp = colour.OutBytes();

    // Palette and grey indices of the block's own depth are copied row by row.
    const bool copyRows = !l.tiled && !l.planar && !l.signedSamples && outBits == int(l.bits) &&
                          outBits <= 8 && l.samplesPerPixel == 1 &&
                          (l.orientation <= ORIENTATION_TOPLEFT || l.orientation > 8 ||
                           l.orientation == ORIENTATION_BOTLEFT);
    // Other indices below 8 bits are packed a row at a time, or, when rows become columns,
    // gathered a byte per pixel first.
    const bool packRows = outBits < 8 && !copyRows && !transposed;
    std::unique_ptr<std::uint8_t[]> plane;
    std::uint8_t* target = DibBits(out.get());
    auto targetStride = static_cast<std::ptrdiff_t>(DibStride(outW, outBits));
    // Place and ScatterRows step in whole bytes and cannot address smaller pixels, so they work on
    // this plane, whose rows are outW bytes without padding.
    if (outBits < 8 && !copyRows && transposed) {
        targetStride = outW;
        plane.reset(new (std::nothrow) std::uint8_t[static_cast<std::size_t>(outW) * outH]);
        if (!plane) return RefuseAllocation("TIFF: ", outW, outH, failure);
        target = plane.get();
    }

    const std::uint32_t chunkW = l.tiled ? l.tileWidth : w;
    // A rowsPerStrip of 0 or beyond the height is taken as one strip for the whole image, which
    // also keeps the band from being sized for rows that do not exist.
    const std::uint32_t chunkRows =
        l.tiled ? l.tileLength : (l.rowsPerStrip == 0 || l.rowsPerStrip > h ? h : l.rowsPerStrip);
    const unsigned chunkSamples = l.planar ? 1 : l.samplesPerPixel;
    // Rows begin on whole bytes: 5 pixels of 3 one-bit samples make 15 bits, so 2 bytes. The
    // product is taken in 64 bits, as it can pass 32.
    const std::uint64_t rowBits = std::uint64_t{chunkW} * chunkSamples * l.bits;
    const auto rowBytes = static_cast<std::size_t>((rowBits + 7) / 8);
    const std::size_t chunkBytes = rowBytes * chunkRows;
    const std::uint32_t across = l.tiled ? (w + chunkW - 1) / chunkW : 1;
    // One buffer per plane read: every plane that holds a needed sample, or the one plane.
    const int buffers = l.planar ? l.used : 1;
    // The band holds buffer after buffer, within each the tiles from left to right, and each tile
    // as chunkRows rows of rowBytes.
    const std::size_t bandBytes = chunkBytes * across * buffers;
    std::unique_ptr<std::uint8_t[]> band(new (std::nothrow) std::uint8_t[bandBytes]);
    if (!band) return RefuseAllocation("TIFF: ", w, chunkRows, failure);

    // Contiguous 8- and 16-bit strips are converted straight from libtiff's buffer; everything
    // else is unpacked into a row of 16-bit samples first.
    const bool direct = !l.tiled && !l.planar && !l.signedSamples && (l.bits == 8 || l.bits == 16);
    std::vector<std::uint16_t> samples(direct || copyRows ? 0 : std::size_t{w} * l.used);
    std::vector<std::uint8_t> converted(std::size_t{w} * bpp);
    // Unpacked pixels hold just the used samples side by side, so their offsets are 0, 1, 2 and so
    // on; five covers four colour samples and an alpha.
    int unpackedOffsets[5];
    for (int i = 0; i < 5; ++i) unpackedOffsets[i] = i;
    // Flipping the top bit maps signed order onto unsigned: at 8 bits flip is 128, so -128 becomes
    // 0, 0 becomes 128 and 127 becomes 255.
    const unsigned flip = l.signedSamples ? 1u << (l.bits - 1) : 0;
    constexpr std::uint32_t kGather = 16;
    std::vector<std::uint8_t> gathered(transposed ? std::size_t{kGather} * w * bpp : 0);
    Placement pending[kGather];
    std::uint32_t pendingRows = 0;
    const auto flush = [&] {
        if (bpp == 1)
            ScatterRows<1>(gathered.data(), w, pending, pendingRows);
        else if (bpp == 3)
            ScatterRows<3>(gathered.data(), w, pending, pendingRows);
        else
            ScatterRows<4>(gathered.data(), w, pending, pendingRows);
        pendingRows = 0;
    };

    for (std::uint32_t y0 = 0; y0 < h; y0 += chunkRows) {
        const std::uint32_t rows = std::min(chunkRows, h - y0);
        for (int b = 0; b < buffers; ++b) {
            const auto plane16 = static_cast<std::uint16_t>(l.planar ? l.samples[b] : 0);
            for (std::uint32_t tx = 0; tx < across; ++tx) {
                std::uint8_t* dst =
                    band.get() + (static_cast<std::size_t>(b) * across + tx) * chunkBytes;
                const tmsize_t got =
                    l.tiled ? TIFFReadEncodedTile(tif,
                                                  TIFFComputeTile(tif, tx * chunkW, y0, 0, plane16),
                                                  dst, static_cast<tmsize_t>(chunkBytes))
                            : TIFFReadEncodedStrip(tif, TIFFComputeStrip(tif, y0, plane16), dst,
                                                   static_cast<tmsize_t>(chunkBytes));
                if (got < 0) {
                    const std::string what = std::string(l.tiled ? "cannot read tile at row "
                                                                 : "cannot read strip at row ") +
                                             std::to_string(y0);
                    return Refuse(failure, errors.Reason(what.c_str()));
                }
                // A chunk that ends early leaves the rest of its pixels at zero.
                if (static_cast<std::size_t>(got) < chunkBytes)
                    std::memset(dst + got, 0, chunkBytes - static_cast<std::size_t>(got));
            }
        }
        for (std::uint32_t r = 0; r < rows; ++r) {
            const std::uint32_t y = y0 + r;
            const Placement p = Place(target, targetStride, w, h, bpp, l.orientation, y);
            const std::uint8_t* raw = band.get() + std::size_t{r} * rowBytes;
            if (copyRows) {
                // Mirrored and sideways rows do not get here, so p.first is the row's left end and
                // the packed bits can stay as they are.
                std::memcpy(p.first, raw, rowBytes);
                continue;
            }
            // Sideways rows collect in gathered; rows that run left to right in whole bytes are
            // converted in place in the block; mirrored and packed ones go through the converted
            // buffer.
            std::uint8_t* conv = transposed ? gathered.data() + std::size_t{pendingRows} * w * bpp
                                 : p.step == bpp && !packRows ? p.first
                                                              : converted.data();
            if (direct) {
                if (l.bits == 8)
                    colour.Convert(raw, l.samplesPerPixel, l.samples, w, conv);
                else
                    colour.Convert(reinterpret_cast<const std::uint16_t*>(raw), l.samplesPerPixel,
                                   l.samples, w, conv);
            } else {
                for (std::uint32_t tx = 0; tx < across; ++tx) {
                    // The last tile can reach past the image: with 100 pixels and 32-pixel tiles
                    // it starts at 96 and gives 4, the rest being padding.
                    const std::uint32_t x0 = tx * chunkW, n = std::min(chunkW, w - x0);
                    for (int i = 0; i < l.used; ++i) {
                        // Buffer i was filled from plane samples[i], so a planar sample starts at
                        // index 0 there with a step of 1; in contiguous data it starts at
                        // samples[i] and steps over the whole pixel.
                        const std::size_t buffer = l.planar ? i : 0;
                        const std::uint8_t* src =
                            band.get() + (buffer * across + tx) * chunkBytes + r * rowBytes;
                        Unpack(src, l.bits, l.planar ? 0 : l.samples[i], chunkSamples, n,
                               samples.data() + std::size_t{x0} * l.used + i, l.used, flip);
                    }
                }
                colour.Convert(samples.data(), l.used, unpackedOffsets, w, conv);
            }
            if (packRows) {
                const bool bottomUp =
                    l.orientation == ORIENTATION_BOTRIGHT || l.orientation == ORIENTATION_BOTLEFT;
                // Mirroring has to happen while each pixel is still a byte; after packing,
                // neighbours share one.
                if (l.orientation == ORIENTATION_TOPRIGHT || l.orientation == ORIENTATION_BOTRIGHT)
                    std::reverse(conv, conv + w);
                std::uint8_t* row = target + targetStride * (bottomUp ? y : h - 1 - y);
                std::memset(row, 0, static_cast<std::size_t>(targetStride));
                Pack(conv, w, outBits, row);
                continue;
            }
            if (transposed) {
                // The row is only noted here and written once 16 are waiting. A group may span two
                // bands, since gathered keeps the converted pixels after the band is overwritten.
                pending[pendingRows++] = p;
                if (pendingRows == kGather) flush();
                continue;
            }
            // Rows converted in place are finished; what remains are the mirrored ones.
            if (conv == p.first) continue;
            if (bpp == 1)
                Scatter<1>(conv, w, p);
            else if (bpp == 3)
                Scatter<3>(conv, w, p);
            else
                Scatter<4>(conv, w, p);
        }
        ReportProgress(progress, static_cast<int>(std::uint64_t{100} * (y0 + rows) / h));
    }
    // Writes the rows short of a full group: a height of 40 leaves 8 after two flushes of 16.
    if (pendingRows) flush();

    if (plane) {
        const auto stride = static_cast<std::size_t>(DibStride(outW, outBits));
        std::uint8_t* bits = DibBits(out.get());
        // The plane already has its bottom row first, so row r packs into row r of the block,
        // cleared beforehand because Pack only sets bits.
        std::memset(bits, 0, stride * outH);
        for (std::int32_t r = 0; r < outH; ++r)
            Pack(plane.get() + std::size_t(r) * outW, outW, outBits, bits + stride * r);
    }
    return out;
}

}  // namespace mirabel::codec

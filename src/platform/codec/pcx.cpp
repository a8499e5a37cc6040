// PCX reader (1-bit, 4-plane 16-colour, 8-bit with the 256-colour palette, 24 and 32 bits as 3
// or 4 planes) and writer (8-bit palettised or 24-bit, run-length encoded).
#include <algorithm>

#include "platform/codec/byte_io.h"
#include "platform/codec/codec.h"

namespace mirabel {

namespace {

constexpr std::size_t kHeaderSize = 128;

// Decodes `count` bytes of the run-length stream starting at `pos`; a stream that ends early
// leaves the rest zero.
void Unpack(const std::uint8_t* data, std::size_t size, std::size_t pos, bool rle,
            std::uint8_t* out, std::size_t count) {
    std::size_t n = 0;
    if (!rle) {
        const std::size_t avail = pos < size ? size - pos : 0;
        std::memcpy(out, data + pos, std::min(avail, count));
        return;
    }
    while (n < count && pos < size) {
        std::uint8_t b = data[pos++];
        std::size_t run = 1;
        if ((b & 0xC0) == 0xC0) {
            run = b & 0x3F;
            if (pos >= size) break;
            b = data[pos++];
        }
        run = std::min(run, count - n);
        std::memset(out + n, b, run);
        n += run;
    }
}

void PackRow(const std::uint8_t* row, std::size_t n, std::vector<std::uint8_t>& out) {
    std::size_t i = 0;
    while (i < n) {
        const std::uint8_t b = row[i];
        std::size_t run = 1;
        while (i + run < n && run < 63 && row[i + run] == b) ++run;
        if (run > 1 || (b & 0xC0) == 0xC0) out.push_back(static_cast<std::uint8_t>(0xC0 | run));
        out.push_back(b);
        i += run;
    }
}

}  // namespace

DibPtr LoadPcxMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress) {
    codec::ByteReader r(data, size);
    if (size < kHeaderSize) return nullptr;
    if (r.U8() != 10) return nullptr;
    const std::uint8_t version = r.U8();
    const std::uint8_t encoding = r.U8();
    const std::uint8_t bpp = r.U8();
    const std::int32_t xMin = r.U16LE(), yMin = r.U16LE(), xMax = r.U16LE(), yMax = r.U16LE();
    r.Skip(4);
    std::uint8_t headerPalette[48];
    r.Bytes(headerPalette, 48);
    r.Skip(1);
    const std::uint8_t planes = r.U8();
    const std::uint32_t bytesPerLine = r.U16LE();
    if (!r.Ok() || encoding > 1) return nullptr;
    const std::int32_t w = xMax - xMin + 1, h = yMax - yMin + 1;
    if (w <= 0 || h <= 0 || std::int64_t{w} * h > kMaxImagePixels) return nullptr;

    int outBits;
    if (bpp == 1 && planes == 1)
        outBits = 1;
    else if (bpp == 1 && planes == 4)
        outBits = 4;
    else if (bpp == 8 && planes == 1)
        outBits = 8;
    else if (bpp == 8 && planes == 3)
        outBits = 24;
    else if (bpp == 8 && planes == 4)
        outBits = 32;
    else
        return nullptr;
    // Lines hold at least the row and, in files other programs write, at most a little padding.
    const std::uint64_t rowBytes = (std::uint64_t{bpp} * static_cast<std::uint64_t>(w) + 7) / 8;
    if (bytesPerLine < rowBytes || bytesPerLine > rowBytes + 64) return nullptr;
    const std::size_t lineBytes = std::size_t{bytesPerLine} * planes;
    // Every encoded byte yields at most 63 decoded ones: refuse sizes the file cannot hold.
    if (static_cast<std::uint64_t>(lineBytes) * static_cast<std::uint64_t>(h) >
        std::uint64_t{size - kHeaderSize} * (encoding ? 63 : 1))
        return nullptr;

    DibPtr out =
        outBits <= 8 ? codec::CreatePalettised(w, h, outBits) : CreateDib(w, h, outBits, 0);
    if (!out) return nullptr;
    std::uint8_t* table = DibColorTable(out.get());
    if (outBits == 1) {
        table[4] = table[5] = table[6] = 255;  // black, white
    } else if (outBits == 4) {
        for (int i = 0; i < 16; ++i) {
            table[4 * i] = headerPalette[3 * i + 2];
            table[4 * i + 1] = headerPalette[3 * i + 1];
            table[4 * i + 2] = headerPalette[3 * i];
        }
    } else if (outBits == 8) {
        // The 256-colour palette sits in the last 769 bytes behind the marker 12 (version 5).
        if (size >= kHeaderSize + 769 && data[size - 769] == 12) {
            const std::uint8_t* p = data + size - 768;
            for (int i = 0; i < 256; ++i) {
                table[4 * i] = p[3 * i + 2];
                table[4 * i + 1] = p[3 * i + 1];
                table[4 * i + 2] = p[3 * i];
            }
        } else {
            codec::FillGreyTable(table, 256);
        }
    }
    (void)version;

    std::vector<std::uint8_t> lines(lineBytes * static_cast<std::size_t>(h));
    Unpack(data, size, kHeaderSize, encoding == 1, lines.data(), lines.size());

    const auto stride = static_cast<std::size_t>(DibStride(w, outBits));
    std::uint8_t* bits = DibBits(out.get());
    for (std::int32_t y = 0; y < h; ++y) {
        const std::uint8_t* line = lines.data() + static_cast<std::size_t>(y) * lineBytes;
        std::uint8_t* d = bits + static_cast<std::size_t>(h - 1 - y) * stride;
        switch (outBits) {
            case 1:
            case 8:
                std::memcpy(d, line, std::min<std::size_t>(stride, bytesPerLine));
                if (outBits == 1 && (w & 7))
                    d[w >> 3] &= static_cast<std::uint8_t>(0xFF00 >> (w & 7));
                break;
            case 4:
                for (std::int32_t x = 0; x < w; ++x) {
                    unsigned index = 0;
                    for (int p = 0; p < 4; ++p)
                        index |= ((line[p * bytesPerLine + (x >> 3)] >> (7 - (x & 7))) & 1u) << p;
                    d[x >> 1] |= static_cast<std::uint8_t>((x & 1) ? index : index << 4);
                }
                break;
            default: {
                const int n = outBits / 8;
                for (std::int32_t x = 0; x < w; ++x) {
                    d[n * x + 2] = line[x];
                    d[n * x + 1] = line[bytesPerLine + x];
                    d[n * x] = line[2 * bytesPerLine + x];
                    if (n == 4) d[n * x + 3] = line[3 * bytesPerLine + x];
                }
            }
        }
        if ((y & 255) == 0) ReportProgress(progress, 100 * y / h);
    }
    return out;
}

bool EncodePcx(const std::uint8_t* dib, std::vector<std::uint8_t>& out, ProgressSink* progress) {
    if (!dib) return false;
    const BitmapInfoHeader hd = DibHeader(dib);
    const std::int32_t w = hd.biWidth, h = DibHeight(dib);
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535) return false;
    const int bits = hd.biBitCount;
    const bool palettised = bits <= 8;
    DibPtr rgb;
    if (!palettised && bits != 24) {
        rgb = codec::To24Bit(dib);
        if (!rgb) return false;
    }
    const std::uint8_t* src = rgb ? rgb.get() : dib;
    const int planes = palettised ? 1 : 3;
    const std::uint32_t bytesPerLine = static_cast<std::uint32_t>((w + 1) & ~1);  // even

    codec::ByteWriter wr;
    wr.U8(10);
    wr.U8(5);
    wr.U8(1);
    wr.U8(8);
    wr.U16LE(0);
    wr.U16LE(0);
    wr.U16LE(static_cast<std::uint32_t>(w - 1));
    wr.U16LE(static_cast<std::uint32_t>(h - 1));
    wr.U16LE(72);
    wr.U16LE(72);
    wr.Zeros(48);
    wr.U8(0);
    wr.U8(static_cast<std::uint8_t>(planes));
    wr.U16LE(bytesPerLine);
    wr.U16LE(1);  // palette info: colour
    wr.Zeros(kHeaderSize - wr.Buffer().size());

    const std::int64_t stride = DibStride(w, palettised ? bits : 24);
    const std::uint8_t* srcBits = DibBits(src);
    const std::uint8_t* table = DibColorTable(src);
    const std::uint32_t entries = palettised ? DibTableEntries(DibHeader(src)) : 0;
    std::vector<std::uint8_t> line(bytesPerLine, 0);
    for (std::int32_t y = 0; y < h; ++y) {
        const std::int32_t stored = DibHeader(src).biHeight < 0 ? y : h - 1 - y;
        const std::uint8_t* s = srcBits + static_cast<std::size_t>(stored) * stride;
        if (palettised) {
            for (std::int32_t x = 0; x < w; ++x) {
                unsigned index;
                if (bits == 8)
                    index = s[x];
                else if (bits == 4)
                    index = (x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4);
                else
                    index = (s[x >> 3] >> (7 - (x & 7))) & 1;
                line[x] = static_cast<std::uint8_t>(index);
            }
            PackRow(line.data(), bytesPerLine, wr.Buffer());
        } else {
            for (int p = 0; p < 3; ++p) {
                for (std::int32_t x = 0; x < w; ++x) line[x] = s[3 * x + 2 - p];
                PackRow(line.data(), bytesPerLine, wr.Buffer());
            }
        }
        if ((y & 255) == 0) ReportProgress(progress, 100 * y / h);
    }
    if (palettised) {
        wr.U8(12);
        for (std::uint32_t i = 0; i < 256; ++i) {
            if (i < entries && table) {
                wr.U8(table[4 * i + 2]);
                wr.U8(table[4 * i + 1]);
                wr.U8(table[4 * i]);
            } else {
                wr.Zeros(3);
            }
        }
    }
    if (out.empty())
        out.swap(wr.Buffer());
    else
        out.insert(out.end(), wr.Buffer().begin(), wr.Buffer().end());
    return true;
}

}  // namespace mirabel

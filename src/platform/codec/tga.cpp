// TGA reader (types 1, 2, 3 and their run-length forms 9, 10, 11; 8, 15, 16, 24 and 32 bits;
// every origin) and writer (raw or run-length, top-down or bottom-up rows).
#include <algorithm>

#include "platform/codec/byte_io.h"
#include "platform/codec/codec.h"

namespace mirabel {

namespace {

// A 15/16-bit TGA pixel (x-r-g-b 1-5-5-5) expanded to blue, green, red.
void Expand555(std::uint32_t v, std::uint8_t* bgr) {
    auto five = [](std::uint32_t c) { return static_cast<std::uint8_t>((c << 3) | (c >> 2)); };
    bgr[0] = five(v & 0x1F);
    bgr[1] = five((v >> 5) & 0x1F);
    bgr[2] = five((v >> 10) & 0x1F);
}

}  // namespace

DibPtr LoadTgaMemory(const std::uint8_t* data, std::size_t size, ProgressSink* progress) {
    codec::ByteReader r(data, size);
    const std::uint8_t idLength = r.U8();
    const std::uint8_t mapType = r.U8();
    const std::uint8_t type = r.U8();
    const std::uint32_t mapFirst = r.U16LE();
    const std::uint32_t mapLength = r.U16LE();
    const std::uint8_t mapEntryBits = r.U8();
    r.Skip(4);
    const std::int32_t w = r.U16LE(), h = r.U16LE();
    const std::uint8_t depth = r.U8();
    const std::uint8_t descriptor = r.U8();
    if (!r.Ok() || mapType > 1) return nullptr;
    if (w <= 0 || h <= 0 || std::int64_t{w} * h > kMaxImagePixels) return nullptr;
    const bool rle = type >= 9;
    const int base = rle ? type - 8 : type;
    if (base < 1 || base > 3) return nullptr;
    if (base == 1 && (mapType != 1 || (depth != 8 && depth != 16))) return nullptr;
    if (base == 2 && depth != 15 && depth != 16 && depth != 24 && depth != 32) return nullptr;
    if (base == 3 && depth != 8) return nullptr;
    if (!r.Skip(idLength)) return nullptr;

    // Colour map, kept as blue, green, red, alpha.
    std::vector<std::uint8_t> map;
    bool mapAlpha = false;
    if (mapType == 1) {
        if (mapEntryBits != 15 && mapEntryBits != 16 && mapEntryBits != 24 && mapEntryBits != 32)
            return nullptr;
        const std::size_t entryBytes = (mapEntryBits + 7u) / 8;
        if (!r.Has(entryBytes * mapLength)) return nullptr;
        map.resize(4 * std::size_t{mapLength});
        for (std::uint32_t i = 0; i < mapLength; ++i) {
            std::uint8_t* e = &map[4 * i];
            if (entryBytes == 2) {
                Expand555(r.U16LE(), e);
                e[3] = 255;
            } else {
                r.Bytes(e, entryBytes);
                if (entryBytes == 3)
                    e[3] = 255;
                else
                    mapAlpha = true;
            }
        }
    }

    const int pixelBytes = (depth + 7) / 8;
    const std::size_t count = static_cast<std::size_t>(w) * static_cast<std::size_t>(h);
    // A packet of n + 1 bytes gives at most 128 pixels: refuse sizes the file cannot hold.
    if (rle ? count > std::uint64_t{r.Remaining()} * 128 : count * pixelBytes > r.Remaining())
        return nullptr;
    std::vector<std::uint8_t> pixels(count * pixelBytes, 0);
    if (!rle) {
        r.Bytes(pixels.data(), pixels.size());
    } else {
        std::size_t n = 0;
        while (n < count && r.Remaining() > 0) {
            const std::uint8_t head = r.U8();
            const std::size_t run = std::min<std::size_t>((head & 0x7F) + 1u, count - n);
            if (head & 0x80) {
                if (!r.Has(pixelBytes)) break;
                const std::uint8_t* p = r.Here();
                for (std::size_t i = 0; i < run; ++i)
                    std::memcpy(&pixels[(n + i) * pixelBytes], p, pixelBytes);
                r.Skip(pixelBytes);
            } else {
                const std::size_t want = ((head & 0x7F) + 1u) * std::size_t(pixelBytes);
                const std::size_t take = std::min(run * pixelBytes, r.Remaining());
                std::memcpy(&pixels[n * pixelBytes], r.Here(), take);
                r.Skip(std::min(want, r.Remaining()));
            }
            n += run;
        }
    }
    ReportProgress(progress, 50);

    const int attributeBits = descriptor & 0x0F;
    const bool rightToLeft = descriptor & 0x10;
    const bool topDown = descriptor & 0x20;

    // Output depth: colour-mapped 8-bit images whose map fits a table stay palettised.
    int outBits;
    const bool mapFits = base == 1 && depth == 8 && mapFirst + mapLength <= 256 && !mapAlpha;
    if (base == 1)
        outBits = mapFits ? 8 : (mapAlpha ? 32 : 24);
    else if (base == 3)
        outBits = 8;
    else if (depth == 32)
        outBits = 32;
    else if (depth == 24)
        outBits = 24;
    else
        outBits = 16;

    DibPtr out = outBits == 8 ? codec::CreatePalettised(w, h, 8) : CreateDib(w, h, outBits, 0);
    if (!out) return nullptr;
    if (base == 3) codec::FillGreyTable(DibColorTable(out.get()), 256);
    if (mapFits) {
        std::uint8_t* table = DibColorTable(out.get());
        for (std::uint32_t i = 0; i < mapLength; ++i) {
            std::memcpy(table + 4 * (mapFirst + i), &map[4 * i], 3);
        }
    }
    const auto stride = static_cast<std::size_t>(DibStride(w, outBits));
    const int outBytes = outBits / 8;
    std::uint8_t* bits = DibBits(out.get());
    bool anyAlpha = false;
    for (std::int32_t y = 0; y < h; ++y) {
        const std::int32_t stored = topDown ? h - 1 - y : y;  // DIB rows are bottom-up
        std::uint8_t* d = bits + static_cast<std::size_t>(stored) * stride;
        const std::uint8_t* s = &pixels[static_cast<std::size_t>(y) * w * pixelBytes];
        for (std::int32_t x = 0; x < w; ++x) {
            const std::uint8_t* p = s + static_cast<std::size_t>(x) * pixelBytes;
            std::uint8_t* o = d + static_cast<std::size_t>(rightToLeft ? w - 1 - x : x) * outBytes;
            if (base == 1) {
                std::uint32_t index = depth == 8 ? p[0] : (p[0] | (p[1] << 8));
                if (mapFits) {
                    o[0] = static_cast<std::uint8_t>(index);
                    continue;
                }
                index = index >= mapFirst ? index - mapFirst : mapLength;
                if (index < mapLength)
                    std::memcpy(o, &map[4 * index], outBytes);
                else
                    std::memset(o, 0, outBytes);
                if (outBytes == 4 && o[3]) anyAlpha = true;
            } else if (outBits == 16) {
                o[0] = p[0];
                o[1] = p[1] & 0x7F;
            } else {
                std::memcpy(o, p, outBytes);
                if (outBytes == 4 && o[3]) anyAlpha = true;
            }
        }
    }
    // The fourth byte of a 32-bit pixel is alpha only when the descriptor says so; a map or an
    // image whose alpha is all zero is taken as opaque.
    if (outBits == 32 && (!anyAlpha || (base == 2 && attributeBits == 0))) {
        for (std::size_t i = 0; i < count; ++i) bits[4 * i + 3] = 255;
    }
    return out;
}

bool EncodeTga(const std::uint8_t* dib, std::uint32_t flags, std::vector<std::uint8_t>& out,
               ProgressSink* progress) {
    if (!dib) return false;
    const BitmapInfoHeader hd = DibHeader(dib);
    const std::int32_t w = hd.biWidth, h = DibHeight(dib);
    if (w <= 0 || h <= 0 || w > 65535 || h > 65535) return false;
    const int bits = hd.biBitCount;
    if (bits != 1 && bits != 4 && bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    const bool rle = flags & kTgaRle;
    const bool bottomUp = flags & kTgaBottomUp;
    const bool mapped = bits <= 8;
    const int pixelBytes = mapped ? 1 : bits / 8;
    const std::uint32_t entries = mapped ? DibTableEntries(hd) : 0;

    codec::ByteWriter wr;
    wr.U8(0);
    wr.U8(mapped ? 1 : 0);
    wr.U8(static_cast<std::uint8_t>((mapped ? 1 : 2) + (rle ? 8 : 0)));
    wr.U16LE(0);
    wr.U16LE(entries);
    wr.U8(mapped ? 24 : 0);
    wr.U16LE(0);
    wr.U16LE(0);
    wr.U16LE(static_cast<std::uint32_t>(w));
    wr.U16LE(static_cast<std::uint32_t>(h));
    wr.U8(static_cast<std::uint8_t>(mapped ? 8 : bits));
    wr.U8(static_cast<std::uint8_t>((bits == 32 ? 8 : 0) | (bottomUp ? 0 : 0x20)));
    const std::uint8_t* table = DibColorTable(dib);
    for (std::uint32_t i = 0; i < entries; ++i) wr.Bytes(table + 4 * i, 3);

    const std::int64_t stride = DibStride(w, bits);
    const std::uint8_t* srcBits = DibBits(dib);
    std::vector<std::uint8_t> row(static_cast<std::size_t>(w) * pixelBytes);
    std::vector<std::uint8_t>& buf = wr.Buffer();
    buf.reserve(buf.size() + row.size() * h + (rle ? row.size() * h / 64 : 0));
    for (std::int32_t i = 0; i < h; ++i) {
        // Output row i: the top row first unless the rows go bottom-up.
        const std::int32_t y = bottomUp ? h - 1 - i : i;  // top-down picture row
        const std::int32_t stored = hd.biHeight < 0 ? y : h - 1 - y;
        const std::uint8_t* s = srcBits + static_cast<std::size_t>(stored) * stride;
        if (bits == 8 || bits >= 16) {
            std::memcpy(row.data(), s, row.size());
            if (bits == 16)
                for (std::int32_t x = 0; x < w; ++x) row[2 * x + 1] &= 0x7F;
        } else {
            for (std::int32_t x = 0; x < w; ++x)
                row[x] = bits == 4 ? ((x & 1) ? (s[x >> 1] & 0x0F) : (s[x >> 1] >> 4))
                                   : ((s[x >> 3] >> (7 - (x & 7))) & 1);
        }
        if (!rle) {
            buf.insert(buf.end(), row.begin(), row.end());
        } else {
            // Packets stay within one row, as most readers expect.
            std::int32_t x = 0;
            auto same = [&](std::int32_t a, std::int32_t b) {
                return std::memcmp(&row[a * pixelBytes], &row[b * pixelBytes], pixelBytes) == 0;
            };
            while (x < w) {
                std::int32_t run = 1;
                while (x + run < w && run < 128 && same(x, x + run)) ++run;
                if (run >= 2) {
                    buf.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
                    buf.insert(buf.end(), row.data() + x * pixelBytes,
                               row.data() + (x + 1) * pixelBytes);
                    x += run;
                    continue;
                }
                std::int32_t lit = 1;
                while (x + lit < w && lit < 128 && !(x + lit + 1 < w && same(x + lit, x + lit + 1)))
                    ++lit;
                buf.push_back(static_cast<std::uint8_t>(lit - 1));
                buf.insert(buf.end(), row.data() + x * pixelBytes,
                           row.data() + (x + lit) * pixelBytes);
                x += lit;
            }
        }
        if ((i & 255) == 0) ReportProgress(progress, 100 * i / h);
    }
    // The version 2 footer without extension or developer areas.
    wr.Zeros(8);
    static const char kSignature[] = "TRUEVISION-XFILE.";
    wr.Bytes(kSignature, sizeof kSignature);
    if (out.empty())
        out.swap(buf);
    else
        out.insert(out.end(), buf.begin(), buf.end());
    return true;
}

}  // namespace mirabel

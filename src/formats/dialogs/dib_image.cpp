/*
 * Turns packed DIBs into Qt images and works out where a preview is drawn. DibToImage sends the
 * depths DirectImage knows through it; a null result there is no final failure, since the block
 * then goes on to ConvertToRgba32. Blocks of 32 bits skip both and are copied through a view.
 * FitIntoArea is plain arithmetic that shares no state with the rest.
 */
#include "formats/dialogs/dib_image.h"

#include <algorithm>
#include <cstring>
#include <iterator>

#include "dib/dib.h"
#include "model/dib_convert.h"

namespace mirabel {

namespace {

// 1, 4, 8, 16 and 24-bit blocks straight into the image, row by row; other depths go through the
// model's conversion.
QImage DirectImage(const std::uint8_t* dib) {
    const BitmapInfoHeader h = DibHeader(dib);
    const int bits = h.biBitCount;
    const std::int32_t w = h.biWidth, height = DibHeight(dib);
    // 16 bits: 5-5-5 without masks, or 5-6-5 / 5-5-5 named by bit-field masks.
    bool green6 = false;
    const bool bitFields = bits == 16 && h.biCompression == 3;
    if (bitFields) {
        std::uint32_t masks[3];
        std::memcpy(masks, dib + 40, sizeof masks);  // at byte 40 whatever the header size
        if (masks[0] == 0xF800 && masks[1] == 0x07E0 && masks[2] == 0x001F)
            green6 = true;
        else if (!(masks[0] == 0x7C00 && masks[1] == 0x03E0 && masks[2] == 0x001F))
            return {};
    } else if (h.biCompression != 0) {
        // A compressed block is not decoded here; the null image makes DibToImage try the model's
        // conversion.
        return {};
    }
    if (w <= 0 || height <= 0) return {};
    QImage image(w, height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    const auto stride = static_cast<std::size_t>(DibStride(w, bits));
    const bool topDown = h.biHeight < 0;
    const std::uint8_t* bitsStart = DibBits(dib);
    const std::uint8_t* table = DibColorTable(dib);
    const std::uint32_t entries = DibTableEntries(h);
    std::uint32_t colors[256];
    std::fill(std::begin(colors), std::end(colors), 0xFF000000u);  // indices past the table: black
    // Table entries are four bytes: blue, green, red and one that is ignored. The 256 limit keeps
    // a larger table from overrunning colors.
    for (std::uint32_t i = 0; i < entries && i < 256; ++i)
        colors[i] = 0xFF000000u | static_cast<std::uint32_t>(table[4 * i + 2]) << 16 |
                    static_cast<std::uint32_t>(table[4 * i + 1]) << 8 | table[4 * i];
    for (std::int32_t y = 0; y < height; ++y) {
        const std::uint8_t* row =
            bitsStart + stride * static_cast<std::size_t>(topDown ? y : height - 1 - y);
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        switch (bits) {
            case 24:
                for (std::int32_t x = 0; x < w; ++x, row += 3)
                    line[x] = 0xFF000000u | static_cast<std::uint32_t>(row[2]) << 16 |
                              static_cast<std::uint32_t>(row[1]) << 8 | row[0];
                break;
            case 16:
                for (std::int32_t x = 0; x < w; ++x) {
                    // The low byte comes first. With 5-6-5 masks 0xFFFF splits into 31, 63, 31 and
                    // widens to 248, 252, 248; plain 0x7FFF splits into 31, 31, 31 and widens to
                    // 255 each.
                    const unsigned v = row[2 * x] | row[2 * x + 1] << 8;
                    const unsigned r = green6 ? v >> 11 : (v >> 10) & 31;
                    const unsigned g = green6 ? (v >> 5) & 63 : (v >> 5) & 31;
                    const unsigned b = v & 31;
                    // As the model's conversion does: bit fields widen by shifting, plain
                    // 5-5-5 by repeating the top bits below them (31 gives 255).
                    if (bitFields)
                        line[x] =
                            0xFF000000u | (r << 3) << 16 | (green6 ? g << 2 : g << 3) << 8 | b << 3;
                    else
                        line[x] = 0xFF000000u | ((r << 3) | (r >> 2)) << 16 |
                                  ((g << 3) | (g >> 2)) << 8 | ((b << 3) | (b >> 2));
                }
                break;
            case 8:
                for (std::int32_t x = 0; x < w; ++x) line[x] = colors[row[x]];
                break;
            case 4:
                // The high half of a byte is the left pixel: 0x2A gives index 2 for x = 0 and
                // index 10 for x = 1.
                for (std::int32_t x = 0; x < w; ++x)
                    line[x] = colors[(x & 1) ? row[x >> 1] & 15 : row[x >> 1] >> 4];
                break;
            case 1:
                // The highest bit is the leftmost pixel, so x = 10 reads bit 5 of byte 1.
                for (std::int32_t x = 0; x < w; ++x)
                    line[x] = colors[(row[x >> 3] >> (7 - (x & 7))) & 1];
                break;
        }
    }
    return image;
}

}  // namespace

QImage DibToImage(const std::uint8_t* dib) {
    if (!dib) return {};
    const int bits = DibBitCount(dib);
    if (bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24) {
        QImage direct = DirectImage(dib);
        if (!direct.isNull()) return direct;
    }
    // Declared outside the if because dib points into it until the copy loop ends.
    DibPtr converted;
    if (DibBitCount(dib) != 32) {
        converted = ConvertToRgba32(dib, nullptr);
        if (!converted) return {};
        dib = converted.get();
    }
    const ConstDib32View view = ConstView32(dib);
    if (view.width <= 0 || view.height <= 0) return {};
    QImage image(view.width, view.height, QImage::Format_RGB32);
    if (image.isNull()) return {};
    for (std::int32_t y = 0; y < view.height; ++y) {
        auto* line = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        const std::uint32_t* row = view.Row(y);
        for (std::int32_t x = 0; x < view.width; ++x) line[x] = row[x] | 0xFF000000u;
    }
    return image;
}

// One side being too large is enough to scale both. 300 x 100 in a 100 x 80 area has ratios 3 and
// 1.25; dividing by 3 gives 100 x 33, placed 0 from the left and 23 from the top.
QRect FitIntoArea(int w, int h, const QRect& area) {
    const int aw = area.width(), ah = area.height();
    int dw = w, dh = h;
    if (w > aw || h > ah) {
        const double sx = static_cast<double>(w) / aw, sy = static_cast<double>(h) / ah;
        const double scale = sx > sy ? sx : sy;
        dw = static_cast<int>(w / scale);
        dh = static_cast<int>(h / scale);
    }
    return QRect(area.left() + (aw - dw) / 2, area.top() + (ah - dh) / 2, dw, dh);
}

}  // namespace mirabel

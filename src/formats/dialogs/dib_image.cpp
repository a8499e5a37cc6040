#include "formats/dialogs/dib_image.h"

#include <cstring>

#include "dib/dib.h"
#include "model/dib_convert.h"

namespace mirabel {

QImage DibToImage(const std::uint8_t* dib) {
    if (!dib) return {};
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

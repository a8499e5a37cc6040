/*
 * Paints a gradient mode's button picture pixel by pixel and holds the tip texts, which must stay
 * in mode order.
 */
#include "view/tools/gradient_modes.h"

#include <QImage>
#include <QPixmap>

#include "effects/shape_colour.h"

namespace mirabel {

QIcon GradientModeIcon(int mode) {
    constexpr int kSize = 20;
    QImage image(kSize, kSize, QImage::Format_RGB32);
    for (int y = 0; y < kSize; ++y)
        for (int x = 0; x < kSize; ++x) {
            const std::uint32_t c = GradientColor(0, 0xFFFFFF, kSize, kSize, mode - 1, x, y);
            // Red sits in the low byte of the colour, so 0x0000FF becomes qRgb(255, 0, 0).
            image.setPixel(x, y, qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)));
        }
    return QIcon(QPixmap::fromImage(image));
}

const char* const kGradientModeTips[5] = {"Left to right", "Top to bottom",
                                          "From the top-left corner", "From the bottom-left corner",
                                          "From the edges to the centre"};

}  // namespace mirabel

/*
 * Works out where the parts of a row lie, how its thumbnail looks and what text it carries.
 * RenderThumbnail takes size and scale from FitThumbnail, draws into a scratch bitmap and returns
 * a copy, so the result does not depend on the scratch memory.
 */
#include "shell/object_row.h"

#include <algorithm>
#include <cstring>

#include "dib/dib.h"
#include "model/composite.h"
#include "model/image_object.h"

namespace mirabel {

// For k = 1 and a row at (0, 0), the thumbnail is 48 x 48 at (4, 2), the boxes start at x 66, 90
// and 114 with y 16, and the text starts at x 138.
RowGeometry RowGeometryFor(const QRect& row, int k) {
    RowGeometry g;
    const int box = ThumbnailBox(k);
    g.thumbnail = QRect(row.left() + 4, row.top() + 2, box, box);
    g.eye = QRect(row.left() + 50 + 16 * k, row.top() + 8 + 8 * k, 20, 20);
    g.lock = g.eye.translated(24, 0);
    g.properties = g.eye.translated(48, 0);
    g.text = QRect(QPoint(g.eye.left() + 72, row.top()), QPoint(row.right(), row.bottom()));
    return g;
}

// 300 x 200 in a box of 64 gives 64 x 42 and a scale of 6991; 6990 would reach only 63.995 pixels
// across.
ThumbnailFit FitThumbnail(int width, int height, int box) {
    ThumbnailFit fit;
    if (width <= 0 || height <= 0) return {0, 0, 32768};
    const int longer = std::max(width, height);
    if (longer <= box) return {width, height, 32768};
    // The factor is box / longer; integer arithmetic truncates the drawn size exactly.
    fit.width = static_cast<int>(std::int64_t{width} * box / longer);
    fit.height = static_cast<int>(std::int64_t{height} * box / longer);
    // Rounded up, so that the scaled image reaches the last column and row of the drawn size.
    fit.scale = static_cast<int>((std::int64_t{box} * 32768 + longer - 1) / longer);
    // A very long image can truncate to nothing: 1000 x 5 in a box of 32 gives a height of 160 /
    // 1000 = 0, raised to 1.
    fit.width = std::max(fit.width, 1);
    fit.height = std::max(fit.height, 1);
    return fit;
}

QImage RenderThumbnail(const CImageObject& object, int box) {
    const CPixelBuffer* buffer = object.Buffer();
    if (!buffer || !buffer->Dib() || buffer->BitCount() != 32) return QImage();
    const ThumbnailFit fit =
        FitThumbnail(static_cast<int>(buffer->Width()), static_cast<int>(buffer->Height()), box);
    DibPtr scratch = CreateDib(fit.width, fit.height, 32, 0);
    if (!scratch) return QImage();
    // The checkerboard has to be there first, since the object is drawn over it with its
    // transparency.
    FillCheckerboard(scratch.get(), 255, 255, 255, 212, 212, 212, 0, 0);
    DrawScaled(scratch.get(), buffer->Dib(), {0, 0}, fit.scale, object.Transparency());
    QImage image(fit.width, fit.height, QImage::Format_RGB32);
    const ConstDib32View v = ConstView32(scratch.get());
    for (int y = 0; y < fit.height; ++y)
        std::memcpy(image.scanLine(y), v.Row(y), std::size_t{4} * fit.width);
    return image;
}

QString RowText(const CImageObject& object, bool details) {
    const QString name =
        QString::fromStdString(object.Buffer() ? object.Buffer()->Name() : std::string());
    if (!details) return name;
    const Size size = object.GetSize();
    return QStringLiteral(" %1\n(Left:%2,Top:%3)\n(Width:%4,Height:%5)")
        .arg(name)
        .arg(object.X())
        .arg(object.Y())
        .arg(size.width)
        .arg(size.height);
}

}  // namespace mirabel

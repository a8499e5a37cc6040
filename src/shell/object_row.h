// The geometry and the thumbnail of one row of the objects panel, apart from the widget so that
// tests and the benchmark reach them directly. k is the thumbnail size option (0 .. 5).
#pragma once

#include <QImage>
#include <QRect>
#include <QString>

namespace mirabel {

class CImageObject;

inline constexpr int kThumbnailSizeOptions = 6;

inline int RowHeight(int k) { return 36 + 16 * k; }
inline int ThumbnailBox(int k) { return 32 + 16 * k; }
// The list's horizontal scroll extent.
inline int RowExtent(int k) { return 252 + 16 * k; }

struct RowGeometry {
    QRect thumbnail;
    QRect eye;
    QRect lock;
    QRect properties;
    QRect text;
};
RowGeometry RowGeometryFor(const QRect& row, int k);

// The size a w x h image is drawn at in a box of the given side: scaled down to fit, never up,
// truncated; and the fixed-point scale (1/32768 units) that fills exactly that size.
struct ThumbnailFit {
    int width = 0;
    int height = 0;
    int scale = 32768;
};
ThumbnailFit FitThumbnail(int width, int height, int box);

// The object scaled into its thumbnail over the 8-pixel white and light gray checkerboard, with
// its transparency; null for an object without pixels. Made anew on every call.
QImage RenderThumbnail(const CImageObject& object, int box);

// The row's text: the name alone, or with position and size when details are shown.
QString RowText(const CImageObject& object, bool details);

}  // namespace mirabel

/*
 * Turns a pointer shape into a Qt cursor. CursorFor gives the arrow and the two drag shapes a
 * system cursor and hands the rest to Drawn, which paints a pixmap and pairs it with the hot spot
 * from PointerHotSpot. Nothing is cached, so each call for a drawn shape paints it again.
 */
#include "view/pointer_cursors.h"

#include <QPainter>
#include <QPixmap>

namespace mirabel {

namespace {

// A 32 x 32 pointer drawn in black with a white halo so it shows on any picture.
QCursor Drawn(PointerShape shape) {
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    // Runs the same drawing twice: a white line three pixels wide, then a black one of one pixel
    // over it, which leaves a white pixel on each side. The black pen stays set afterwards, and
    // the last two lines of MagicWand rely on that.
    auto stroke = [&p](auto draw) {
        p.setPen(QPen(Qt::white, 3));
        draw();
        p.setPen(QPen(Qt::black, 1));
        draw();
    };
    // The cross hairs and the I-beam are drawn relative to the hot spot and follow it. Eraser,
    // Bucket, Dropper and Pencil use fixed coordinates, so a changed hot spot there needs a
    // changed drawing too.
    const Point hot = PointerHotSpot(shape);
    auto crossHair = [&] {
        stroke([&] {
            p.drawLine(hot.x - 6, hot.y, hot.x + 6, hot.y);
            p.drawLine(hot.x, hot.y - 6, hot.x, hot.y + 6);
        });
    };
    switch (shape) {
        case PointerShape::RectSelect:
            crossHair();
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.drawRect(12, 12, 14, 10);
            break;
        case PointerShape::EllipseSelect:
            crossHair();
            p.setPen(QPen(Qt::black, 1, Qt::DashLine));
            p.drawEllipse(12, 12, 14, 10);
            break;
        case PointerShape::LassoSelect:
            crossHair();
            p.setPen(QPen(Qt::black, 1));
            p.drawEllipse(13, 11, 14, 9);
            p.drawLine(16, 19, 14, 26);
            break;
        case PointerShape::MagicWand:
            crossHair();
            stroke([&] { p.drawLine(13, 13, 26, 26); });
            p.drawLine(11, 9, 11, 11);
            p.drawLine(9, 11, 11, 11);
            break;
        case PointerShape::Eraser:
            stroke([&] { p.drawRect(6, 12, 14, 10); });
            // The outline runs along x 6 to 20 and y 12 to 22; filling x 7 to 12 and y 13 to 21
            // whitens the left part without touching it.
            p.fillRect(7, 13, 6, 9, Qt::white);
            break;
        case PointerShape::Bucket:
            stroke([&] {
                p.drawRect(10, 8, 12, 12);
                p.drawLine(8, 16, 8, 22);
            });
            break;
        case PointerShape::Dropper:
            stroke([&] {
                p.drawLine(8, 23, 20, 11);
                p.drawEllipse(19, 6, 6, 6);
            });
            break;
        case PointerShape::CrossHair:
            stroke([&] {
                p.drawLine(hot.x - 10, hot.y, hot.x + 10, hot.y);
                p.drawLine(hot.x, hot.y - 10, hot.x, hot.y + 10);
            });
            break;
        case PointerShape::Pencil:
            stroke([&] {
                p.drawLine(14, 20, 26, 8);
                p.drawLine(17, 21, 28, 10);
                p.drawLine(14, 20, 17, 21);
            });
            break;
        case PointerShape::TextInsert:
            stroke([&] {
                p.drawLine(hot.x, hot.y - 8, hot.x, hot.y + 8);
                p.drawLine(hot.x - 3, hot.y - 9, hot.x - 1, hot.y - 9);
                p.drawLine(hot.x + 1, hot.y - 9, hot.x + 3, hot.y - 9);
                p.drawLine(hot.x - 3, hot.y + 9, hot.x - 1, hot.y + 9);
                p.drawLine(hot.x + 1, hot.y + 9, hot.x + 3, hot.y + 9);
            });
            break;
        default:
            break;
    }
    // The painter has to let go of the pixmap before the cursor takes it.
    p.end();
    return QCursor(pixmap, hot.x, hot.y);
}

}  // namespace

QCursor CursorFor(PointerShape shape) {
    switch (shape) {
        case PointerShape::Arrow:
            return QCursor(Qt::ArrowCursor);
        case PointerShape::MoveSelection:
        case PointerShape::DragObjects:
            return QCursor(Qt::DragMoveCursor);
        default:
            return Drawn(shape);
    }
}

}  // namespace mirabel

/*
 * Shows a sampled colour as four read-only numbers and a painted swatch. ShowColor splits the
 * pixel, fills the fields and stores swatch_, then asks for a repaint; the event filter paints the
 * swatch from that stored colour. An invalid swatch_ is the mark for no colour.
 */
#include "shell/pick_color_page.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>

namespace mirabel {

CPickColorPage::CPickColorPage(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("pickColorPage"));
    swatchArea_ = new QWidget(this);
    swatchArea_->setObjectName(QStringLiteral("swatch"));
    swatchArea_->setFixedSize(48, 48);
    // Lets this page paint the plain child widget without a subclass for it.
    swatchArea_->installEventFilter(this);
    auto* grid = new QGridLayout;
    auto field = [&](int row, const QString& label, const char* name) {
        auto* edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        edit->setReadOnly(true);
        edit->setFixedWidth(40);
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(edit, row, 1);
        return edit;
    };
    red_ = field(0, QStringLiteral("Red:"), "red");
    green_ = field(1, QStringLiteral("Green:"), "green");
    blue_ = field(2, QStringLiteral("Blue:"), "blue");
    transparent_ = field(3, QStringLiteral("Transparent:"), "transparent");
    auto* layout = new QHBoxLayout(this);
    layout->addWidget(swatchArea_, 0, Qt::AlignTop);
    layout->addLayout(grid);
}

void CPickColorPage::ShowColor(std::uint32_t pixel) {
    // 0x80FF0000 gives a = 128, r = 255, g = 0 and b = 0, and the transparency field then shows
    // 127.
    const int a = int(pixel >> 24), r = int((pixel >> 16) & 0xFF), g = int((pixel >> 8) & 0xFF),
              b = int(pixel & 0xFF);
    transparent_->setText(QString::number(255 - a));
    if (a > 0) {
        red_->setText(QString::number(r));
        green_->setText(QString::number(g));
        blue_->setText(QString::number(b));
        swatch_ = QColor(r, g, b);
    } else {
        red_->clear();
        green_->clear();
        blue_->clear();
        // A default QColor is invalid, which the paint code tests to draw the crossed box.
        swatch_ = QColor();
    }
    swatchArea_->update();
}

bool CPickColorPage::eventFilter(QObject* watched, QEvent* event) {
    if (watched == swatchArea_ && event->type() == QEvent::Paint) {
        QPainter p(swatchArea_);
        // A one pixel outline reaches one pixel past the rectangle's width and height, so 48 x 48
        // is reduced to 47 x 47 to keep the right and bottom edges visible.
        const QRect r = swatchArea_->rect().adjusted(0, 0, -1, -1);
        if (swatch_.isValid()) {
            p.fillRect(r, swatch_);
        } else {
            // No colour: an empty box crossed out.
            p.fillRect(r, palette().window());
            p.drawLine(r.topLeft(), r.bottomRight());
        }
        p.drawRect(r);
        // Ends the paint event here, so the swatch's own handler does not run after it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace mirabel

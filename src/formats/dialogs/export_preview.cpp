/*
 * Fits an image into a fixed-size widget and paints it inside a sunken frame. SetImage keeps the
 * full-size image and scales a copy of it once; paintEvent only draws that copy, at the corner
 * ImageRect() gives.
 */
#include "formats/dialogs/export_preview.h"

#include <QPainter>
#include <QStyleOption>

#include "formats/dialogs/dib_image.h"

namespace mirabel {

CExportPreview::CExportPreview(QWidget* parent) : QWidget(parent) {
    setFixedSize(200, 150);
    setObjectName(QStringLiteral("exportPreview"));
}

// The margin of 2 matches the frame's line width, so the image gets at most 196 x 146.
QRect CExportPreview::ImageRect() const {
    return FitIntoArea(image_.width(), image_.height(), rect().adjusted(2, 2, -2, -2));
}

void CExportPreview::SetImage(QImage image) {
    // Stored first, because ImageRect() works from the new image's size.
    image_ = std::move(image);
    // Scaled once here, so painting is a plain copy.
    const QRect target = ImageRect();
    scaled_ = image_.isNull() || target.size() == image_.size()
                  ? image_
                  : image_.scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    ++renders_;
    update();
}

void CExportPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Base));
    if (!scaled_.isNull()) painter.drawImage(ImageRect().topLeft(), scaled_);
    QStyleOptionFrame frame;
    frame.initFrom(this);
    frame.frameShape = QFrame::Panel;
    frame.state |= QStyle::State_Sunken;
    frame.lineWidth = 2;
    style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
}

}  // namespace mirabel

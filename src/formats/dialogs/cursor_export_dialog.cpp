/*
 * Lets the user pick a save path for a cursor together with its hot spot and hands both back to
 * the caller; nothing is written to disk here. The current hot spot lives in the dialog, and
 * typing, spin arrows and clicks on the preview all end in CCursorExportDialog::SetHotSpot, which
 * brings the other controls into line. The preview widget only reports clicks and waits to be told
 * the new position. Zoom follows the same pattern: the free functions compute the next step and
 * SetZoom applies it to the preview and the buttons.
 */
#include "formats/dialogs/cursor_export_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollArea>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/digit_edit.h"
#include "controls/parse_integer.h"
#include "dispatch/dispatch.h"
#include "formats/dialogs/dib_image.h"
#include "formats/dialogs/save_dialog_setup.h"
#include "formats/dialogs/spin_arrows.h"
#include "model/picture.h"

namespace mirabel {

// Walks the steps -8, -4, -2, 1, 2, 4, 8, 16 and stays at 16. From -2 it goes straight to 1,
// because halving would give -1, which is not a step.
int CursorZoomIn(int zoom) {
    if (zoom >= 1) return std::min(zoom * 2, 16);
    if (zoom == -2) return 1;
    return zoom / 2;
}

// The reverse walk: 16 halves down to 1, then 1 jumps to -2 and doubling continues to -8, where
// std::max holds it.
int CursorZoomOut(int zoom) {
    if (zoom == 1) return -2;
    if (zoom < 0) return std::max(zoom * 2, -8);
    return zoom / 2;
}

// The inner max keeps an empty picture at 0. A 32 x 32 picture gives (1, 8), a 1 x 4 picture gives
// (0, 3).
Point InitialHotSpot(int w, int h) {
    return {std::min(1, std::max(0, w - 1)), std::min(8, std::max(0, h - 1))};
}

CHotSpotPreview::CHotSpotPreview(QImage image, QWidget* parent)
    : QWidget(parent), image_(std::move(image)) {
    setObjectName(QStringLiteral("hotSpotPreview"));
    setCursor(Qt::CrossCursor);
    setFixedSize(ZoomedSize());
}

QSize CHotSpotPreview::ZoomedSize() const {
    // An empty image counts as 1 x 1, and reduced sizes never drop below one pixel: 100 pixels at
    // -8 give 12, 5 pixels give 1.
    const int w = std::max(1, image_.width()), h = std::max(1, image_.height());
    if (zoom_ >= 1) return {w * zoom_, h * zoom_};
    return {std::max(1, w / -zoom_), std::max(1, h / -zoom_)};
}

QPoint CHotSpotPreview::ToWidget(Point p) const {
    if (zoom_ >= 1) return {p.x * zoom_, p.y * zoom_};
    return {p.x / -zoom_, p.y / -zoom_};
}

void CHotSpotPreview::SetZoom(int zoom) {
    zoom_ = zoom;
    // paintEvent stretches the image over the whole widget, so the widget's size is what carries
    // out the zoom. It also tells the surrounding scroll area how far it can scroll.
    setFixedSize(ZoomedSize());
    update();
}

void CHotSpotPreview::SetHotSpot(Point p) {
    hotSpot_ = p;
    update();
}

void CHotSpotPreview::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.drawImage(rect(), image_);
    // The mark: a small cross over the hot spot's pixel, visible on light and dark pixels.
    const QPoint c = ToWidget(hotSpot_) + (zoom_ > 1 ? QPoint(zoom_ / 2, zoom_ / 2) : QPoint());
    // The wide white stroke has to come first; the thin black one on top then leaves a white
    // border on both sides.
    for (const auto& [color, width] : {std::pair{QColor(Qt::white), 3}, {QColor(Qt::black), 1}}) {
        painter.setPen(QPen(color, width));
        painter.drawLine(c.x() - 6, c.y(), c.x() + 6, c.y());
        painter.drawLine(c.x(), c.y() - 6, c.x(), c.y() + 6);
    }
}

void CHotSpotPreview::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    // The inverse of ToWidget: position 13 is pixel 3 at zoom 4 and pixel 52 at zoom -4.
    Point p = zoom_ >= 1 ? Point{pos.x() / zoom_, pos.y() / zoom_}
                         : Point{pos.x() * -zoom_, pos.y() * -zoom_};
    // toPoint rounds, so a press at the very edge can land one step outside the picture. The inner
    // max keeps the upper bound from falling below 0, as std::clamp requires.
    p.x = std::clamp(p.x, 0, std::max(0, image_.width() - 1));
    p.y = std::clamp(p.y, 0, std::max(0, image_.height() - 1));
    emit hotSpotClicked(p);
}

CCursorExportDialog::CCursorExportDialog(const CPicture& picture, const QString& filter,
                                         const QString& defaultExtension, const QString& proposed,
                                         QWidget* parent)
    : QFileDialog(parent),
      width_(std::max(1, picture.canvasWidth)),
      height_(std::max(1, picture.canvasHeight)) {
    SetUpSaveDialog(*this, filter, defaultExtension, proposed);
    hotSpot_ = InitialHotSpot(width_, height_);

    auto* pane = new QGroupBox(this);
    pane->setObjectName(QStringLiteral("exportOptions"));
    auto* row = new QHBoxLayout(pane);
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Define HotSpot:"), pane), 0, 0, 1, 3);
    auto makeField = [&](const char* label, int line, int maximum, CDigitEdit*& edit,
                         QSpinBox*& spin) {
        edit = new CDigitEdit(pane);
        edit->SetRange(0, maximum);
        spin = new SpinArrows(pane);
        spin->setRange(0, maximum);
        auto* text = new QLabel(QString::fromLatin1(label), pane);
        text->setBuddy(edit);
        fields->addWidget(text, line, 0);
        fields->addWidget(edit, line, 1);
        fields->addWidget(spin, line, 2);
    };
    // The last valid coordinate is the size minus one; the sizes are at least 1, so neither range
    // is ever negative.
    makeField("X:", 1, width_ - 1, xEdit_, xSpin_);
    makeField("Y:", 2, height_ - 1, yEdit_, ySpin_);
    xEdit_->setObjectName(QStringLiteral("hotSpotX"));
    yEdit_->setObjectName(QStringLiteral("hotSpotY"));
    zoomIn_ = new QToolButton(pane);
    zoomIn_->setText(QStringLiteral("+"));
    zoomIn_->setToolTip(QStringLiteral("Zoom in"));
    zoomOut_ = new QToolButton(pane);
    zoomOut_->setText(QStringLiteral("-"));
    zoomOut_->setToolTip(QStringLiteral("Zoom out"));
    actual_ = new QToolButton(pane);
    actual_->setText(QStringLiteral("1:1"));
    actual_->setToolTip(QStringLiteral("Actual size"));
    auto* zoomRow = new QHBoxLayout;
    zoomRow->addWidget(zoomIn_);
    zoomRow->addWidget(zoomOut_);
    zoomRow->addWidget(actual_);
    zoomRow->addStretch(1);
    fields->addLayout(zoomRow, 3, 0, 1, 3);
    fields->setRowStretch(4, 1);
    row->addLayout(fields);

    const DibPtr canvas = ExportCanvas(picture, 0xFFFFFF);
    // The preview gets its own image, so the canvas block may be freed when the constructor ends.
    // setWidget below takes ownership of the widget, hence no parent here.
    preview_ = new CHotSpotPreview(DibToImage(canvas.get()));
    scroll_ = new QScrollArea(pane);
    scroll_->setFixedSize(204, 154);
    scroll_->setAlignment(Qt::AlignCenter);
    scroll_->setWidget(preview_);
    row->addWidget(scroll_);
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(pane, grid->rowCount(), 0, 1, grid->columnCount());

    // textEdited fires for typing but not for setText, so SetHotSpot can fill the edits without
    // coming back here. Passing false leaves the text alone while the user is typing in it.
    connect(xEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        int v = 0;
        ParseInteger(text, v);
        SetHotSpot({std::clamp(v, 0, width_ - 1), hotSpot_.y}, false);
    });
    connect(yEdit_, &QLineEdit::textEdited, this, [this](const QString& text) {
        int v = 0;
        ParseInteger(text, v);
        SetHotSpot({hotSpot_.x, std::clamp(v, 0, height_ - 1)}, false);
    });
    connect(xSpin_, &QSpinBox::valueChanged, this, [this](int v) {
        SetHotSpot({v, hotSpot_.y}, true);
    });
    connect(ySpin_, &QSpinBox::valueChanged, this, [this](int v) {
        SetHotSpot({hotSpot_.x, v}, true);
    });
    connect(preview_, &CHotSpotPreview::hotSpotClicked, this,
            [this](Point p) { SetHotSpot(p, true); });
    connect(zoomIn_, &QToolButton::clicked, this,
            [this] { SetZoom(CursorZoomIn(preview_->zoom())); });
    connect(zoomOut_, &QToolButton::clicked, this,
            [this] { SetZoom(CursorZoomOut(preview_->zoom())); });
    connect(actual_, &QToolButton::clicked, this, [this] { SetZoom(1); });
    // Needs the preview, edits and spins to exist, as SetHotSpot writes to all of them; this fills
    // in their first values.
    SetHotSpot(hotSpot_, true);
    SetZoom(1);
}

void CCursorExportDialog::SetHotSpot(Point p, bool updateEdits) {
    hotSpot_ = p;
    preview_->SetHotSpot(p);
    // Without the blockers setValue would emit valueChanged and call SetHotSpot again with
    // updateEdits true, rewriting the edit the user is typing in.
    const QSignalBlocker bx(xSpin_), by(ySpin_);
    xSpin_->setValue(p.x);
    ySpin_->setValue(p.y);
    if (updateEdits) {
        xEdit_->setText(QString::number(p.x));
        yEdit_->setText(QString::number(p.y));
    }
}

void CCursorExportDialog::SetZoom(int zoom) {
    preview_->SetZoom(zoom);
    // The same limits at which CursorZoomIn and CursorZoomOut stop.
    zoomIn_->setEnabled(zoom < 16);
    zoomOut_->setEnabled(zoom > -8);
    actual_->setEnabled(zoom != 1);
}

}  // namespace mirabel

/*
 * A file-open dialog with an added column that shows the selected file's image, canvas size and
 * colour depth. A selection change loads the file into scratch_, from which the labels are filled
 * and the preview area takes its image. The area is handed scratch_ and previewOn_ by reference,
 * so the dialog changes those first and then calls Reload. The check box flips previewOn_ and
 * writes it to the settings, where the next dialog picks it up.
 */
#include "formats/dialogs/browse_image_dialog.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include <algorithm>

#include "dispatch/dispatch.h"
#include "formats/dialogs/dib_image.h"
#include "formats/dialogs/follow_selection.h"
#include "formats/dialogs/save_dialog_setup.h"
#include "formats/dialogs/value_rows.h"
#include "platform/framework/file_dialog.h"
#include "platform/settings/settings.h"

namespace mirabel {

namespace {

// Takes the first object that has pixels, skipping those without a buffer or block; null when
// there is none. The pointer belongs to the picture and must not be used after the picture is
// reset or reloaded.
const std::uint8_t* FirstImage(const CPicture& picture) {
    for (const auto& o : picture.objects)
        if (o->Buffer() && o->Buffer()->Dib()) return o->Buffer()->Dib();
    return nullptr;
}

// A sign of -1 darkens and 1 lightens. A face of 240, 240, 240 gives 158, 155, 158 or, clamped,
// 255, 255, 255.
QColor Shifted(const QColor& face, int sign) {
    return QColor(std::clamp(face.red() + sign * 82, 0, 255),
                  std::clamp(face.green() + sign * 85, 0, 255),
                  std::clamp(face.blue() + sign * 82, 0, 255));
}

}  // namespace

// Up to 8 bits the text is a number of colours: 1 gives "2", 4 gives "16", 8 gives "256". Above
// that it is a name, with 16 set apart from 24 and 32.
QString ColorDepthText(int bitCount) {
    if (bitCount > 8)
        return bitCount == 16 ? QStringLiteral("Hicolor") : QStringLiteral("Truecolor");
    return QString::number(1 << std::max(0, bitCount));
}

CPreviewArea::CPreviewArea(const CPicture& picture, const bool& enabled, QWidget* parent)
    : QWidget(parent), picture_(picture), enabled_(enabled) {
    setObjectName(QStringLiteral("previewArea"));
    setFixedSize(164, 164);
}

// Needed after each change of the picture, because painting uses image_ and does not look at the
// picture again.
void CPreviewArea::Reload() {
    image_ = DibToImage(FirstImage(picture_));
    update();
}

// Leaves 160 x 160 of the fixed 164 x 164 widget for the image.
QRect CPreviewArea::ImageRect() const {
    return FitIntoArea(image_.width(), image_.height(), rect().adjusted(2, 2, -2, -2));
}

void CPreviewArea::paintEvent(QPaintEvent*) {
    // With the preview off not even the border is drawn.
    if (!enabled_) return;
    QPainter painter(this);
    if (!image_.isNull()) painter.drawImage(ImageRect(), image_);
    const QColor face = palette().color(QPalette::Button);
    const QColor dark = Shifted(face, -1), light = Shifted(face, 1);
    // Two nested outlines make the sunken edge, dark at the top and left, light at the bottom and
    // right. The light lines come second and so own the two corners they share with the dark ones.
    for (int inset = 0; inset < 2; ++inset) {
        const QRect r = rect().adjusted(inset, inset, -1 - inset, -1 - inset);
        painter.setPen(dark);
        painter.drawLine(r.topLeft(), r.topRight());
        painter.drawLine(r.topLeft(), r.bottomLeft());
        painter.setPen(light);
        painter.drawLine(r.bottomLeft(), r.bottomRight());
        painter.drawLine(r.topRight(), r.bottomRight());
    }
}

CBrowseImageDialog::CBrowseImageDialog(AppSettings& settings, const QString& caption,
                                       const QString& filter, bool multiple, QWidget* parent)
    : QFileDialog(parent, caption), settings_(settings), previewOn_(settings.PreviewPic != 0) {
    // The frame below is put into the dialog's own grid layout, which exists only in Qt's widget
    // version of the dialog.
    setOption(QFileDialog::DontUseNativeDialog, true);
    setAcceptMode(QFileDialog::AcceptOpen);
    setFileMode(multiple ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    setNameFilters(ConvertFilter(filter));

    auto* frame = new QGroupBox(this);
    frame->setObjectName(QStringLiteral("previewFrame"));
    auto* column = new QVBoxLayout(frame);
    area_ = new CPreviewArea(scratch_, previewOn_, frame);
    column->addWidget(area_, 0, Qt::AlignHCenter);
    auto* values = new QGridLayout;
    width_ = AddValueRow(values, frame, "Width:", 0);
    height_ = AddValueRow(values, frame, "Height:", 1);
    colors_ = AddValueRow(values, frame, "# Colors:", 2);
    column->addLayout(values);
    box_ = new QCheckBox(QStringLiteral("Show &preview"), frame);
    box_->setChecked(previewOn_);
    column->addWidget(box_);
    column->addStretch(1);
    // Adds a new last column spanning all the existing rows, leaving Qt's own widgets where they
    // are.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(frame, 0, grid->columnCount(), grid->rowCount(), 1);
    // The preview column takes room from the file list: open wide enough that the list
    // still shows names, sizes and dates in full.
    resize(860, 480);
    FitFileColumns(*this);

    FollowSelection(*this, [this](const QString& path) { OnSelectionChanged(path); });
    // clicked comes from the user and not from setChecked, so the flag flips once per click and
    // stays in step with the box.
    connect(box_, &QCheckBox::clicked, this, [this] {
        previewOn_ = !previewOn_;
        settings_.PreviewPic = previewOn_ ? 1 : 0;
        if (previewOn_)
            ShowPreview(current_);
        else
            ClearPreview();
    });
}

QString CBrowseImageDialog::widthText() const { return width_->text(); }
QString CBrowseImageDialog::heightText() const { return height_->text(); }
QString CBrowseImageDialog::colorsText() const { return colors_->text(); }

void CBrowseImageDialog::OnSelectionChanged(const QString& path) {
    // Remembered even while the preview is off, so that switching it on can show the file already
    // selected.
    current_ = path;
    if (previewOn_) ShowPreview(path);
}

void CBrowseImageDialog::ShowPreview(const QString& path) {
    const std::uint8_t* dib = nullptr;
    if (!path.isEmpty() && QFileInfo(path).isFile() &&
        LoadPreviewImage(scratch_, path.toStdString()))
        dib = FirstImage(scratch_);
    // An empty path, a folder, a failed load and a picture without pixels all end here, so values
    // of the previous file never stay on show.
    if (!dib) {
        ClearPreview();
        return;
    }
    // The size is that of the whole canvas, while the colour depth is that of the first image in
    // it.
    width_->setText(QString::number(scratch_.canvasWidth));
    height_->setText(QString::number(scratch_.canvasHeight));
    colors_->setText(ColorDepthText(DibBitCount(dib)));
    area_->Reload();
}

void CBrowseImageDialog::ClearPreview() {
    // Must precede Reload, which would otherwise fetch the old image again.
    scratch_.Reset();
    width_->clear();
    height_->clear();
    colors_->clear();
    area_->Reload();
}

}  // namespace mirabel

/*
 * Provides the save dialog shared by several export formats, with a pane holding a preview, space
 * for format options and a fill colour. The fill colour drives the rest: a change goes through
 * OnFillColor to RefreshPreview, which shows what RenderPreview returns, and that in turn builds
 * on the merged canvas cached by Canvas. StoreOptions writes the colour to the settings once the
 * caller has accepted the dialog. A second constructor builds the pane without preview and fill
 * colour, so the methods test those pointers.
 */
#include "formats/dialogs/export_file_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "controls/color_button.h"
#include "dispatch/dispatch.h"
#include "formats/dialogs/dib_image.h"
#include "formats/dialogs/export_preview.h"
#include "formats/dialogs/save_dialog_setup.h"
#include "model/composite.h"
#include "model/dib_convert.h"
#include "model/picture.h"
#include "platform/settings/settings.h"

namespace mirabel {

CExportFileDialog::CExportFileDialog(const CPicture& picture, const AppSettings& settings,
                                     const QString& filter, const QString& defaultExtension,
                                     const QString& proposed, QWidget* parent)
    : QFileDialog(parent), picture_(picture) {
    // Must be set before BuildPane, which hands it to the button. The mask matches the one in
    // OnFillColor, so the comparison there sees only colour bytes.
    fillColor_ = static_cast<std::uint32_t>(settings.DefaultBackgroundColor) & 0x00FFFFFFu;
    SetUpSaveDialog(*this, filter, defaultExtension, proposed);
    BuildPane(true);
}

CExportFileDialog::CExportFileDialog(const CPicture& picture, const QString& filter,
                                     const QString& defaultExtension, const QString& proposed,
                                     QWidget* parent, NoFillColor)
    : QFileDialog(parent), picture_(picture) {
    // This variant leaves preview_ and fillButton_ unset, which turns RefreshPreview and
    // StoreOptions into no-ops.
    SetUpSaveDialog(*this, filter, defaultExtension, proposed);
    BuildPane(false);
}

void CExportFileDialog::BuildPane(bool withFill) {
    pane_ = new QGroupBox(this);
    pane_->setObjectName(QStringLiteral("exportOptions"));
    auto* column = new QVBoxLayout(pane_);
    if (withFill) {
        preview_ = new CExportPreview(pane_);
        column->addWidget(preview_, 0, Qt::AlignHCenter);
    }
    // Left empty here; its place between the preview and the fill row is fixed now, so widgets
    // added later still appear there.
    options_ = new QVBoxLayout;
    column->addLayout(options_);
    if (withFill) {
        auto* row = new QHBoxLayout;
        auto* label = new QLabel(QStringLiteral("Fill Color:"), pane_);
        fillButton_ = new CColorButton(pane_);
        fillButton_->setObjectName(QStringLiteral("fillColor"));
        fillButton_->setMinimumWidth(80);
        // Set before the signal is connected, so the starting colour does not count as a change.
        fillButton_->SetColorRef(static_cast<int>(fillColor_));
        label->setBuddy(fillButton_);
        row->addWidget(label);
        row->addWidget(fillButton_);
        row->addStretch(1);
        column->addLayout(row);
        connect(fillButton_, &CColorButton::colorChanged, this, &CExportFileDialog::OnFillColor);
    }
    // The widget-based dialog lays its controls out in a grid; the pane spans its width below.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(pane_, grid->rowCount(), 0, 1, grid->columnCount());
}

void CExportFileDialog::OnFillColor(int colorRef) {
    const auto color = static_cast<std::uint32_t>(colorRef) & 0x00FFFFFFu;
    // Picking the same colour again would only merge and render the same picture.
    if (color == fillColor_) return;
    fillColor_ = color;
    RefreshPreview();
}

const std::uint8_t* CExportFileDialog::Canvas() const {
    // The canvas is merged again only when there is none yet or the fill colour has changed. The
    // block stays owned by the dialog, so the returned pointer is good only until a later call
    // rebuilds it; a failed merge returns null and is tried again next time.
    if (!canvas_ || canvasColor_ != fillColor_) {
        canvas_ = ExportCanvas(picture_, fillColor_);
        canvasColor_ = fillColor_;
    }
    return canvas_.get();
}

// Returns a block the caller owns, reduced to the preview's size less a 2-pixel margin on each
// side. A canvas that already fits, or a dialog without a preview, yields a full-size copy.
DibPtr CExportFileDialog::PreviewSizedCanvas() const {
    const std::uint8_t* canvas = Canvas();
    if (!canvas || !preview_) return canvas ? CopyDib(canvas) : nullptr;
    const QRect target =
        FitIntoArea(DibWidth(canvas), DibHeight(canvas), preview_->rect().adjusted(2, 2, -2, -2));
    if (target.width() == DibWidth(canvas) && target.height() == DibHeight(canvas))
        return CopyDib(canvas);
    // The target already has the right proportions from FitIntoArea, so the aspect ratio need not
    // be kept again here.
    const QImage scaled =
        DibToImage(canvas).scaled(target.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    DibPtr small = CreateFilledDib(scaled.width(), scaled.height(), 0, 255);
    if (!small) return nullptr;
    const Dib32View view = View32(small.get());
    // Copied row by row through the view, because the image and the block may order their rows
    // differently.
    for (int y = 0; y < scaled.height(); ++y) {
        const auto* line = reinterpret_cast<const std::uint32_t*>(scaled.constScanLine(y));
        std::copy(line, line + scaled.width(), view.Row(y));
    }
    return small;
}

// Hands out a copy because the canvas itself must stay in the cache.
DibPtr CExportFileDialog::RenderPreview() const {
    const std::uint8_t* canvas = Canvas();
    return canvas ? CopyDib(canvas) : nullptr;
}

void CExportFileDialog::RefreshPreview() {
    if (!preview_) return;
    const DibPtr dib = RenderPreview();
    // A failed render passes null on, and DibToImage turns that into a null image for the preview.
    preview_->SetImage(DibToImage(dib.get()));
}

void CExportFileDialog::showEvent(QShowEvent* event) {
    // The first rendering waits until the dialog is shown; showing it again keeps the image it
    // already has.
    if (preview_ && preview_->renderCount() == 0) RefreshPreview();
    QFileDialog::showEvent(event);
}

void CExportFileDialog::StoreOptions(AppSettings& settings) const {
    // Without a fill button the user chose no colour, so the stored background stays as it was.
    if (fillButton_) settings.DefaultBackgroundColor = static_cast<std::int32_t>(fillColor_);
}

}  // namespace mirabel

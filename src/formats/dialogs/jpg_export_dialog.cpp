/*
 * Lets the user pick a JPEG quality with an edit, spin arrows and a slider, and shows what that
 * quality does to the picture. Moving the slider sets the quality at once and renders the preview
 * again. The edit and the arrows change only text, which accept() parses and checks. StoreOptions
 * writes the quality held in the member, not the text in the edit.
 */
#include "formats/dialogs/jpg_export_dialog.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>

#include <algorithm>
#include <vector>

#include "controls/parse_integer.h"
#include "dispatch/dispatch.h"
#include "effects/depth.h"
#include "formats/dialogs/spin_arrows.h"
#include "platform/codec/codec.h"
#include "platform/framework/message_box.h"
#include "platform/settings/settings.h"

namespace mirabel {

CJpgExportDialog::CJpgExportDialog(const CPicture& picture, const AppSettings& settings,
                                   const QString& filter, const QString& defaultExtension,
                                   const QString& proposed, QWidget* parent)
    : CExportFileDialog(picture, settings, filter, defaultExtension, proposed, parent) {
    // Pulls a stored value into the range, so 0 becomes 1 and 250 becomes 100, and the edit, spin
    // and slider all start from the same number.
    quality_ = std::clamp(settings.JPGQuality, 1, 100);
    QWidget* pane = optionsPane();
    // A plain edit: the range is checked on OK, as the dialog's data exchange does.
    field_.edit = new QLineEdit(QString::number(quality_), pane);
    field_.spin = new SpinArrows(pane);
    field_.spin->setRange(1, 100);
    field_.spin->setValue(quality_);
    field_.edit->setObjectName(QStringLiteral("quality"));
    field_.edit->setMaximumWidth(60);
    slider_ = new QSlider(Qt::Horizontal, pane);
    slider_->setObjectName(QStringLiteral("qualitySlider"));
    slider_->setRange(1, 100);
    slider_->setSingleStep(1);
    slider_->setPageStep(10);
    slider_->setTickInterval(10);
    slider_->setTickPosition(QSlider::TicksBelow);
    slider_->setValue(quality_);

    auto* grid = new QGridLayout;
    auto* label = new QLabel(QStringLiteral("Quality:"), pane);
    label->setBuddy(field_.edit);
    grid->addWidget(label, 0, 0);
    grid->addWidget(field_.edit, 0, 1);
    grid->addWidget(field_.spin, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Best compression"), pane), 1, 0);
    grid->addWidget(slider_, 1, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Best quality"), pane), 1, 3);
    optionsLayout()->addLayout(grid);

    // The slider's steps keep inside 1..100; the value becomes the quality and the edit's text.
    connect(slider_, &QSlider::valueChanged, this, [this](int v) {
        SetQuality(v);
        // Keeps the spin's own handler quiet, which would otherwise write the edit's text a second
        // time.
        const QSignalBlocker block(field_.spin);
        field_.edit->setText(QString::number(quality_));
        field_.spin->setValue(quality_);
    });
    // The spin changes only the edit's text; OK takes the text.
    connect(field_.spin, &QSpinBox::valueChanged, this,
            [this](int v) { field_.edit->setText(QString::number(v)); });
}

void CJpgExportDialog::SetQuality(int quality) {
    quality = std::clamp(quality, 1, 100);
    // The preview costs a full encode and decode, so an unchanged quality returns before it.
    if (quality == quality_) return;
    quality_ = quality;
    RefreshPreview();
}

void CJpgExportDialog::accept() {
    int v = 0;
    const QString text = field_.edit->text().trimmed();
    // The text decides, not the slider or the spin: "0", "101" or an empty field brings the
    // message, and the dialog stays open with the text selected for retyping.
    if (!ParseInteger(text, v) || text.isEmpty() || v < 1 || v > 100) {
        const QString message = QStringLiteral("Please enter an integer between 1 and 100.");
        if (showError_)
            showError_(this, message);
        else
            AppMessageBox(message, QString(), MessageIcon::Warning, MessageButtons::Ok, this);
        field_.edit->setFocus();
        field_.edit->selectAll();
        return;
    }
    // Set without SetQuality, so accepting renders no new preview. The base call still runs the
    // file dialog's own checks and can keep the dialog open.
    quality_ = v;
    CExportFileDialog::accept();
}

DibPtr CJpgExportDialog::RenderPreview() const {
    // What the JPEG writer keeps of the picture: encoded at the quality and decoded again.
    const std::uint8_t* canvas = Canvas();
    if (!canvas) return nullptr;
    // The encoder is given 24-bit pixels. If the conversion, the encoding or the decoding fails, a
    // copy of the canvas is shown instead; it must be a copy because the base class keeps the
    // canvas for the next rendering.
    DibPtr rgb = ConvertTo24Bit(canvas, nullptr, 0);
    if (!rgb) return CopyDib(canvas);
    std::vector<std::uint8_t> bytes;
    if (!EncodeJpeg(rgb.get(), quality_, bytes)) return CopyDib(canvas);
    DibPtr decoded = LoadJpegMemory(bytes.data(), bytes.size());
    return decoded ? std::move(decoded) : CopyDib(canvas);
}

void CJpgExportDialog::StoreOptions(AppSettings& settings) const {
    CExportFileDialog::StoreOptions(settings);
    settings.JPGQuality = quality_;
}

}  // namespace mirabel

/*
 * Asks how a layered PSD file should be opened and carries the answer back in a PsdOpenSettings.
 * Ask() fills the dialog from the current settings, runs it modally and replaces them only after
 * OK. The dialog keeps no separate copy of the choices: answers() reads them from the buttons when
 * it is called.
 */
#include "formats/dialogs/psd_open_fashion_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QStyle>
#include <QVBoxLayout>

namespace mirabel {

CPsdOpenFashionDialog::CPsdOpenFashionDialog(const PsdOpenSettings& settings, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(QStringLiteral("Open PSD File..."));
    auto* icon = new QLabel(this);
    const int size = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxQuestion).pixmap(size, size));
    auto* text = new QLabel(
        QStringLiteral("This PSD file consists of more than one layer. These layers can be "
                       "imported as objects or the composite image can be import as a single "
                       "image.Which should you choose?"),
        this);
    text->setWordWrap(true);
    text->setMinimumWidth(320);

    auto* group = new QGroupBox(QStringLiteral("Layers"), this);
    // Sharing one parent makes the two buttons exclusive. A psdOpenFashion of 1 checks the
    // composite, and any other value checks the layers.
    layers_ = new QRadioButton(QStringLiteral("Import these layers as objects"), group);
    composite_ = new QRadioButton(
        QStringLiteral("Import composite image or the first  layer as a single image"), group);
    (settings.psdOpenFashion == 1 ? composite_ : layers_)->setChecked(true);
    auto* radios = new QVBoxLayout(group);
    radios->addWidget(layers_);
    radios->addWidget(composite_);

    showTip_ = new QCheckBox(QStringLiteral("Show this tip next time"), this);
    showTip_->setChecked(settings.showPsdOpenFashionTip != 0);
    // There is no Cancel button; Escape or closing the window rejects the dialog.
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);

    auto* top = new QHBoxLayout;
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addWidget(text, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addWidget(showTip_);
    bottom->addStretch(1);
    bottom->addWidget(buttons);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(group);
    layout->addLayout(bottom);
}

// Gives both fields as 0 or 1 whatever was stored before: a psdOpenFashion of 2 shows as layers
// and comes back as 0.
PsdOpenSettings CPsdOpenFashionDialog::answers() const {
    PsdOpenSettings s;
    s.psdOpenFashion = composite_->isChecked() ? 1 : 0;
    s.showPsdOpenFashionTip = showTip_->isChecked() ? 1 : 0;
    return s;
}

bool PsdOpenQuestion::Ask(PsdOpenSettings& settings) {
    // The parent is asked for at each question, so it may differ between calls; with no function
    // set the dialog has no parent.
    CPsdOpenFashionDialog dialog(settings, parent_ ? parent_() : nullptr);
    // After a rejection the settings stay untouched, the tip switch included.
    if (dialog.exec() != QDialog::Accepted) return false;
    settings = dialog.answers();
    return true;
}

}  // namespace mirabel

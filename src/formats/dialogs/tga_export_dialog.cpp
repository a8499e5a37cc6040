/*
 * Adds two check boxes to the export dialog's options pane and keeps their states as plain flags.
 * The constructor reads the flags from the settings, the toggled signals keep them current, and
 * StoreOptions writes them back after the base class has stored its own options. Neither handler
 * renders the preview again, as the picture shown does not depend on them.
 */
#include "formats/dialogs/tga_export_dialog.h"

#include <QCheckBox>
#include <QGroupBox>
#include <QVBoxLayout>

#include "platform/settings/settings.h"

namespace mirabel {

CTgaExportDialog::CTgaExportDialog(const CPicture& picture, const AppSettings& settings,
                                   const QString& filter, const QString& defaultExtension,
                                   const QString& proposed, QWidget* parent)
    : CExportFileDialog(picture, settings, filter, defaultExtension, proposed, parent),
      rle_(settings.TGAEncodingRLE != 0),
      bottomUp_(settings.BottomUpOrientation != 0) {
    auto* group = new QGroupBox(QStringLiteral("Encoding Options"), optionsPane());
    auto* column = new QVBoxLayout(group);
    rleBox_ = new QCheckBox(QStringLiteral("&Compress Using RLE"), group);
    bottomUpBox_ = new QCheckBox(QStringLiteral("&Bottom-up Orientation"), group);
    // The flags already hold these values, so the handlers need not be connected yet.
    rleBox_->setChecked(rle_);
    bottomUpBox_->setChecked(bottomUp_);
    column->addWidget(rleBox_);
    column->addWidget(bottomUpBox_);
    optionsLayout()->addWidget(group);
    connect(rleBox_, &QCheckBox::toggled, this, [this](bool on) { rle_ = on; });
    connect(bottomUpBox_, &QCheckBox::toggled, this, [this](bool on) { bottomUp_ = on; });
}

void CTgaExportDialog::StoreOptions(AppSettings& settings) const {
    CExportFileDialog::StoreOptions(settings);
    settings.TGAEncodingRLE = rle_ ? 1 : 0;
    settings.BottomUpOrientation = bottomUp_ ? 1 : 0;
}

}  // namespace mirabel

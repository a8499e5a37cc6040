// The TGA save dialog: "Encoding Options" with "&Compress Using RLE" and "&Bottom-up
// Orientation". Both are lossless, so the preview is the merged picture.
#pragma once

#include "formats/dialogs/export_file_dialog.h"

class QCheckBox;

namespace mirabel {

class CTgaExportDialog : public CExportFileDialog {
    Q_OBJECT
public:
    CTgaExportDialog(const CPicture& picture, const AppSettings& settings, const QString& filter,
                     const QString& defaultExtension, const QString& proposed,
                     QWidget* parent = nullptr);

    bool rle() const { return rle_; }
    bool bottomUp() const { return bottomUp_; }
    // The writer's flags: RLE in bit 0, bottom-up in bit 1.
    std::uint32_t flags() const { return (rle_ ? 1u : 0u) | (bottomUp_ ? 2u : 0u); }
    QCheckBox* rleBox() const { return rleBox_; }
    QCheckBox* bottomUpBox() const { return bottomUpBox_; }
    void StoreOptions(AppSettings& settings) const override;

private:
    bool rle_ = true;
    bool bottomUp_ = false;
    QCheckBox* rleBox_ = nullptr;
    QCheckBox* bottomUpBox_ = nullptr;
};

}  // namespace mirabel

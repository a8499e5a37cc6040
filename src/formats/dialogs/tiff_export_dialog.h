// The TIFF save dialog: the "Compression" group of radio buttons, one per TIFF compression code.
// The preview of the lossy and bilevel codes is the file the writer makes, read back.
#pragma once

#include <vector>

#include "formats/dialogs/export_file_dialog.h"

class QRadioButton;

namespace mirabel {

class CTiffExportDialog : public CExportFileDialog {
    Q_OBJECT
public:
    CTiffExportDialog(const CPicture& picture, const AppSettings& settings, const QString& filter,
                      const QString& defaultExtension, const QString& proposed,
                      QWidget* parent = nullptr);

    std::uint32_t compression() const { return compression_; }
    // The button of a compression code, or null.
    QRadioButton* Button(std::uint32_t code) const;
    void StoreOptions(AppSettings& settings) const override;

protected:
    DibPtr RenderPreview() const override;

private:
    std::uint32_t compression_ = 1;
    std::vector<std::pair<std::uint32_t, QRadioButton*>> buttons_;
};

}  // namespace mirabel

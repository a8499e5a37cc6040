// The BMP save dialog: the "Colors" group of colour modes, always starting at "True Colors";
// the preview is the picture reduced exactly as the BMP export reduces it.
#pragma once

#include <vector>

#include "dispatch/dispatch.h"
#include "formats/dialogs/export_file_dialog.h"

class QRadioButton;

namespace mirabel {

class CBmpExportDialog : public CExportFileDialog {
    Q_OBJECT
public:
    CBmpExportDialog(const CPicture& picture, const AppSettings& settings, const QString& filter,
                     const QString& defaultExtension, const QString& proposed,
                     QWidget* parent = nullptr);

    BmpColors colors() const { return colors_; }
    QRadioButton* Button(BmpColors mode) const;

protected:
    DibPtr RenderPreview() const override;

private:
    BmpColors colors_ = BmpColors::kTrueColors;
    std::vector<std::pair<BmpColors, QRadioButton*>> buttons_;
};

}  // namespace mirabel

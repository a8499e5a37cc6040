// The save dialog of the exports with an options pane: Qt's widget-based file dialog with the
// pane below its standard controls. The pane shows the export preview (the picture merged onto
// the fill colour as it will be written) above the format's options, and the "Fill Color"
// button. PNG and PCX use it as it is; the JPG, TGA, TIFF and BMP dialogs add their options.
#pragma once

#include <QFileDialog>

#include <cstdint>

#include "dib/dib.h"

class QVBoxLayout;

namespace mirabel {

class CColorButton;
class CExportPreview;
class CPicture;
struct AppSettings;

class CExportFileDialog : public QFileDialog {
    Q_OBJECT
public:
    // The fill colour starts from DefaultBackgroundColor. filter and defaultExtension as for
    // SetUpSaveDialog.
    CExportFileDialog(const CPicture& picture, const AppSettings& settings, const QString& filter,
                      const QString& defaultExtension, const QString& proposed,
                      QWidget* parent = nullptr);

    std::uint32_t fillColor() const { return fillColor_; }
    CColorButton* fillColorButton() const { return fillButton_; }
    CExportPreview* preview() const { return preview_; }
    QWidget* optionsPane() const { return pane_; }

    // Copies the options into the settings; the export command calls it after OK only.
    virtual void StoreOptions(AppSettings& settings) const;

    // Renders the preview again from the current options.
    void RefreshPreview();

protected:
    // Pane without preview and fill colour (the cursor dialog's own layout).
    struct NoFillColor {};
    CExportFileDialog(const CPicture& picture, const QString& filter,
                      const QString& defaultExtension, const QString& proposed, QWidget* parent,
                      NoFillColor);

    // Where the format's options go: between the preview and the fill colour.
    QVBoxLayout* optionsLayout() const { return options_; }
    const CPicture& picture() const { return picture_; }
    // The picture as the export will write it; the merged canvas unless a format reduces it.
    virtual DibPtr RenderPreview() const;
    // The merged canvas on the fill colour, kept until the fill colour changes (null when the
    // picture cannot be merged).
    const std::uint8_t* Canvas() const;
    // The canvas at the size the preview shows it, for reductions whose cost grows with the
    // picture: at that size reducing first and scaling after would show other pixels anyway.
    DibPtr PreviewSizedCanvas() const;
    // The first showing renders the preview (the options are complete by then).
    void showEvent(QShowEvent* event) override;

private:
    void BuildPane(bool withFill);
    void OnFillColor(int colorRef);

    const CPicture& picture_;
    std::uint32_t fillColor_ = 0xFFFFFF;
    mutable DibPtr canvas_;
    mutable std::uint32_t canvasColor_ = 0;
    QWidget* pane_ = nullptr;
    QVBoxLayout* options_ = nullptr;
    CColorButton* fillButton_ = nullptr;
    CExportPreview* preview_ = nullptr;
};

}  // namespace mirabel

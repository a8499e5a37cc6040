// The JPG save dialog: "Quality:" with a spin and a slider from "Best compression" to "Best
// quality", and the preview decoded from the JPEG the writer makes at that quality.
#pragma once

#include <functional>

#include "formats/dialogs/export_file_dialog.h"

class QLineEdit;
class QSlider;
class QSpinBox;

namespace mirabel {

// The quality's edit and the arrows of its spin.
struct QualityField {
    QLineEdit* edit = nullptr;
    QSpinBox* spin = nullptr;
};

class CJpgExportDialog : public CExportFileDialog {
    Q_OBJECT
public:
    CJpgExportDialog(const CPicture& picture, const AppSettings& settings, const QString& filter,
                     const QString& defaultExtension, const QString& proposed,
                     QWidget* parent = nullptr);

    int quality() const { return quality_; }
    QSlider* slider() const { return slider_; }
    const QualityField& qualityField() const { return field_; }
    void StoreOptions(AppSettings& settings) const override;

    // The range message on OK; replaceable so tests can record it.
    using ShowError = std::function<void(QWidget* parent, const QString& text)>;
    void SetShowError(ShowError show) { showError_ = std::move(show); }

public slots:
    void accept() override;

protected:
    DibPtr RenderPreview() const override;

private:
    void SetQuality(int quality);

    int quality_ = 85;
    QualityField field_;
    QSlider* slider_ = nullptr;
    ShowError showError_;
};

}  // namespace mirabel

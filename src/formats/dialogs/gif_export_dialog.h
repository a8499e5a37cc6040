// The GIF save dialog: the "Interlace" check box only; GIF export keeps transparency, so there is
// no fill colour and no preview.
#pragma once

#include <QFileDialog>

class QCheckBox;

namespace mirabel {

struct AppSettings;

class CGifExportDialog : public QFileDialog {
    Q_OBJECT
public:
    CGifExportDialog(const AppSettings& settings, const QString& filter,
                     const QString& defaultExtension, const QString& proposed,
                     QWidget* parent = nullptr);

    bool interlace() const { return interlace_; }
    QCheckBox* interlaceBox() const { return box_; }
    void StoreOptions(AppSettings& settings) const;

private:
    bool interlace_ = false;
    QCheckBox* box_ = nullptr;
};

}  // namespace mirabel

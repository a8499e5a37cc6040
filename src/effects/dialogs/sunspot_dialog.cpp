/*
 * Adds a light spot to the dialog's images from three settings. Commits from the controls and the
 * first showing go through RequestPreview to Preview, and both Preview and OK hand the function
 * from Kernel to the base class, which applies it to each entry's source block.
 */
#include "effects/dialogs/sunspot_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "effects/dialogs/param_control.h"
#include "effects/kernels.h"

namespace mirabel {

CSunspotDialog::CSunspotDialog(CMirabelDoc& doc, QWidget* mainWindow)
    : CTransformDlg(doc, mainWindow) {
    setWindowTitle(QStringLiteral("Sunspot"));
    auto* group = new QGroupBox(QStringLiteral("Sunspot"), this);
    auto* grid = new QGridLayout(group);
    horizontal_ = new ParamControl(group, 1001, 0, 100, 20, 12);
    vertical_ = new ParamControl(group, 1002, 0, 100, 80, 12);
    brightness_ = new ParamControl(group, 1003, 0, 255, 45, 30);
    AddRow(grid, 0, QStringLiteral("Horizontal pos:"), horizontal_);
    AddRow(grid, 1, QStringLiteral("Vertical pos:"), vertical_);
    AddRow(grid, 2, QStringLiteral("Brightness:"), brightness_);
    body()->addWidget(group);
    WatchParameter(horizontal_);
    WatchParameter(vertical_);
    WatchParameter(brightness_);
}

// The settings are copied into the function, so all entries are computed with the same values.
CTransformDlg::Effect CSunspotDialog::Kernel() const {
    const int h = horizontal_->value();
    const int v = vertical_->value();
    const int b = brightness_->value();
    return [=](const std::uint8_t* dib) { return SunspotDib(dib, h, v, b); };
}

// Must list each value Kernel reads: a change in one left out would be taken for a repeat and not
// previewed.
std::vector<int> CSunspotDialog::Parameters() const {
    return {horizontal_->value(), vertical_->value(), brightness_->value()};
}

void CSunspotDialog::Started() { RequestPreview(); }

void CSunspotDialog::Preview() { PreviewWith(Kernel()); }

void CSunspotDialog::OnOk() { CommitWith(PixelKind::Sunspot, Kernel()); }

}  // namespace mirabel

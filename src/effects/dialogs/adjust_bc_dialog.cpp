/*
 * Offers two values and turns them into one library call that the base class runs. Preview and
 * OnOk both get that call from Adjustment, so the committed result uses the same computation as
 * the preview. Only OnOk treats a pair of zeros as no change.
 */
#include "effects/dialogs/adjust_bc_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "effects/dialogs/param_control.h"
#include "platform/transform/transform.h"

namespace mirabel {

CAdjustBCDialog::CAdjustBCDialog(CMirabelDoc& doc, QWidget* mainWindow)
    : CTransformDlg(doc, mainWindow) {
    setWindowTitle(QStringLiteral("Adjust BC"));
    // "&&" shows a single "&" in a group title.
    auto* group = new QGroupBox(QStringLiteral("Brightness&&Contrast"), this);
    auto* grid = new QGridLayout(group);
    params_[0] = new ParamControl(group, 1001, -255, 255, 0, 32);
    params_[1] = new ParamControl(group, 1002, -127, 127, 0, 16);
    AddRow(grid, 0, QStringLiteral("Brightness:"), params_[0]);
    AddRow(grid, 1, QStringLiteral("Contrast:"), params_[1]);
    WatchParameter(params_[0]);
    WatchParameter(params_[1]);
    body()->addWidget(group);
}

CTransformDlg::Effect CAdjustBCDialog::Adjustment() const {
    // The values are read now and copied into the effect, so moving a slider later does not alter
    // an effect already handed out.
    const int brightness = params_[0]->value();
    const int contrast = params_[1]->value();
    return [=](const std::uint8_t* dib) {
        return AdjustDIBBrightAndConstract(dib, brightness, contrast, nullptr, 0);
    };
}

std::vector<int> CAdjustBCDialog::Parameters() const {
    return {params_[0]->value(), params_[1]->value()};
}

// The library runs for every preview, both zeros included.
void CAdjustBCDialog::Preview() { PreviewWith(Adjustment()); }

void CAdjustBCDialog::OnOk() {
    // Both must be zero: brightness 0 with contrast 5 is still committed.
    if (params_[0]->value() == 0 && params_[1]->value() == 0)
        FinishUnchanged();
    else
        CommitWith(PixelKind::AdjustBrightnessContrast, Adjustment());
}

}  // namespace mirabel

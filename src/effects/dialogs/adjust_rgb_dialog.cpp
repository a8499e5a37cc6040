/*
 * Collects a shift for each colour channel and turns the three into one library call that the base
 * class runs. Preview uses it for every setting, while OnOk commits it only when at least one
 * shift is nonzero.
 */
#include "effects/dialogs/adjust_rgb_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "effects/dialogs/param_control.h"
#include "platform/transform/transform.h"

namespace mirabel {

CAdjustRGBDialog::CAdjustRGBDialog(CMirabelDoc& doc, QWidget* mainWindow)
    : CTransformDlg(doc, mainWindow) {
    setWindowTitle(QStringLiteral("Adjust RGB"));
    // "&&" shows a single "&" in a group title.
    auto* group = new QGroupBox(QStringLiteral("Red&&Green&&Blue"), this);
    auto* grid = new QGridLayout(group);
    // Slots 0, 1 and 2 stay red, green and blue throughout; changing the order here would swap
    // channels in the library call.
    params_[0] = new ParamControl(group, 1001, -255, 255, 0, 32, SpinFollow::EditOnly);
    AddRow(grid, 0, QStringLiteral("Red:"), params_[0]);
    WatchParameter(params_[0]);
    params_[1] = new ParamControl(group, 1002, -255, 255, 0, 32, SpinFollow::EditOnly);
    AddRow(grid, 1, QStringLiteral("Green:"), params_[1]);
    WatchParameter(params_[1]);
    params_[2] = new ParamControl(group, 1003, -255, 255, 0, 32, SpinFollow::EditOnly);
    AddRow(grid, 2, QStringLiteral("Blue:"), params_[2]);
    WatchParameter(params_[2]);
    body()->addWidget(group);
}

CTransformDlg::Effect CAdjustRGBDialog::Adjustment() const {
    // The effect holds its own copies, so it keeps the shifts that were set when it was built.
    const int a = params_[0]->value();
    const int b = params_[1]->value();
    const int c = params_[2]->value();
    return [=](const std::uint8_t* dib) { return AdjustDIBRGB(dib, a, b, c, nullptr, 0); };
}

std::vector<int> CAdjustRGBDialog::Parameters() const {
    return {params_[0]->value(), params_[1]->value(), params_[2]->value()};
}

// The library runs for every preview, all zeros included.
void CAdjustRGBDialog::Preview() { PreviewWith(Adjustment()); }

void CAdjustRGBDialog::OnOk() {
    // Shifts do not cancel out: red 10 with blue -10 is a change and is committed.
    if (params_[0]->value() == 0 && params_[1]->value() == 0 && params_[2]->value() == 0)
        FinishUnchanged();
    else
        CommitWith(PixelKind::AdjustRgb, Adjustment());
}

}  // namespace mirabel

/*
 * Collects three shifts and turns them into one library call for the base class to run, on preview
 * or on OK. Both paths build the effect through Adjustment, so they cannot drift apart, and OnOk
 * skips the commit when nothing is shifted.
 */
#include "effects/dialogs/adjust_hsl_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "effects/dialogs/param_control.h"
#include "platform/transform/transform.h"

namespace mirabel {

CAdjustHSLDialog::CAdjustHSLDialog(CMirabelDoc& doc, QWidget* mainWindow)
    : CTransformDlg(doc, mainWindow) {
    setWindowTitle(QStringLiteral("Adjust HSL"));
    // "&&" shows a single "&" in a group title.
    auto* group = new QGroupBox(QStringLiteral("Hue&&Saturation&&Lightness"), this);
    auto* grid = new QGridLayout(group);
    // The slot numbers matter: Adjustment passes slots 0, 1 and 2 to the library as hue,
    // saturation and lightness.
    params_[0] = new ParamControl(group, 1001, -180, 180, 0, 22, SpinFollow::Slider);
    AddRow(grid, 0, QStringLiteral("Hue:"), params_[0]);
    WatchParameter(params_[0]);
    params_[1] = new ParamControl(group, 1002, -100, 100, 0, 12, SpinFollow::Slider);
    AddRow(grid, 1, QStringLiteral("Saturation:"), params_[1]);
    WatchParameter(params_[1]);
    params_[2] = new ParamControl(group, 1003, -100, 100, 0, 12, SpinFollow::Slider);
    AddRow(grid, 2, QStringLiteral("Lightness:"), params_[2]);
    WatchParameter(params_[2]);
    body()->addWidget(group);
}

CTransformDlg::Effect CAdjustHSLDialog::Adjustment() const {
    // Copies of the current values go into the effect, which therefore does not read the controls
    // when it runs.
    const int a = params_[0]->value();
    const int b = params_[1]->value();
    const int c = params_[2]->value();
    return [=](const std::uint8_t* dib) { return AdjustDIBHSL(dib, a, b, c, nullptr, 0); };
}

std::vector<int> CAdjustHSLDialog::Parameters() const {
    return {params_[0]->value(), params_[1]->value(), params_[2]->value()};
}

// The library runs for every preview, all zeros included.
void CAdjustHSLDialog::Preview() { PreviewWith(Adjustment()); }

void CAdjustHSLDialog::OnOk() {
    // One nonzero value is enough to commit, for example hue 0, saturation 0, lightness 5.
    if (params_[0]->value() == 0 && params_[1]->value() == 0 && params_[2]->value() == 0)
        FinishUnchanged();
    else
        CommitWith(PixelKind::AdjustHsl, Adjustment());
}

}  // namespace mirabel

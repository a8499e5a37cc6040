/*
 * Sharpens the dialog's images by a single amount, leaving previews, Cancel and undo to
 * CTransformDlg. A committed amount leads to Preview, while OK computes afresh from the source
 * blocks. Opening the dialog previews nothing, as the amount starts at 0.
 */
#include "effects/dialogs/sharpness_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "effects/dialogs/param_control.h"
#include "effects/kernels.h"

namespace mirabel {

namespace {
constexpr int kIdAmount = 1001;
}

CSharpnessDialog::CSharpnessDialog(CMirabelDoc& doc, QWidget* mainWindow)
    : CTransformDlg(doc, mainWindow) {
    setWindowTitle(QStringLiteral("Sharpness"));
    auto* group = new QGroupBox(QStringLiteral("Sharpness"), this);
    auto* grid = new QGridLayout(group);
    amount_ = new ParamControl(group, kIdAmount, 0, 255, 0, 32);
    AddRow(grid, 0, QStringLiteral("Sharpness:"), amount_);
    body()->addWidget(group);
    WatchParameter(amount_);
}

CTransformDlg::Effect CSharpnessDialog::Kernel() const {
    const int amount = amount_->value();
    return [amount](const std::uint8_t* dib) { return SharpenDib(dib, amount); };
}

std::vector<int> CSharpnessDialog::Parameters() const { return {amount_->value()}; }

// Every amount runs the kernel, 0 included (amounts below 100 give back the same pixels).
void CSharpnessDialog::Preview() { PreviewWith(Kernel()); }

void CSharpnessDialog::OnOk() {
    // After a preview at 120 and a return to 0, OK puts the source blocks back and adds no undo
    // step.
    if (amount_->value() == 0)
        FinishUnchanged();
    else
        CommitWith(PixelKind::Sharpness, Kernel());
}

}  // namespace mirabel

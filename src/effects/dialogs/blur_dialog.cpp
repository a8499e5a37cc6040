/*
 * Runs either of two blurs over one size setting. The flag given at construction picks the title,
 * the kernel and the kind of the committed change, and stays fixed for the dialog's life. Small
 * sizes bypass the kernel in both preview and OK.
 */
#include "effects/dialogs/blur_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "effects/dialogs/param_control.h"
#include "effects/kernels.h"

namespace mirabel {

namespace {
constexpr int kIdSize = 1001;
// Sizes up to this leave the pixels as they are.
constexpr int kNoChangeSize = 2;
}  // namespace

CBlurDialog::CBlurDialog(CMirabelDoc& doc, QWidget* mainWindow, bool gaussian)
    : CTransformDlg(doc, mainWindow), gaussian_(gaussian) {
    const QString title = gaussian ? QStringLiteral("Gaussian Blur") : QStringLiteral("Blur");
    setWindowTitle(title);
    auto* group = new QGroupBox(title, this);
    auto* grid = new QGridLayout(group);
    size_ = new ParamControl(group, kIdSize, 1, 50, 1, 5);
    AddRow(grid, 0, QStringLiteral("Blur:"), size_);
    body()->addWidget(group);
    WatchParameter(size_);
}

CTransformDlg::Effect CBlurDialog::Kernel() const {
    // Captured by value, so the effect needs neither the control nor the dialog when it runs.
    const int size = size_->value();
    if (gaussian_) return [size](const std::uint8_t* dib) { return GaussianBlurDib(dib, size); };
    return [size](const std::uint8_t* dib) { return BlurDib(dib, size); };
}

std::vector<int> CBlurDialog::Parameters() const { return {size_->value()}; }

void CBlurDialog::Preview() {
    // Size 2 shows the sources; size 3 is the first to run the kernel.
    if (size_->value() <= kNoChangeSize)
        ShowSources();
    else
        PreviewWith(Kernel());
}

void CBlurDialog::OnOk() {
    // Must use the same limit as Preview, or OK could commit something the user was not shown.
    if (size_->value() <= kNoChangeSize)
        FinishUnchanged();
    else
        CommitWith(gaussian_ ? PixelKind::GaussianBlur : PixelKind::Blur, Kernel());
}

}  // namespace mirabel

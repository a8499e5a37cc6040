/*
 * Embosses the dialog's images and shows each setting on them before OK. A commit from a control,
 * or a click on an azimuth button by way of Choose, ends in RequestPreview; the base class then
 * calls Preview, which runs the function built by Kernel on the source block of each entry. The
 * azimuth itself never reaches the kernel: a preset only writes its degrees into angle_, and
 * Kernel reads them there. OK computes again from the sources.
 */
#include "effects/dialogs/emboss_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/range_edit.h"
#include "effects/dialogs/param_control.h"
#include "effects/kernels.h"

namespace mirabel {

namespace {
constexpr int kIdElevation = 1001;
constexpr int kIdWeight = 1002;
constexpr int kIdAngle = 1003;
// The angle each preset direction sets, in degrees.
constexpr int kPresetAngles[4] = {0, 90, 180, 270};
}  // namespace

CEmbossDialog::CEmbossDialog(CMirabelDoc& doc, QWidget* mainWindow)
    : CTransformDlg(doc, mainWindow) {
    setWindowTitle(QStringLiteral("Emboss"));
    auto* group = new QGroupBox(QStringLiteral("Emboss"), this);
    auto* grid = new QGridLayout(group);
    elevation_ = new ParamControl(group, kIdElevation, 0, 255, 128, 20);
    weight_ = new ParamControl(group, kIdWeight, 0, 15, 1, 1);
    AddRow(grid, 0, QStringLiteral("Elevation:"), elevation_);
    AddRow(grid, 1, QStringLiteral("Weight:"), weight_);

    auto* azimuthGroup = new QGroupBox(QStringLiteral("Azimuth"), group);
    auto* azimuthGrid = new QGridLayout(azimuthGroup);
    const QString names[5] = {QStringLiteral("Right"), QStringLiteral("Up"), QStringLiteral("Left"),
                              QStringLiteral("Down"), QStringLiteral("Custom angle")};
    for (int i = 0; i < 5; ++i) {
        azimuth_[i] = new QRadioButton(names[i], azimuthGroup);
        // Three buttons to a row: i = 4 lands in row 1, column 1, which leaves row 2 for the
        // angle.
        azimuthGrid->addWidget(azimuth_[i], i / 3, i % 3);
        const auto which = static_cast<Azimuth>(i);
        connect(azimuth_[i], &QRadioButton::clicked, this, [this, which] { Choose(which); });
    }
    angle_ = new ParamControl(azimuthGroup, kIdAngle, 0, 360, 0, 0);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(new QLabel(QStringLiteral("Clockwise:"), azimuthGroup));
    angleRow->addWidget(angle_->edit());
    angleRow->addWidget(angle_->spin());
    angleRow->addStretch();
    angle_->edit()->setFixedWidth(48);
    azimuthGrid->addLayout(angleRow, 2, 0, 1, 3);
    grid->addWidget(azimuthGroup, 2, 0, 1, 4);
    body()->addWidget(group);

    // The checked button, the disabled angle and its value 0 must agree with chosen_, which starts
    // as Right, because Choose ignores a click on the direction already chosen.
    azimuth_[0]->setChecked(true);
    angle_->SetEnabled(false);
    WatchParameter(elevation_);
    WatchParameter(weight_);
    WatchParameter(angle_);
}

void CEmbossDialog::Choose(Azimuth which) {
    if (which == chosen_) return;
    chosen_ = which;
    for (int i = 0; i < 5; ++i) azimuth_[i]->setChecked(i == int(which));
    angle_->SetEnabled(which == Azimuth::Custom);
    // SetValue commits nothing, so the preview is requested below. Custom keeps the angle it
    // finds: after Up it stays at 90, and the request is skipped when the last preview had the
    // same parameters.
    if (which != Azimuth::Custom) angle_->SetValue(kPresetAngles[int(which)]);
    RequestPreview();
}

CTransformDlg::Effect CEmbossDialog::Kernel() const {
    const int elevation = elevation_->value();
    const int weight = weight_->value();
    const int angle = angle_->value();
    return [=](const std::uint8_t* dib) { return EmbossDib(dib, elevation, weight, angle); };
}

std::vector<int> CEmbossDialog::Parameters() const {
    return {elevation_->value(), weight_->value(), angle_->value()};
}

void CEmbossDialog::Started() { RequestPreview(); }

void CEmbossDialog::Preview() { PreviewWith(Kernel()); }

// Every emboss changes the pixels: OK always records.
void CEmbossDialog::OnOk() { CommitWith(PixelKind::Emboss, Kernel()); }

}  // namespace mirabel

/*
 * Builds the shape options page and keeps one setting, FillShapeMode, in step with two controls: 0
 * means the gradient box is off, 1 to 5 give the mode button that is down. The constructor loads
 * the gradient widgets from the settings and only then connects their signals, so building the
 * page writes nothing through them. Later changes go straight into the settings object, which is
 * held by reference and must outlive the page.
 */
#include "shell/shape_setting_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/digit_edit.h"
#include "platform/settings/settings.h"
#include "shell/page_fields.h"
#include "view/tools/gradient_modes.h"

namespace mirabel {
namespace {

// Indexed by mode - 1, so the order must follow the mode numbers: mode 3 is topLeftDiagonal.
const char* const kModeNames[] = {"leftToRight", "topToBottom", "topLeftDiagonal",
                                  "bottomLeftDiagonal", "edgesToCentre"};

}  // namespace

CShapeSettingPage::CShapeSettingPage(AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("shapePage"));
    AppSettings* s = &settings_;
    auto* grid = new QGridLayout;
    AddSettingRow(grid, 0, this, QStringLiteral("Transparency:"), "transparency", 0, 255,
                  s->ShapeOpacity);
    AddSettingRow(grid, 1, this, QStringLiteral("Line width:"), "lineWidth", 0, 100,
                  s->PaintShapeWidth);
    const DigitField corner = AddSettingRow(grid, 2, this, QStringLiteral("Round corner:"),
                                            "roundCorner", 0, 50, s->RoundRadius);
    corner_ = corner.edit;
    cornerSpin_ = corner.spin;

    auto* fill = new QCheckBox(QStringLiteral("Fill inside"), this);
    fill->setObjectName(QStringLiteral("fillInside"));
    fill->setChecked(s->FillInsideShape != 0);
    connect(fill, &QCheckBox::toggled, this, [s](bool on) { s->FillInsideShape = on ? 1 : 0; });

    auto* box = new QGroupBox(this);
    auto* boxLayout = new QVBoxLayout(box);
    gradient_ = new QCheckBox(QStringLiteral("Gradient"), box);
    gradient_->setObjectName(QStringLiteral("gradient"));
    boxLayout->addWidget(gradient_);
    auto* row = new QHBoxLayout;
    group_ = new QButtonGroup(box);
    group_->setExclusive(true);
    const int current = s->FillShapeMode;
    for (int mode = 1; mode <= 5; ++mode) {
        auto* b = new QToolButton(box);
        b->setObjectName(QString::fromLatin1(kModeNames[mode - 1]));
        b->setToolTip(QString::fromLatin1(kGradientModeTips[mode - 1]));
        b->setIcon(GradientModeIcon(mode));
        b->setIconSize(QSize(20, 20));
        b->setCheckable(true);
        b->setChecked(mode == current);
        b->setAutoRaise(true);
        group_->addButton(b, mode);
        row->addWidget(b);
        modes_[mode - 1] = b;
    }
    row->addStretch(1);
    boxLayout->addLayout(row);
    // A stored value outside 1 to 5 leaves the box clear and the buttons disabled; the setting
    // itself is not corrected here.
    gradient_->setChecked(current >= 1 && current <= 5);
    for (QToolButton* b : modes_) b->setEnabled(gradient_->isChecked());
    connect(gradient_, &QCheckBox::toggled, this, &CShapeSettingPage::SetGradient);
    // Pressing another button of the exclusive group reports two toggles, one off and one on; only
    // the one turned on carries the new mode.
    connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool on) {
        if (on && gradient_->isChecked()) settings_.FillShapeMode = id;
    });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(fill);
    layout->addWidget(box);
    layout->addStretch(1);
}

void CShapeSettingPage::SetCornerEnabled(bool on) {
    corner_->setEnabled(on);
    cornerSpin_->setEnabled(on);
}

void CShapeSettingPage::SetGradient(bool on) {
    for (QToolButton* b : modes_) b->setEnabled(on);
    if (!on) {
        // The checked button stays down while disabled, so ticking the box again brings its mode
        // back: 4 becomes 0, then 4 again.
        settings_.FillShapeMode = 0;
        return;
    }
    // The button that is down keeps its mode; with none down the first one is pressed.
    const int down = group_->checkedId();
    if (down >= 1) {
        settings_.FillShapeMode = down;
    } else {
        // The box is already ticked at this point, so this also stores 1 through the idToggled
        // handler.
        modes_[0]->setChecked(true);
        settings_.FillShapeMode = 1;
    }
}

}  // namespace mirabel

#include "shell/shape_setting_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/digit_edit.h"
#include "effects/shape_colour.h"
#include "platform/settings/settings.h"
#include "shell/page_fields.h"

namespace mirabel {
namespace {

// A button's picture: the mode's own gradient from black to white over a 20 x 20 square.
QIcon ModeIcon(int mode) {
    const int size = 20;
    QImage image(size, size, QImage::Format_RGB32);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const std::uint32_t c = GradientColor(0x202020, 0xF0F0F0, size, size, mode - 1, x, y);
            image.setPixel(x, y, qRgb(c & 0xFF, c >> 8 & 0xFF, c >> 16 & 0xFF));
        }
    return QIcon(QPixmap::fromImage(image));
}

const char* const kModeNames[] = {"leftToRight", "topToBottom", "topLeftDiagonal",
                                  "bottomLeftDiagonal", "edgesToCentre"};
const char* const kModeTips[] = {"Left to right", "Top to bottom", "From the top-left corner",
                                 "From the bottom-left corner", "From the edges to the centre"};

}  // namespace

CShapeSettingPage::CShapeSettingPage(AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("shapePage"));
    AppSettings* s = &settings_;
    auto* grid = new QGridLayout;
    auto addField = [&](int row, const QString& label, const char* name, int lo, int hi,
                        std::int32_t& target) {
        std::int32_t* value = &target;
        const DigitField f =
            MakeDigitField(this, name, lo, hi, target, [value](int v) { *value = v; });
        grid->addWidget(new QLabel(label, this), row, 0);
        grid->addWidget(f.edit, row, 1);
        grid->addWidget(f.spin, row, 2);
        return f;
    };
    addField(0, QStringLiteral("Transparency:"), "transparency", 0, 255, s->ShapeOpacity);
    addField(1, QStringLiteral("Line width:"), "lineWidth", 0, 100, s->PaintShapeWidth);
    const DigitField corner =
        addField(2, QStringLiteral("Round corner:"), "roundCorner", 0, 50, s->RoundRadius);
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
        b->setToolTip(QString::fromLatin1(kModeTips[mode - 1]));
        b->setIcon(ModeIcon(mode));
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
    gradient_->setChecked(current >= 1 && current <= 5);
    for (QToolButton* b : modes_) b->setEnabled(gradient_->isChecked());
    connect(gradient_, &QCheckBox::toggled, this, &CShapeSettingPage::SetGradient);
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
        settings_.FillShapeMode = 0;
        return;
    }
    // The button that is down keeps its mode; with none down the first one is pressed.
    const int down = group_->checkedId();
    if (down >= 1) {
        settings_.FillShapeMode = down;
    } else {
        modes_[0]->setChecked(true);
        settings_.FillShapeMode = 1;
    }
}

}  // namespace mirabel

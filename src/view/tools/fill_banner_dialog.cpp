/*
 * Builds a dialog that edits a fill as one colour, or as two gradient ends with a mode. The
 * constructor loads the given fill into both pages, whichever kind is chosen, and ShowKind shows
 * the page of the checked radio button. The caller's fill is never written to: fill() reads the
 * result from the widgets when asked.
 */
#include "view/tools/fill_banner_dialog.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/color_button.h"
#include "view/tools/gradient_modes.h"

namespace mirabel {

CFillBannerDialog::CFillBannerDialog(const BannerFill& fill, QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Fill Banner"));
    single_ = new QRadioButton(QStringLiteral("Single Color"), this);
    gradient_ = new QRadioButton(QStringLiteral("Gradient"), this);

    singlePage_ = new QWidget(this);
    auto* singleRow = new QHBoxLayout(singlePage_);
    singleRow->setContentsMargins(0, 0, 0, 0);
    singleColor_ = new CColorButton(singlePage_);
    // The mask keeps the low 24 bits, so the value handed over as an int is never negative.
    singleColor_->SetColorRef(int(fill.single & 0xFFFFFF));
    singleColor_->setMinimumSize(64, 24);
    singleRow->addWidget(new QLabel(QStringLiteral("Color:"), singlePage_));
    singleRow->addWidget(singleColor_);
    singleRow->addStretch();

    gradientPage_ = new QWidget(this);
    auto* grid = new QGridLayout(gradientPage_);
    grid->setContentsMargins(0, 0, 0, 0);
    start_ = new CColorButton(gradientPage_);
    start_->SetColorRef(int(fill.start & 0xFFFFFF));
    start_->setToolTip(QStringLiteral("Start color"));
    end_ = new CColorButton(gradientPage_);
    end_->SetColorRef(int(fill.end & 0xFFFFFF));
    end_->setToolTip(QStringLiteral("End color"));
    start_->setMinimumSize(64, 24);
    end_->setMinimumSize(64, 24);
    auto* swap = new QToolButton(gradientPage_);
    swap->setText(QStringLiteral("<->"));
    swap->setToolTip(QStringLiteral("Swap the colors"));
    swap_ = swap;
    grid->addWidget(start_, 0, 0);
    grid->addWidget(swap, 0, 1);
    grid->addWidget(end_, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Fill Mode:"), gradientPage_), 1, 0, 1, 3);
    auto* modeRow = new QHBoxLayout;
    modes_ = new QButtonGroup(this);
    // In an exclusive group a click on the checked button does not release it, so one mode stays
    // chosen.
    modes_->setExclusive(true);
    for (int m = 1; m <= 5; ++m) {
        auto* b = new QToolButton(gradientPage_);
        b->setCheckable(true);
        b->setIcon(GradientModeIcon(m));
        b->setIconSize(QSize(20, 20));
        b->setToolTip(QString::fromLatin1(kGradientModeTips[m - 1]));
        // The mode number serves as the button's id, which lets checkedId() and button() work in
        // modes directly; only the tip table counts from 0.
        modes_->addButton(b, m);
        modeRow->addWidget(b);
    }
    modeRow->addStretch();
    grid->addLayout(modeRow, 2, 0, 1, 3);
    // A single-colour fill has mode 0 and no button of its own, so mode 1 is preselected for a
    // user who switches to the gradient.
    lastMode_ = fill.mode >= 1 && fill.mode <= 5 ? fill.mode : 1;
    modes_->button(lastMode_)->setChecked(true);

    connect(swap, &QToolButton::clicked, this, [this] {
        // Held aside because the next line overwrites the start colour.
        const int a = start_->colorRef();
        start_->SetColorRef(end_->colorRef());
        end_->SetColorRef(a);
    });
    (fill.mode == 0 ? single_ : gradient_)->setChecked(true);
    // One connection is enough: the two radio buttons share a parent and exclude each other, so
    // single_ toggles at each change of kind.
    connect(single_, &QRadioButton::toggled, this, [this] { ShowKind(); });

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    auto* kinds = new QHBoxLayout;
    kinds->addWidget(single_);
    kinds->addWidget(gradient_);
    layout->addLayout(kinds);
    layout->addWidget(singlePage_);
    layout->addWidget(gradientPage_);
    layout->addWidget(buttons);
    // The initial kind was checked before toggled was connected, so the pages are set here once.
    ShowKind();
}

void CFillBannerDialog::ShowKind() {
    const bool single = single_->isChecked();
    // Hiding a page leaves its widgets' values alone, so switching back and forth loses no
    // colours.
    singlePage_->setVisible(single);
    gradientPage_->setVisible(!single);
}

// Null for a number that is no button's id, such as 0.
QAbstractButton* CFillBannerDialog::modeButton(int mode) const { return modes_->button(mode); }

BannerFill CFillBannerDialog::fill() const {
    BannerFill f;
    // checkedId() is -1 when no button is checked; the lower bound of 1 keeps a gradient from
    // being reported as anything below mode 1.
    f.mode = single_->isChecked() ? 0 : std::max(1, modes_->checkedId());
    f.single = std::uint32_t(singleColor_->colorRef()) & 0xFFFFFF;
    f.start = std::uint32_t(start_->colorRef()) & 0xFFFFFF;
    f.end = std::uint32_t(end_->colorRef()) & 0xFFFFFF;
    return f;
}

}  // namespace mirabel

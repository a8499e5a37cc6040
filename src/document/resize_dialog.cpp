/*
 * Offers the new size in two pairs of boxes, pixels and percent, backed by one ResizeCoupling. A
 * value from an edit or a spin box goes to Commit(), which lets the coupling adjust the related
 * boxes and then rewrites all four. The radio buttons only choose which pair accepts input; the
 * result is read from the coupling's pixel values in either case.
 */
#include "document/resize_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/range_edit.h"

namespace mirabel {

namespace {
// Same order as the ResizeField values, since field() uses the enum value as an index. The pixel
// pair must come first, because UsePercent() treats indices 2 and 3 as percent.
constexpr ResizeField kFields[4] = {ResizeField::WidthPixels, ResizeField::HeightPixels,
                                    ResizeField::WidthPercent, ResizeField::HeightPercent};
}

CResizeDialog::CResizeDialog(int w0, int h0, bool keepRatio, QWidget* parent)
    : QDialog(parent), coupling_(w0, h0, keepRatio) {
    setWindowTitle(QStringLiteral("Resize Image"));
    for (int i = 0; i < 4; ++i) {
        const ResizeBox& box = coupling_.Box(kFields[i]);
        fields_[i] = MakeRangeField(this, 1101 + i, box.minimum, box.maximum, box.value);
        const ResizeField which = kFields[i];
        // The edit and the spin box of a field share one handler, so both ways of entering a
        // number are coupled alike.
        connect(fields_[i].edit, &CRangeEdit::valueReported, this,
                [this, which](int, int value) { Commit(which, value); });
        connect(fields_[i].spin, qOverload<int>(&QSpinBox::valueChanged), this,
                [this, which](int value) { Commit(which, value); });
    }

    auto* group = new QGroupBox(QStringLiteral("New size"), this);
    auto* grid = new QGridLayout(group);
    pixels_ = new QRadioButton(QStringLiteral("Pixels"), group);
    percent_ = new QRadioButton(QStringLiteral("Percentage"), group);
    grid->addWidget(pixels_, 0, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), group), 1, 0);
    grid->addWidget(fields_[0].edit, 1, 1);
    grid->addWidget(fields_[0].spin, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), group), 2, 0);
    grid->addWidget(fields_[1].edit, 2, 1);
    grid->addWidget(fields_[1].spin, 2, 2);
    grid->addWidget(percent_, 3, 0, 1, 4);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), group), 4, 0);
    grid->addWidget(fields_[2].edit, 4, 1);
    grid->addWidget(fields_[2].spin, 4, 2);
    grid->addWidget(new QLabel(QStringLiteral("%"), group), 4, 3);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), group), 5, 0);
    grid->addWidget(fields_[3].edit, 5, 1);
    grid->addWidget(fields_[3].spin, 5, 2);
    grid->addWidget(new QLabel(QStringLiteral("%"), group), 5, 3);

    ratio_ = new QCheckBox(QStringLiteral("Preserve Ratio"), this);
    // The coupling received keepRatio in its constructor, so the box is set before its signal is
    // connected. A later toggle moves no box until the next value is entered.
    ratio_->setChecked(keepRatio);
    connect(ratio_, &QCheckBox::toggled, this, [this](bool on) { coupling_.SetKeepRatio(on); });
    pixels_->setChecked(true);
    // Called by hand because percent_ is not connected yet, and it starts unchecked anyway. One
    // connection is enough: radio buttons in the same group exclude each other, so choosing Pixels
    // toggles percent_ off.
    UsePercent(false);
    connect(percent_, &QRadioButton::toggled, this, &CResizeDialog::UsePercent);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(group);
    layout->addWidget(ratio_);
    layout->addWidget(buttons);
}

const RangeField& CResizeDialog::field(ResizeField which) const { return fields_[int(which)]; }

void CResizeDialog::Commit(ResizeField which, int value) {
    // The coupling must be updated first, as ShowValues() reads everything from it.
    coupling_.SetValue(which, value);
    ShowValues();
}

// Includes the box that was just edited, since its value may have been clamped, and the disabled
// pair, which keeps showing the matching numbers.
void CResizeDialog::ShowValues() {
    for (int i = 0; i < 4; ++i) SetFieldValue(fields_[i], coupling_.Box(kFields[i]).value);
}

void CResizeDialog::UsePercent(bool percent) {
    for (int i = 0; i < 4; ++i) {
        // With percent false, the comparison is true for indices 0 and 1; with percent true, for 2
        // and 3.
        const bool enable = (i >= 2) == percent;
        fields_[i].edit->setEnabled(enable);
        fields_[i].spin->setEnabled(enable);
    }
}

}  // namespace mirabel

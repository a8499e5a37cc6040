/*
 * Lets the user pick the size and starting look of a new picture, working directly on the caller's
 * settings. The constructor fills the controls from the settings, replacing unusable sizes by
 * defaults, and links each number box with its spin box. Nothing is written back until OK runs
 * accept, so Cancel leaves the settings as they were.
 */
#include "document/new_image_dialog.h"

#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/color_button.h"
#include "controls/range_edit.h"
#include "platform/settings/settings.h"

namespace mirabel {

namespace {

constexpr int kIdWidth = 1001;
constexpr int kIdHeight = 1002;

int InRangeOr(int v, int fallback) { return v >= 1 && v <= 2000 ? v : fallback; }

// Links both directions, so a value entered in either control shows in the other. The exchange
// comes to rest because a spin box reports no change when given the value it already has. The
// lambdas copy the field, since the reference may not outlive this call.
void Couple(const RangeField& f) {
    QObject::connect(f.edit, &CRangeEdit::valueReported, f.spin,
                     [f](int, int value) { SetFieldValue(f, value); });
    QObject::connect(f.spin, qOverload<int>(&QSpinBox::valueChanged), f.edit,
                     [f](int value) { SetFieldValue(f, value); });
}

}  // namespace

CNewImageDialog::CNewImageDialog(AppSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(QStringLiteral("New Image"));
    const AppSettings defaults;
    width_ = MakeRangeField(this, kIdWidth, 1, 2000,
                            InRangeOr(settings.NewImageWidth, defaults.NewImageWidth));
    height_ = MakeRangeField(this, kIdHeight, 1, 2000,
                             InRangeOr(settings.NewImageHeight, defaults.NewImageHeight));
    Couple(width_);
    Couple(height_);

    auto* dimension = new QGroupBox(QStringLiteral("Image dimension"), this);
    auto* grid = new QGridLayout(dimension);
    grid->addWidget(new QLabel(QStringLiteral("Width:"), dimension), 0, 0);
    grid->addWidget(width_.edit, 0, 1);
    grid->addWidget(width_.spin, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Height:"), dimension), 1, 0);
    grid->addWidget(height_.edit, 1, 1);
    grid->addWidget(height_.spin, 1, 2);

    auto* appearance = new QGroupBox(QStringLiteral("Appearance"), this);
    auto* look = new QGridLayout(appearance);
    // The two radio buttons share a parent, which is what makes Qt treat them as mutually
    // exclusive.
    simple_ = new QRadioButton(QStringLiteral("Simple color"), appearance);
    transparent_ = new QRadioButton(QStringLiteral("Transparent"), appearance);
    color_ = new CColorButton(appearance);
    color_->SetColorRef(settings.InitColor & 0xFFFFFF);
    look->addWidget(simple_, 0, 0);
    look->addWidget(color_, 0, 1);
    look->addWidget(transparent_, 1, 0);
    (settings.InitTransparent ? transparent_ : simple_)->setChecked(true);
    // The initial choice was made before the signal is connected, so the colour button's state is
    // set once by hand.
    color_->setEnabled(simple_->isChecked());
    connect(simple_, &QRadioButton::toggled, color_, &QWidget::setEnabled);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    // The call is virtual, so OK reaches the accept override below.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(dimension);
    layout->addWidget(appearance);
    layout->addWidget(buttons);
}

// Stores the choice before the base class closes the dialog, so the caller finds it on return. The
// colour is kept even when transparent is chosen.
void CNewImageDialog::accept() {
    settings_.NewImageWidth = FieldValue(width_);
    settings_.NewImageHeight = FieldValue(height_);
    settings_.InitTransparent = transparent_->isChecked() ? 1 : 0;
    settings_.InitColor = color_->colorRef();
    QDialog::accept();
}

}  // namespace mirabel

/*
 * Shows two selection settings and writes each change straight into the shared AppSettings, with
 * no confirming step. Typing reaches the settings through valueReported, the arrows through Step
 * and the box through toggled. The settings are held by reference and must outlive the page.
 */
#include "shell/selection_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/digit_edit.h"
#include "platform/settings/settings.h"

namespace mirabel {

namespace {
// One upper bound serves the edit's range, the first text and the stepping, so the three agree.
constexpr int kMaxSimilarity = 255;
}

CSelectionPage::CSelectionPage(AppSettings& settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("selectionPage"));
    auto* grid = new QGridLayout(this);
    grid->addWidget(new QLabel(QStringLiteral("Similarity:"), this), 0, 0);
    similarity_ = new CDigitEdit(this);
    similarity_->setObjectName(QStringLiteral("similarity"));
    similarity_->SetRange(0, kMaxSimilarity);
    similarity_->setMaximumWidth(48);
    // A stored 300 is shown as 255; only the text is clamped here.
    similarity_->setText(QString::number(std::clamp(settings_.Similarity, 0, kMaxSimilarity)));
    grid->addWidget(similarity_, 0, 1);

    auto* spin = new QWidget(this);
    auto* spinLayout = new QVBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    up_ = new QToolButton(spin);
    up_->setArrowType(Qt::UpArrow);
    up_->setFixedSize(16, 11);
    up_->setAutoRepeat(true);
    down_ = new QToolButton(spin);
    down_->setArrowType(Qt::DownArrow);
    down_->setFixedSize(16, 11);
    down_->setAutoRepeat(true);
    spinLayout->addWidget(up_);
    spinLayout->addWidget(down_);
    grid->addWidget(spin, 0, 2);

    connected_ = new QCheckBox(QStringLiteral("Only connected pixels"), this);
    connected_->setObjectName(QStringLiteral("connectedPixels"));
    // Any nonzero setting counts as checked; a toggle writes back exactly 1 or 0.
    connected_->setChecked(settings_.ConnectedPixelsMagicWand != 0);
    grid->addWidget(connected_, 1, 0, 1, 3);
    // The empty row and column take the spare space, which keeps the controls together at the top
    // left.
    grid->setRowStretch(2, 1);
    grid->setColumnStretch(3, 1);

    // Connected after the controls have their first values, so filling them does not write to the
    // settings.
    connect(similarity_, &CDigitEdit::valueReported, this,
            [this](int, int value) { settings_.Similarity = value; });
    connect(up_, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(connected_, &QCheckBox::toggled, this,
            [this](bool on) { settings_.ConnectedPixelsMagicWand = on ? 1 : 0; });
}

void CSelectionPage::Step(int delta) {
    // Steps from the stored setting, not from the text: 254 goes up to 255 and then stays there.
    const int value = std::clamp(settings_.Similarity + delta, 0, kMaxSimilarity);
    // Stored directly, so the step does not depend on the edit reporting a text set by code.
    settings_.Similarity = value;
    similarity_->setText(QString::number(value));
}

// Switches the four controls together and leaves their values and the settings alone.
void CSelectionPage::SetSimilarityEnabled(bool on) {
    similarity_->setEnabled(on);
    up_->setEnabled(on);
    down_->setEnabled(on);
    connected_->setEnabled(on);
}

}  // namespace mirabel

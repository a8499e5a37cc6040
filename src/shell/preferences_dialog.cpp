/*
 * Edits three application settings through a modal-style form. The constructor loads the controls
 * from the settings, and nothing is written back while the user edits. OK runs accept, which calls
 * Apply; only when Apply finds the undo depth valid are all three values stored and the dialog
 * closed. Cancel goes straight to reject. The settings are held by reference and must outlive the
 * dialog.
 */
#include "shell/preferences_dialog.h"

#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/color_button.h"
#include "controls/parse_integer.h"
#include "platform/framework/control_id.h"
#include "platform/settings/settings.h"

namespace mirabel {

CPreferencesDlg::CPreferencesDlg(AppSettings& settings, QWidget* parent)
    : QDialog(parent), settings_(settings) {
    setWindowTitle(QStringLiteral("Preferences"));
    // The default report is a modal warning; SetShowError can put another function in its place.
    showError_ = [](QWidget* p, const QString& text) {
        QMessageBox::warning(p, QStringLiteral("Preferences"), text);
    };
    auto* outer = new QVBoxLayout(this);

    auto* undoGroup = new QGroupBox(QStringLiteral("Undo/Redo"), this);
    auto* undoRow = new QHBoxLayout(undoGroup);
    undoRow->addWidget(new QLabel(QStringLiteral("Maintain"), undoGroup));
    undoEdit_ = new QLineEdit(QString::number(settings_.UndoMaxTimes), undoGroup);
    undoEdit_->setObjectName(QStringLiteral("undoLevels"));
    // Limits typing to at most nine digits, which always fit in an int. It does not enforce the
    // range: an empty field, 0 or 5000 can be typed and is dealt with in Apply.
    undoEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]{0,9}")), undoEdit_));
    undoEdit_->setMaximumWidth(60);
    // The spin arrows beside the field step within 1 .. 1000.
    auto* spin = new QWidget(undoGroup);
    auto* spinLayout = new QVBoxLayout(spin);
    spinLayout->setContentsMargins(0, 0, 0, 0);
    spinLayout->setSpacing(0);
    auto* up = new QToolButton(spin);
    up->setArrowType(Qt::UpArrow);
    up->setFixedSize(16, 11);
    // Holding the button down repeats its clicked signal, so the value keeps stepping.
    up->setAutoRepeat(true);
    auto* down = new QToolButton(spin);
    down->setArrowType(Qt::DownArrow);
    down->setFixedSize(16, 11);
    down->setAutoRepeat(true);
    spinLayout->addWidget(up);
    spinLayout->addWidget(down);
    connect(up, &QToolButton::clicked, this, [this] { Step(+1); });
    connect(down, &QToolButton::clicked, this, [this] { Step(-1); });
    undoRow->addWidget(undoEdit_);
    undoRow->addWidget(spin);
    undoRow->addWidget(new QLabel(QStringLiteral("levels of Undo/Redo"), undoGroup));
    undoRow->addStretch(1);
    outer->addWidget(undoGroup);

    auto* psdGroup = new QGroupBox(QStringLiteral("Handling PSD Layers"), this);
    auto* psdLayout = new QVBoxLayout(psdGroup);
    // Both radio buttons share the group box as parent, which makes them exclude each other. A
    // stored 1 selects the composite choice, and other values select the layers.
    layers_ = new QRadioButton(QStringLiteral("Import these layers as objects"), psdGroup);
    composite_ = new QRadioButton(
        QStringLiteral("Import composite image or the first  layer as a single frame"), psdGroup);
    (settings_.PSDOpenFashion == 1 ? composite_ : layers_)->setChecked(true);
    psdLayout->addWidget(layers_);
    psdLayout->addWidget(composite_);
    outer->addWidget(psdGroup);

    auto* colorGroup = new QGroupBox(QStringLiteral("Default Background Color"), this);
    auto* colorLayout = new QHBoxLayout(colorGroup);
    auto* explain = new QLabel(
        QStringLiteral("  When a transparent picture is exported to an unsupported transparency "
                       "image file,the transparent area will be filled by following color. "),
        colorGroup);
    explain->setWordWrap(true);
    colorLayout->addWidget(explain, 1);
    color_ = new CColorButton(colorGroup);
    color_->setObjectName(QStringLiteral("defaultBackgroundColor"));
    color_->setFixedSize(100, 24);
    color_->SetColorRef(settings_.DefaultBackgroundColor);
    colorLayout->addWidget(color_, 0, Qt::AlignVCenter);
    outer->addWidget(colorGroup);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), kIdCancel);
    // Goes to this class's accept, not QDialog's, so that the check comes before closing.
    connect(buttons, &QDialogButtonBox::accepted, this, &CPreferencesDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    outer->addWidget(buttons);
    setMinimumWidth(440);
}

void CPreferencesDlg::SetShowError(ShowError show) {
    // An empty function is ignored, so showError_ can be called without a test.
    if (show) showError_ = std::move(show);
}

void CPreferencesDlg::Step(int delta) {
    int value = 0;
    ParseInteger(undoEdit_->text(), value);
    // Clamping after the step keeps the result in range whatever was typed: 5000 stepped up
    // becomes 1000, and 1 stepped down stays 1. Only the text changes; the setting waits for OK.
    value = std::clamp(value + delta, kMinUndo, kMaxUndo);
    undoEdit_->setText(QString::number(value));
}

bool CPreferencesDlg::Apply() {
    int undo = 0;
    // The separate isEmpty test refuses a blank field whatever ParseInteger returns for it.
    if (!ParseInteger(undoEdit_->text(), undo) || undoEdit_->text().isEmpty() || undo < kMinUndo ||
        undo > kMaxUndo) {
        showError_(this, QStringLiteral("Please enter an integer between %1 and %2.")
                             .arg(kMinUndo)
                             .arg(kMaxUndo));
        // Puts the cursor back with the refused text selected, so typing replaces it.
        undoEdit_->setFocus();
        undoEdit_->selectAll();
        return false;
    }
    // Reached only after the check has passed, so a refused depth leaves all three settings as
    // they were.
    settings_.UndoMaxTimes = undo;
    settings_.PSDOpenFashion = composite_->isChecked() ? 1 : 0;
    settings_.DefaultBackgroundColor = color_->colorRef();
    return true;
}

void CPreferencesDlg::accept() {
    // When Apply returns false the dialog stays open for a correction.
    if (Apply()) QDialog::accept();
}

}  // namespace mirabel

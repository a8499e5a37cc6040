/*
 * Builds the controls above the object list and turns what the user does with them into signals.
 * The display filter and the thumbnail size are stored in the settings before their signal goes
 * out, so a receiver can read the new value there. Transparency is only reported: typed values
 * come through the field's valueReported, the arrows and arrow keys through Step. UpdateControls,
 * EnableForDocument and EnableCreation work in the other direction and set which controls can be
 * used. The settings pointer may be null, and the page then opens with fixed defaults.
 */
#include "shell/object_panel_page.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/digit_edit.h"
#include "controls/hover_button.h"
#include "controls/parse_integer.h"
#include "platform/settings/settings.h"
#include "shell/object_row.h"
#include "shell/panel_icons.h"

namespace mirabel {

namespace {

CImageButton* MakeButton(QWidget* parent, PanelIcon icon, const char* tip, const char* name) {
    auto* button = new CImageButton(parent);
    button->SetIcon(static_cast<int>(icon));
    button->setToolTip(QString::fromLatin1(tip));
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(24, 24);
    return button;
}

QToolButton* MakeArrow(QWidget* parent, Qt::ArrowType arrow, const char* name) {
    auto* button = new QToolButton(parent);
    button->setArrowType(arrow);
    button->setObjectName(QString::fromLatin1(name));
    button->setFixedSize(16, 11);
    // Without focus of its own, an arrow can be clicked while the keyboard stays in the
    // transparency field.
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

}  // namespace

CObjectPanelPage::CObjectPanelPage(AppSettings* settings, QWidget* parent)
    : QWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("objectPanelPage"));
    InstallPanelIconStrip();

    auto* display = new QGroupBox(QStringLiteral("Display Objects"), this);
    // Both radios share the group box as parent, which makes Qt treat them as one exclusive pair.
    all_ = new QRadioButton(QStringLiteral("All objects"), display);
    visibleOnly_ = new QRadioButton(QStringLiteral("Visible only"), display);
    auto* displayLayout = new QVBoxLayout(display);
    displayLayout->setContentsMargins(6, 2, 6, 2);
    displayLayout->setSpacing(0);
    displayLayout->addWidget(all_);
    displayLayout->addWidget(visibleOnly_);

    auto* transparent = new QGroupBox(QStringLiteral("Transparent"), this);
    edit_ = new CDigitEdit(transparent);
    edit_->setObjectName(QStringLiteral("transparencyEdit"));
    edit_->SetRange(0, 255);
    edit_->setFixedWidth(40);
    // Key presses meant for the field reach eventFilter first, which takes Up and Down.
    edit_->installEventFilter(this);
    up_ = MakeArrow(transparent, Qt::UpArrow, "transparencyUp");
    down_ = MakeArrow(transparent, Qt::DownArrow, "transparencyDown");
    auto* spin = new QVBoxLayout;
    spin->setSpacing(0);
    spin->addWidget(up_);
    spin->addWidget(down_);
    auto* transparentLayout = new QHBoxLayout(transparent);
    transparentLayout->setContentsMargins(6, 2, 6, 2);
    transparentLayout->setSpacing(1);
    transparentLayout->addWidget(edit_);
    transparentLayout->addLayout(spin);

    new_ = MakeButton(this, PanelIcon::NewObject, "New Object", "newObjectButton");
    duplicate_ = MakeButton(this, PanelIcon::Duplicate, "Duplicate Object(s)", "duplicateButton");
    delete_ = MakeButton(this, PanelIcon::Delete, "Delete Object(s)", "deleteButton");
    commands_ = MakeButton(this, PanelIcon::Commands, "Object Manager Commands", "commandsButton");
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(2);
    for (CImageButton* b : {new_, duplicate_, delete_, commands_}) buttons->addWidget(b);
    buttons->addStretch(1);

    auto* sizeLabel = new QLabel(QStringLiteral("Size:"), this);
    size_ = new QComboBox(this);
    size_->setObjectName(QStringLiteral("thumbnailSize"));
    // The last size shows 112-pixel thumbnails under its label.
    for (const char* label : {"32 x 32", "48 x 48", "64 x 64", "80 x 80", "96 x 96", "128 x 128"})
        size_->addItem(QString::fromLatin1(label));
    sizeLabel->setBuddy(size_);
    buttons->addWidget(sizeLabel);
    buttons->addWidget(size_);

    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);
    layout->addWidget(display, 0, 0);
    layout->addWidget(transparent, 0, 1);
    layout->addLayout(buttons, 1, 0, 1, 2);

    // Opening: the radio and the size from the settings.
    const bool showAll = !settings_ || settings_->ShowAllItems != 0;
    (showAll ? all_ : visibleOnly_)->setChecked(true);
    // The stored option is held to 0 .. 5, since an index outside the list would leave the combo
    // without a current entry; a stored 9 selects the last size. Without settings, index 1 (48 x
    // 48) matches the default of the list view.
    size_->setCurrentIndex(
        settings_ ? std::clamp(settings_->ThumbnailSizeOption, 0, kThumbnailSizeOptions - 1) : 1);

    // clicked and activated fire for user actions only, not for setChecked or setCurrentIndex, so
    // setting these controls from code reports nothing.
    connect(all_, &QRadioButton::clicked, this, [this] { SetShowAll(true); });
    connect(visibleOnly_, &QRadioButton::clicked, this, [this] { SetShowAll(false); });
    connect(size_, &QComboBox::activated, this, [this](int k) {
        if (settings_) settings_->ThumbnailSizeOption = k;
        emit thumbnailSizeChosen(k);
    });
    // Values reported while the field is disabled are dropped. UpdateControls sets the enabled
    // state before the text, so emptying the field for an empty selection cannot come out as a
    // chosen value.
    connect(edit_, &CDigitEdit::valueReported, this, [this](int, int value) {
        if (edit_->isEnabled()) emit transparencyChosen(value);
    });
    connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
    connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });
    connect(new_, &QPushButton::clicked, this, &CObjectPanelPage::newObjectClicked);
    connect(duplicate_, &QPushButton::clicked, this, &CObjectPanelPage::duplicateClicked);
    connect(delete_, &QPushButton::clicked, this, &CObjectPanelPage::deleteClicked);
    connect(commands_, &QPushButton::clicked, this, &CObjectPanelPage::commandsClicked);

    // Starts as with no selection; at a count of 0 the second argument has no effect.
    UpdateControls(0, -2);
}

// With settings, a click on the radio that is already chosen ends without a signal. Without them
// there is nothing to compare with, and each click is signalled.
void CObjectPanelPage::SetShowAll(bool showAll) {
    const int value = showAll ? 1 : 0;
    if (settings_) {
        if (settings_->ShowAllItems == value) return;
        settings_->ShowAllItems = value;
    }
    emit showAllChanged(showAll);
}

void CObjectPanelPage::Step(int delta) {
    if (!edit_->isEnabled()) return;
    int value = 0;
    ParseInteger(edit_->text(), value);
    // A step up from 254 gives 255; a further one gives 255 again and still emits it.
    value = std::clamp(value + delta, 0, 255);
    edit_->setText(QString::number(value));
    emit transparencyChosen(value);
}

bool CObjectPanelPage::eventFilter(QObject* watched, QEvent* event) {
    // The arrow keys in the field work the spin.
    if (watched == edit_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Up || key == Qt::Key_Down) {
            Step(key == Qt::Key_Up ? 1 : -1);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CObjectPanelPage::UpdateControls(int count, int transparency) {
    const bool any = count > 0;
    for (QWidget* w : std::initializer_list<QWidget*>{duplicate_, delete_, edit_, up_, down_})
        w->setEnabled(any);
    // A negative transparency means no common value. For three objects and -1 the controls are
    // enabled over an empty field, while a common value of 0 is shown as 0.
    edit_->setText(any && transparency >= 0 ? QString::number(transparency) : QString());
}

// Duplicate and Delete follow the document here, whatever is selected; a later UpdateControls fits
// them, the field and the arrows to the selection.
void CObjectPanelPage::EnableForDocument(bool enabled) {
    for (CImageButton* b : {new_, duplicate_, delete_, commands_}) b->setEnabled(enabled);
    for (QWidget* w : std::initializer_list<QWidget*>{edit_, up_, down_}) w->setEnabled(false);
}

void CObjectPanelPage::EnableCreation(bool enabled) {
    new_->setEnabled(enabled);
    commands_->setEnabled(enabled);
}

}  // namespace mirabel

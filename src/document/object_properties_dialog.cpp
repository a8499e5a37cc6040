/*
 * Edits one object live: the handlers for name, visibility and lock write straight into the object
 * or its buffer, then call Changed(). Number fields go through Commit(), where width and height
 * pass through sizing_ and then ApplySize(), which rescales the pixels. The initial values
 * captured in the constructor serve both endings: Restore() writes them back, MakeAction() packs
 * them into an action. done() chooses between the two once, and the destructor restores if done()
 * never ran. A non-null initialImage_ means that the buffer holds rescaled pixels, and
 * ApplySize(), Restore() and MakeAction() all depend on that.
 */
#include "document/object_properties_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>

#include "controls/range_edit.h"
#include "platform/transform/transform.h"
#include "undo/document_observer.h"

namespace mirabel {

namespace {

// Usual bound of Left and Top on either side of zero.
constexpr int kPositionLimit = 1000;
// Control ids of the five number fields.
constexpr int kFieldIds[5] = {1201, 1202, 1203, 1204, 1205};

// The buffer's dimensions count only while it holds pixels; otherwise the object's own size is
// used, so the size fields still have numbers to show.
Size ImageSize(const CImageObject& object) {
    const CPixelBuffer* buffer = object.Buffer();
    if (!buffer || !buffer->Dib()) return object.GetSize();
    return {std::int32_t(buffer->Width()), std::int32_t(buffer->Height())};
}

// QSpinBox::setRange() pulls the current value into the new limits and emits valueChanged when
// that alters it. The blocker keeps this side effect from reaching Commit() as if the user had
// entered it.
void SetFieldRange(const RangeField& field, int minimum, int maximum) {
    const QSignalBlocker blockSpin(field.spin);
    field.edit->SetRange(minimum, maximum);
    field.spin->setRange(minimum, maximum);
}

}  // namespace

CObjectPropertiesDialog::CObjectPropertiesDialog(CImageObject& object, DocumentObserver& document,
                                                 QWidget* parent)
    : QDialog(parent),
      object_(&object),
      document_(document),
      sizing_(ImageSize(object).width, ImageSize(object).height) {
    setWindowTitle(QStringLiteral("Properties"));
    CPixelBuffer* buffer = object.Buffer();
    initialName_ = buffer ? buffer->Name() : std::string();
    initialPosition_ = object.Position();
    initialTransparency_ = object.Transparency();
    initialLocked_ = object.Locked();
    initialVisible_ = object.Visible();

    name_ = new QLineEdit(this);
    name_->setMaxLength(kNameLimit);
    // The text is set before the signal is connected, so a name over the limit is cut only in the
    // field. The buffer keeps the full name until the text is edited.
    name_->setText(QString::fromStdString(initialName_).left(kNameLimit));
    name_->setEnabled(buffer != nullptr);
    connect(name_, &QLineEdit::textChanged, this, [this](const QString& text) {
        if (CPixelBuffer* b = object_->Buffer()) b->SetName(text.toStdString());
        Changed();
    });

    visible_ = new QCheckBox(QStringLiteral("Visible"), this);
    visible_->setChecked(initialVisible_);
    connect(visible_, &QCheckBox::toggled, this, [this](bool on) {
        object_->SetVisible(on);
        Changed();
    });

    // An object placed beyond the usual limits keeps its place: the range widens to include it,
    // so that passing through the field does not force a new value.
    const int x = initialPosition_.x, y = initialPosition_.y;
    const Size size = ImageSize(object);
    // The index in fields_ equals the numeric value of PropertiesField; the loop below and
    // Commit() convert between them, so both orders must stay the same. As an example of the
    // widened range, an object at x = -1500 gets -1500 to 1000 for Left.
    fields_[0] = MakeRangeField(this, kFieldIds[0], 0, 255, initialTransparency_);
    fields_[1] = MakeRangeField(this, kFieldIds[1], std::min(-kPositionLimit, x),
                                std::max(kPositionLimit, x), x);
    fields_[2] = MakeRangeField(this, kFieldIds[2], std::min(-kPositionLimit, y),
                                std::max(kPositionLimit, y), y);
    // The limits 1 to 1 last only until ShowSizeFields() below sets the real ones from sizing_.
    fields_[3] = MakeRangeField(this, kFieldIds[3], 1, 1, size.width);
    fields_[4] = MakeRangeField(this, kFieldIds[4], 1, 1, size.height);
    for (int i = 0; i < 5; ++i) {
        const auto which = PropertiesField(i);
        connect(fields_[i].edit, &CRangeEdit::valueReported, this,
                [this, which](int, int value) { Commit(which, value); });
        connect(fields_[i].spin, qOverload<int>(&QSpinBox::valueChanged), this,
                [this, which](int value) { Commit(which, value); });
    }
    ShowSizeFields();
    // Without pixels there is nothing to scale, so the size fields and the unit box are disabled.
    const bool hasPixels = buffer && buffer->Dib();
    for (int i = 3; i < 5; ++i) {
        fields_[i].edit->setEnabled(hasPixels);
        fields_[i].spin->setEnabled(hasPixels);
    }

    lock_ = new QCheckBox(QStringLiteral("Lock"), this);
    lock_->setChecked(initialLocked_);
    connect(lock_, &QCheckBox::toggled, this, [this](bool on) {
        object_->SetLocked(on);
        // Must follow SetLocked(), because it reads the lock from the object and not from the
        // check box.
        EnablePosition();
        Changed();
    });
    EnablePosition();

    ratio_ = new QCheckBox(QStringLiteral("Preserve ratio"), this);
    // Agrees with the starting state of sizing_, so no signal is needed here. Toggling the box
    // resizes nothing by itself; the new setting counts from the next width or height value.
    ratio_->setChecked(true);
    connect(ratio_, &QCheckBox::toggled, this, [this](bool on) { sizing_.SetPreserveRatio(on); });
    unit_ = new QComboBox(this);
    unit_->addItem(QStringLiteral("Pixel"));
    unit_->addItem(QStringLiteral("Percentage"));
    unit_->setEnabled(hasPixels);
    connect(unit_, qOverload<int>(&QComboBox::currentIndexChanged), this, [this](int index) {
        // The list order is the reverse of the SizeUnit values (Percentage is 0, Pixels is 1), so
        // the index is mapped and must not be cast.
        sizing_.SetUnit(index == 1 ? SizeUnit::Percentage : SizeUnit::Pixels);
        ShowSizeFields();
    });

    // Labels are created without a parent, and the fields with the dialog as parent; adding them
    // to a group box's grid makes the group box their parent, which then owns them.
    auto row = [](QGridLayout* grid, int r, const QString& label, const RangeField& f) {
        grid->addWidget(new QLabel(label), r, 0);
        grid->addWidget(f.edit, r, 1);
        grid->addWidget(f.spin, r, 2);
    };

    auto* top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Object name:"), this), 0, 0);
    top->addWidget(name_, 0, 1, 1, 3);
    top->addWidget(new QLabel(QStringLiteral("(Limit of 48 characters)"), this), 1, 1, 1, 3);
    top->addWidget(visible_, 2, 0);
    auto* transparencyRow = new QHBoxLayout;
    transparencyRow->addWidget(new QLabel(QStringLiteral("Transparency:"), this));
    transparencyRow->addWidget(fields_[0].edit);
    transparencyRow->addWidget(fields_[0].spin);
    top->addLayout(transparencyRow, 2, 1, 1, 3);

    auto* location = new QGroupBox(QStringLiteral("Location"), this);
    auto* locationGrid = new QGridLayout(location);
    row(locationGrid, 0, QStringLiteral("Left:"), fields_[1]);
    row(locationGrid, 1, QStringLiteral("Top:"), fields_[2]);
    locationGrid->addWidget(lock_, 2, 0, 1, 3);

    auto* dimension = new QGroupBox(QStringLiteral("Dimension"), this);
    auto* dimensionGrid = new QGridLayout(dimension);
    row(dimensionGrid, 0, QStringLiteral("Width:"), fields_[3]);
    row(dimensionGrid, 1, QStringLiteral("Height:"), fields_[4]);
    dimensionGrid->addWidget(ratio_, 2, 0, 1, 3);
    auto* unitRow = new QHBoxLayout;
    unitRow->addWidget(new QLabel(QStringLiteral("Unit:"), dimension));
    unitRow->addWidget(unit_);
    dimensionGrid->addLayout(unitRow, 3, 0, 1, 3);

    auto* groups = new QHBoxLayout;
    groups->addWidget(location);
    groups->addWidget(dimension);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    ok_ = buttons->button(QDialogButtonBox::Ok);
    ok_->setDefault(true);
    // QDialog::accept is virtual, so OK reaches the override below and its check of the focused
    // field.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(groups);
    layout->addWidget(buttons);
    name_->setFocus();
}

// Restore() also notifies document_, which is held by reference and must therefore outlive the
// dialog.
CObjectPropertiesDialog::~CObjectPropertiesDialog() {
    // A dialog that goes without an answer leaves the object as it found it.
    if (!finished_) Restore();
}

void CObjectPropertiesDialog::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Placement happens on the first show only, so showing the dialog again keeps the place the
    // user gave it.
    if (placed_ || !parentWidget()) return;
    placed_ = true;
    // Right and bottom edges on those of the main window.
    const QRect main = parentWidget()->window()->frameGeometry();
    const QRect mine = frameGeometry();
    // Moving by the difference of the corners keeps the dialog's size. With corners at (999, 799)
    // and (699, 499) it moves by (300, 300).
    move(pos() + (main.bottomRight() - mine.bottomRight()));
}

// Common end of the edit and spin signals. Position changes one axis and reads the other from the
// object, so a Left value never disturbs Top.
void CObjectPropertiesDialog::Commit(PropertiesField which, int value) {
    switch (which) {
        case PropertiesField::Transparency:
            object_->SetTransparency(std::uint8_t(std::clamp(value, 0, 255)));
            break;
        case PropertiesField::Left:
            object_->SetPosition(value, object_->Y());
            break;
        case PropertiesField::Top:
            object_->SetPosition(object_->X(), value);
            break;
        case PropertiesField::Width:
        case PropertiesField::Height:
            if (which == PropertiesField::Width)
                sizing_.SetWidth(value);
            else
                sizing_.SetHeight(value);
            // sizing_ may have clamped the value and moved the other axis, so both size fields are
            // rewritten, not just the one that reported.
            ShowSizeFields();
            ApplySize();
            // ApplySize() decides for itself whether Changed() is needed.
            return;
    }
    // Writes the value back to the field so that its edit and its spin box show the same number.
    SetFieldValue(fields_[int(which)], value);
    Changed();
}

// The image is always made from the initial pixels, so repeated changes do not add up losses;
// at the initial size the initial pixels go back.
void CObjectPropertiesDialog::ApplySize() {
    CPixelBuffer* buffer = object_->Buffer();
    // A buffer without pixels can be handled only if the initial ones are held here.
    if (!buffer || (!buffer->Dib() && !initialImage_)) return;
    if (sizing_.IsInitialSize()) {
        // Giving the pixels back empties initialImage_, which tells MakeAction() that the size did
        // not change.
        if (initialImage_) buffer->SetDib(std::move(initialImage_));
        Changed();
        return;
    }
    // The buffer already has this size, so a repeated value costs no rescale.
    if (int(buffer->Width()) == sizing_.width() && int(buffer->Height()) == sizing_.height())
        return;
    // For a 400 x 300 image set to 100 x 75 and then to 200 x 150, the second pass still reads the
    // 400 x 300 pixels. Before the first rescale they are in the buffer, so they must stay there
    // until Scale() has finished.
    const std::uint8_t* initial = initialImage_ ? initialImage_.get() : buffer->Dib();
    DibPtr scaled = Scale(initial, sizing_.width(), sizing_.height(), nullptr, 0);
    if (!scaled) return;  // out of memory: the object keeps the size it has
    DibPtr previous = buffer->SetDib(std::move(scaled));
    // The first rescale takes the initial pixels out of the buffer; later ones drop the
    // previous rescaled image.
    if (!initialImage_) initialImage_ = std::move(previous);
    Changed();
}

// Ranges go first, because a spin box clamps a value to the limits it has at that moment. For a
// width of 400 the percent range ends at 500, so going back to 1200 pixels under the old range
// would show 500.
void CObjectPropertiesDialog::ShowSizeFields() {
    const SizeField& w = sizing_.widthField();
    const SizeField& h = sizing_.heightField();
    SetFieldRange(fields_[3], w.minimum, w.maximum);
    SetFieldRange(fields_[4], h.minimum, h.maximum);
    SetFieldValue(fields_[3], w.value);
    SetFieldValue(fields_[4], h.value);
}

// Indices 1 and 2 are Left and Top. A locked object can still change its size, transparency and
// name here.
void CObjectPropertiesDialog::EnablePosition() {
    const bool movable = !object_->Locked();
    for (int i = 1; i <= 2; ++i) {
        fields_[i].edit->setEnabled(movable);
        fields_[i].spin->setEnabled(movable);
    }
}

void CObjectPropertiesDialog::Changed() {
    document_.RepaintView();
    document_.RefreshObjectsPanel();
}

// Writes every initial value without checking what was altered. The name comes from initialName_,
// so one longer than the field's limit returns whole.
void CObjectPropertiesDialog::Restore() {
    CImageObject& o = *object_;
    if (CPixelBuffer* buffer = o.Buffer()) {
        if (initialImage_) buffer->SetDib(std::move(initialImage_));
        buffer->SetName(initialName_);
    }
    o.SetPosition(initialPosition_.x, initialPosition_.y);
    o.SetTransparency(initialTransparency_);
    o.SetLocked(initialLocked_);
    o.SetVisible(initialVisible_);
    Changed();
}

std::unique_ptr<CPropertiesAction> CObjectPropertiesDialog::MakeAction() {
    const CImageObject& o = *object_;
    const CPixelBuffer* buffer = o.Buffer();
    // Compares the end state with the opening state, not the steps between: transparency moved
    // from 0 to 80 and back to 0 yields no action. Size needs no comparison, since a held
    // initialImage_ already proves it changed.
    const bool changed = (buffer && buffer->Name() != initialName_) ||
                         o.Position() != initialPosition_ || o.Locked() != initialLocked_ ||
                         o.Visible() != initialVisible_ ||
                         o.Transparency() != initialTransparency_ || initialImage_ != nullptr;
    if (!changed) return nullptr;
    auto action = std::make_unique<CPropertiesAction>();
    action->object = object_;
    action->name = initialName_;
    action->x = initialPosition_.x;
    action->y = initialPosition_.y;
    action->transparency = initialTransparency_;
    action->locked = initialLocked_;
    action->visible = initialVisible_;
    // The action takes over the initial pixels; its image is null when the size was not changed.
    action->image = std::move(initialImage_);
    return action;
}

// A number typed into the field that has the focus is checked and applied before OK takes
// effect. False when the field's range check refused it (and showed why).
bool CObjectPropertiesDialog::CommitFocusedField() {
    // focusWidget() names the child that has or would get the focus, so it also answers while the
    // window is inactive. Focus outside the five edits needs no check.
    QWidget* focus = focusWidget();
    for (int i = 0; i < 5; ++i) {
        const RangeField& f = fields_[i];
        if (focus != f.edit) continue;
        if (!isActiveWindow()) {
            // No focus change would be delivered: take the typed value when it is valid.
            Commit(PropertiesField(i), FieldValue(f));
            return true;
        }
        // Leaving the field runs its check, which reports the value or keeps the focus.
        ok_->setFocus(Qt::OtherFocusReason);
        // If the check put the focus back on the edit, the value was refused.
        return focusWidget() != f.edit;
    }
    return true;
}

void CObjectPropertiesDialog::accept() {
    // Returning here leaves the dialog open with the refused field still in use.
    if (!CommitFocusedField()) return;
    QDialog::accept();
}

void CObjectPropertiesDialog::done(int result) {
    if (finished_) return;
    // Set first, so a second done() does nothing and the destructor does not undo accepted
    // changes. It is never cleared, so one dialog object serves one answer.
    finished_ = true;
    if (result == QDialog::Accepted)
        action_ = MakeAction();
    else
        Restore();
    // Comes last, so that handlers of the finished and accepted signals find the action ready or
    // the object restored.
    QDialog::done(result);
}

}  // namespace mirabel

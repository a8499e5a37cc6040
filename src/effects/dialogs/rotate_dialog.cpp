/*
 * Lets the user turn a set of image objects by a preset or custom clockwise angle, keeping each
 * one centred where it stood. A chosen angle leads to a preview, which turns every source block
 * afresh, installs the result and moves the object. OK puts sources and positions back, builds all
 * results, then swaps them in and records one action for undoing both image and position. Leaving
 * without OK returns the objects to their saved positions. The base class's entries and the
 * placements here are parallel lists sharing one index.
 */
#include "effects/dialogs/rotate_dialog.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <new>
#include <vector>

#include "controls/range_edit.h"
#include "document/mirabel_doc.h"
#include "effects/dialogs/param_control.h"
#include "effects/kernels.h"
#include "model/image_object.h"

namespace mirabel {

namespace {
constexpr int kIdAngle = 1001;
// Uncovered pixels of a turned image: black with alpha 0.
constexpr std::uint32_t kFill = 0;

// The angle control accepts both 0 and 360, and either one leaves the image as it is.
bool IsNoTurn(int angle) { return angle == 0 || angle == 360; }
}  // namespace

// Angles count clockwise, so a left turn of 90 is 270. The 0 for Custom is only the angle
// control's starting value; Choose returns before asking for it.
int CRotateDialog::ModeAngle(Mode mode) {
    switch (mode) {
        case Mode::Left45:
            return 315;
        case Mode::Left90:
            return 270;
        case Mode::Turn180:
            return 180;
        case Mode::Right45:
            return 45;
        case Mode::Right90:
            return 90;
        case Mode::Custom:
            return 0;
    }
    return 0;
}

CRotateDialog::CRotateDialog(CMirabelDoc& doc, QWidget* mainWindow, Mode mode)
    : CTransformDlg(doc, mainWindow), mode_(mode) {
    setWindowTitle(QStringLiteral("Rotate"));
    auto* group = new QGroupBox(QStringLiteral("Rotate"), this);
    auto* grid = new QGridLayout(group);
    const QString names[6] = {
        QStringLiteral("Left 45 degrees"),  QStringLiteral("Left 90 degrees"),
        QStringLiteral("180 degrees"),      QStringLiteral("Right 45 degrees"),
        QStringLiteral("Right 90 degrees"), QStringLiteral("Custom angle")};
    // The index doubles as the Mode value, so the names must stay in that enum's order. Buttons
    // fill the grid by columns: i = 4 lands in row 1, column 1.
    for (int i = 0; i < 6; ++i) {
        buttons_[i] = new QRadioButton(names[i], group);
        grid->addWidget(buttons_[i], i % 3, i / 3);
        const auto which = static_cast<Mode>(i);
        connect(buttons_[i], &QRadioButton::clicked, this, [this, which] { Choose(which); });
    }
    angle_ = new ParamControl(group, kIdAngle, 0, 360, ModeAngle(mode), 0);
    auto* angleRow = new QHBoxLayout;
    angleRow->addWidget(new QLabel(QStringLiteral("Clockwise:"), group));
    angleRow->addWidget(angle_->edit());
    angleRow->addWidget(angle_->spin());
    angleRow->addStretch();
    angle_->edit()->setFixedWidth(48);
    grid->addLayout(angleRow, 3, 0, 1, 2);
    body()->addWidget(group);

    buttons_[int(mode)]->setChecked(true);
    angle_->SetEnabled(mode == Mode::Custom);
    WatchParameter(angle_);
}

CRotateDialog::~CRotateDialog() {
    if (!finished()) RestorePositions();
}

void CRotateDialog::AddObject(CImageObject* object) {
    if (!object || !object->Buffer() || !object->Buffer()->Dib()) return;
    CTransformDlg::AddObject(object->Buffer());
    // Pushed right after the base class gets the buffer, since Place, Preview and OnOk pair entry
    // i with placement i.
    placements_.push_back({RefPtr<CImageObject>(object), object->Position()});
}

void CRotateDialog::AddSelectedObjects() {
    for (const RefPtr<CImageObject>& object : document().objects)
        if (object->Visible() && object->Selected()) AddObject(object.get());
}

void CRotateDialog::Choose(Mode mode) {
    if (mode == mode_) return;
    mode_ = mode;
    // setChecked does not emit clicked, so this loop cannot call Choose again.
    for (int i = 0; i < 6; ++i) buttons_[i]->setChecked(i == int(mode));
    angle_->SetEnabled(mode == Mode::Custom);
    // The custom angle keeps the current value and waits for the user.
    if (mode == Mode::Custom) return;
    angle_->SetValue(ModeAngle(mode));
    // SetValue shows the angle without committing it, so the preview has to be requested here.
    RequestPreview();
}

std::vector<int> CRotateDialog::Parameters() const { return {angle_->value()}; }

void CRotateDialog::Started() {
    if (angle_->value() != 0) RequestPreview();
}

// Shifts the object by half the change in size, so its centre stays put: 100 x 50 turned by 90
// becomes 50 x 100, moving x by +25 and y by -25. Starting from the saved position keeps repeated
// previews from adding up their shifts.
void CRotateDialog::Place(std::size_t i, const std::uint8_t* block) {
    const std::uint8_t* source = entries()[i].source;
    const Placement& p = placements_[i];
    const std::int32_t dw = DibWidth(block) - DibWidth(source);
    const std::int32_t dh = DibHeight(block) - DibHeight(source);
    p.object->SetPosition(p.saved.x - dw / 2, p.saved.y - dh / 2);
}

void CRotateDialog::RestorePositions() {
    for (const Placement& p : placements_) p.object->SetPosition(p.saved.x, p.saved.y);
}

void CRotateDialog::Preview() {
    const int angle = angle_->value();
    {
        const BusyPointer busy(IsLarge());
        for (std::size_t i = 0; i < entries().size(); ++i) {
            Entry& e = entries()[i];
            // Turning the source and not the previous preview keeps angles and resampling losses
            // from accumulating.
            DibPtr turned = RotateDib(e.source, angle, kFill);
            if (!turned) {
                // Out of memory: the object shows its source where it was.
                if (e.kept) Install(e, std::move(e.kept));
                placements_[i].object->SetPosition(placements_[i].saved.x, placements_[i].saved.y);
                continue;
            }
            Place(i, turned.get());
            Install(e, std::move(turned));
        }
    }
    Repaint();
}

void CRotateDialog::OnOk() {
    const int angle = angle_->value();
    // Earlier previews may have moved the objects even though the final angle is no turn, so the
    // positions go back first.
    if (IsNoTurn(angle)) {
        RestorePositions();
        FinishUnchanged();
        return;
    }
    // The previews go first, so that their memory serves the results; every turned block is
    // made before any object changes, so that running out of memory leaves the picture as it was.
    RestoreSources();
    RestorePositions();
    std::vector<DibPtr> turned;
    bool complete = true;
    {
        const BusyPointer busy(IsLarge());
        // The reserve is what may throw here; push_back then stays within capacity. A failed turn
        // shows up as a null block instead.
        try {
            turned.reserve(entries().size());
            for (const Entry& e : entries()) {
                DibPtr block = RotateDib(e.source, angle, kFill);
                if (!block) {
                    complete = false;
                    break;
                }
                turned.push_back(std::move(block));
            }
        } catch (const std::bad_alloc&) {
            complete = false;
        }
    }
    if (!complete) {
        turned.clear();
        FinishOutOfMemory();
        return;
    }
    auto action = std::make_unique<CImageReplaceAction>(ImageReplaceKind::Rotate);
    for (std::size_t i = 0; i < entries().size(); ++i) {
        Entry& e = entries()[i];
        const Placement& p = placements_[i];
        // Must come before SetDib, while turned[i] still owns the block being measured.
        Place(i, turned[i].get());
        action->RecordImage(e.buffer.get(), e.buffer->SetDib(std::move(turned[i])));
        // Records the position from before the dialog, not the one Place has just set.
        action->RecordPosition(p.object.get(), p.saved);
    }
    // Set before the dialog closes, because reject and the destructor would otherwise move the
    // turned objects back.
    SetFinished();
    if (!entries().empty()) document().RecordAction(std::move(action));
    Repaint();
    QDialog::accept();
}

void CRotateDialog::reject() {
    if (!finished()) RestorePositions();
    CTransformDlg::reject();
}

}  // namespace mirabel

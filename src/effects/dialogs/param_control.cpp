/*
 * Keeps the parts of one parameter in step and tells the dialog when a change is complete. A
 * slider or spin move updates value_ and the other parts at once, but `committed` waits until the
 * event filter sees the move end; a value reported by the edit is committed directly. Each handler
 * blocks the signals of the slider or spin it writes to, so that a change does not come back
 * through that part's own handler.
 */
#include "effects/dialogs/param_control.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QSignalBlocker>
#include <QSlider>
#include <QSpinBox>
#include <QTimer>

#include <algorithm>

#include "controls/range_edit.h"

namespace mirabel {

namespace {

// A wheel turn has no release; the move ends once the wheel has been still this long.
constexpr int kWheelSettleMs = 200;

bool IsStepKey(int key) {
    switch (key) {
        case Qt::Key_Left:
        case Qt::Key_Right:
        case Qt::Key_Up:
        case Qt::Key_Down:
        case Qt::Key_PageUp:
        case Qt::Key_PageDown:
        case Qt::Key_Home:
        case Qt::Key_End:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The page step is kept at 1 or more, since a range under 5 would divide down to 0; 0..255 gives
// 51 and 0..15 gives 3.
ParamControl::ParamControl(QWidget* parent, int id, int minimum, int maximum, int start, int tick,
                           SpinFollow follow)
    : QObject(parent), follow_(follow), value_(start) {
    field_ = MakeRangeField(parent, id, minimum, maximum, start);
    if (tick > 0) {
        slider_ = new QSlider(Qt::Horizontal, parent);
        slider_->setRange(minimum, maximum);
        slider_->setTickPosition(QSlider::TicksBelow);
        slider_->setTickInterval(tick);
        // A click on the channel moves by a fifth of the range, keys by one.
        slider_->setPageStep(std::max(1, (maximum - minimum) / 5));
        slider_->setSingleStep(1);
        // Set before the connection is made, so the starting value does not run OnSliderMoved.
        slider_->setValue(start);
        slider_->installEventFilter(this);
        connect(slider_, &QSlider::valueChanged, this, &ParamControl::OnSliderMoved);
    }
    field_.spin->installEventFilter(this);
    connect(field_.spin, qOverload<int>(&QSpinBox::valueChanged), this, &ParamControl::OnSpinMoved);
    connect(field_.edit, &CRangeEdit::valueReported, this,
            [this](int, int value) { OnEditReported(value); });
    wheelSettle_ = new QTimer(this);
    // Starting a running timer restarts it, so a series of wheel turns gives one commit: turns at
    // 0, 100 and 250 ms commit at 450 ms.
    wheelSettle_->setSingleShot(true);
    wheelSettle_->setInterval(kWheelSettleMs);
    connect(wheelSettle_, &QTimer::timeout, this, &ParamControl::committed);
}

void ParamControl::SetValue(int value) {
    value_ = value;
    SetFieldValue(field_, value);
    if (slider_) {
        const QSignalBlocker block(slider_);
        slider_->setValue(value);
    }
}

void ParamControl::SetEnabled(bool enabled) {
    field_.edit->setEnabled(enabled);
    field_.spin->setEnabled(enabled);
    if (slider_) slider_->setEnabled(enabled);
}

void ParamControl::OnSliderMoved(int position) {
    value_ = position;
    // The edit's text changes as if typed, so the edit checks it again when it loses focus.
    field_.edit->setText(QString::number(position));
    // With EditOnly the spin keeps its old position, which then differs from value_ until the spin
    // is used or the edit reports a value.
    if (follow_ == SpinFollow::Slider) {
        const QSignalBlocker block(field_.spin);
        field_.spin->setValue(position);
    }
}

void ParamControl::OnSpinMoved(int position) {
    value_ = position;
    field_.edit->setText(QString::number(position));
    if (slider_) {
        const QSignalBlocker block(slider_);
        slider_->setValue(position);
    }
}

void ParamControl::OnEditReported(int value) {
    value_ = value;
    {
        // Unblocked, the spin would run OnSpinMoved and rewrite the text of the edit that has just
        // reported.
        const QSignalBlocker block(field_.spin);
        field_.spin->setValue(value);
    }
    if (slider_) {
        const QSignalBlocker block(slider_);
        slider_->setValue(value);
    }
    emit committed();
}

// The end of a move on the slider or the spin: the mouse button or the stepping key comes up, or
// the wheel stops turning.
bool ParamControl::eventFilter(QObject* watched, QEvent* event) {
    if (watched != slider_ && watched != field_.spin) return QObject::eventFilter(watched, event);
    auto* widget = static_cast<QWidget*>(watched);
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
            // The filter runs before the widget handles the event. The enabled check is therefore
            // needed here, and the zero timer lets the widget finish with the release before
            // `committed` makes the dialog read the value.
            if (widget->isEnabled() && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton)
                QTimer::singleShot(0, this, &ParamControl::committed);
            break;
        case QEvent::KeyRelease: {
            auto* key = static_cast<QKeyEvent*>(event);
            // A held key also sends auto-repeat releases; only the real one ends the move.
            if (!key->isAutoRepeat() && IsStepKey(key->key()))
                QTimer::singleShot(0, this, &ParamControl::committed);
            break;
        }
        case QEvent::Wheel:
            if (widget->isEnabled()) wheelSettle_->start();
            break;
        default:
            break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace mirabel

#include "controls/range_edit.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMessageBox>

#include "controls/parse_integer.h"
#include "platform/framework/control_id.h"

namespace mirabel {

namespace {

void ShowErrorBox(CRangeEdit* edit, const QString& text) {
    QMessageBox::critical(edit->window(), QStringLiteral("Error"), text);
}

}  // namespace

CRangeEdit::CRangeEdit(QWidget* parent) : QLineEdit(parent), showError_(&ShowErrorBox) {
    elapsed_.start();
    timer_.setInterval(timing_.checkIntervalMs);
    connect(&timer_, &QTimer::timeout, this, &CRangeEdit::OnCheckTimer);
    connect(this, &QLineEdit::textChanged, this, [this] {
        lastEdit_ = Now();
        pending_ = true;
    });
}

void CRangeEdit::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void CRangeEdit::SetTiming(Timing timing) {
    timing_ = timing;
    timer_.setInterval(timing_.checkIntervalMs);
}

void CRangeEdit::SetClock(Clock clock) { clock_ = std::move(clock); }

void CRangeEdit::SetShowError(ShowError show) {
    showError_ = show ? std::move(show) : ShowError(&ShowErrorBox);
}

qint64 CRangeEdit::Now() const { return clock_ ? clock_() : elapsed_.elapsed(); }

void CRangeEdit::focusInEvent(QFocusEvent* event) {
    QLineEdit::focusInEvent(event);
    timer_.start();
}

void CRangeEdit::focusOutEvent(QFocusEvent* event) {
    QLineEdit::focusOutEvent(event);
    // Qt has already moved the focus when the old owner hears of it. Leaving for Cancel, or for
    // our own error box, skips the check.
    if (IsCancelControl(QApplication::focusWidget())) return;
    if (blocked_) return;
    // A dialog that is closing or being destroyed takes the focus with it; nothing to check.
    if (!window()->isVisible()) return;
    Check(CheckKind::Focus);
}

void CRangeEdit::OnCheckTimer() {
    if (Now() - lastEdit_ <= timing_.quietMs) return;
    if (IsCancelControl(QApplication::focusWidget())) return;
    if (pending_) Check(CheckKind::Timer);
}

void CRangeEdit::Check(CheckKind kind) {
    int value = 0;
    if (ParseInteger(text(), value) && value >= minimum_ && value <= maximum_) {
        lastValue_ = value;
        if (kind == CheckKind::Focus) timer_.stop();
        pending_ = kind == CheckKind::Focus;
        emit valueReported(ControlId(this), value);
        return;
    }
    timer_.stop();
    blocked_ = true;
    if (kind == CheckKind::Timer) lastEdit_ = Now();
    showError_(
        this,
        QStringLiteral("Please input a digital between %1 and %2!").arg(minimum_).arg(maximum_));
    setFocus(Qt::OtherFocusReason);
    // Selecting everything leaves the caret at the end, which scrolls it into view.
    selectAll();
    blocked_ = false;
    if (kind == CheckKind::Focus) lastEdit_ = Now();
    pending_ = kind == CheckKind::Focus;
}

}  // namespace mirabel

#include "controls/digit_edit.h"

#include <QKeyEvent>
#include <QMetaObject>

#include "controls/parse_integer.h"
#include "platform/framework/control_id.h"

namespace mirabel {

CDigitEdit::CDigitEdit(QWidget* parent) : QLineEdit(parent) {}

void CDigitEdit::SetRange(int minimum, int maximum) {
    minimum_ = minimum;
    maximum_ = maximum;
}

void CDigitEdit::keyPressEvent(QKeyEvent* event) {
    const QString before = text();
    const QString typed = event->text();
    const bool plainKey = !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    int value = 0;
    if (plainKey && typed.size() == 1 && typed.at(0).isDigit() && typed.at(0).unicode() < 128) {
        // Try the digit in place of the selection first; a value that leaves the range keeps
        // the field as it was.
        QString candidate = before;
        if (hasSelectedText())
            candidate.replace(selectionStart(), selectedText().size(), typed);
        else
            candidate.insert(cursorPosition(), typed);
        if (ParseInteger(candidate, value) && (value < minimum_ || value > maximum_)) return;
        // Replaces the selection as one undoable step.
        insert(typed);
        ParseInteger(text(), value);
    } else if (plainKey && typed.size() == 1 && typed.at(0).isPrint()) {
        // The field takes digits only.
        return;
    } else {
        QLineEdit::keyPressEvent(event);
        ParseInteger(text(), value);
    }
    if (!text().isEmpty() && text() != before) {
        const int id = ControlId(this);
        QMetaObject::invokeMethod(
            this, [this, id, value] { emit valueReported(id, value); }, Qt::QueuedConnection);
    }
}

}  // namespace mirabel

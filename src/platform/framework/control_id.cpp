/*
 * Stores a numeric id on a widget as a dynamic property and uses it, or the button's role in its
 * dialog button box, to recognise a cancelling control.
 */
#include "platform/framework/control_id.h"

#include <QAbstractButton>
#include <QDialogButtonBox>
#include <QVariant>
#include <QWidget>

namespace mirabel {

namespace {
const char kProperty[] = "mirabelControlId";
}

void SetControlId(QWidget* widget, int id) {
    if (widget) widget->setProperty(kProperty, id);
}

int ControlId(const QWidget* widget) { return widget ? widget->property(kProperty).toInt() : 0; }

bool IsCancelControl(const QWidget* widget) {
    if (!widget) return false;
    if (ControlId(widget) == kIdCancel) return true;
    auto* button = qobject_cast<const QAbstractButton*>(widget);
    if (!button) return false;
    auto* box = qobject_cast<const QDialogButtonBox*>(button->parentWidget());
    // Only a direct child of the button box qualifies; the cast is needed because buttonRole takes
    // a non-const pointer.
    return box &&
           box->buttonRole(const_cast<QAbstractButton*>(button)) == QDialogButtonBox::RejectRole;
}

}  // namespace mirabel

// Dialog controls carry a numeric id, as the controls of the program's dialogs do; id 2 is the
// Cancel button. The id lives in a dynamic property of the widget.
#pragma once

class QWidget;

namespace mirabel {

inline constexpr int kIdCancel = 2;

void SetControlId(QWidget* widget, int id);
// 0 when the widget has no id.
int ControlId(const QWidget* widget);
// True for a widget with id 2 and for the reject button of a dialog button box.
bool IsCancelControl(const QWidget* widget);

}  // namespace mirabel

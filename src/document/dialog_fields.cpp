/*
 * Builds and reads a numeric dialog field made of a text edit and a pair of spin arrows. Both
 * halves get the same range, SetFieldValue writes them together, and FieldValue reads the edit
 * first with the spin as its fallback.
 */
#include "document/dialog_fields.h"

#include <QSignalBlocker>
#include <QSpinBox>

#include "controls/parse_integer.h"
#include "controls/range_edit.h"
#include "platform/framework/control_id.h"

namespace mirabel {

namespace {

// The spin beside a range edit shows only its arrows; the edit shows the number.
class SpinArrows : public QSpinBox {
public:
    // The subclass is needed because lineEdit() is a protected member of the spin box.
    explicit SpinArrows(QWidget* parent) : QSpinBox(parent) {
        lineEdit()->setVisible(false);
        setFixedWidth(20);
    }
};

}  // namespace

RangeField MakeRangeField(QWidget* parent, int id, int minimum, int maximum, int value) {
    RangeField f;
    f.edit = new CRangeEdit(parent);
    f.edit->SetRange(minimum, maximum);
    SetControlId(f.edit, id);
    f.spin = new SpinArrows(parent);
    f.spin->setRange(minimum, maximum);
    f.spin->setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    // Must follow setRange, because a spin box clamps a new value to the range it has at that
    // moment.
    SetFieldValue(f, value);
    return f;
}

void SetFieldValue(const RangeField& field, int value) {
    const QSignalBlocker blockEdit(field.edit);
    const QSignalBlocker blockSpin(field.spin);
    field.edit->setText(QString::number(value));
    field.spin->setValue(value);
}

int FieldValue(const RangeField& field) {
    int v = 0;
    // Empty text is refused on its own, whatever the parser makes of it.
    if (ParseInteger(field.edit->text(), v) && !field.edit->text().isEmpty() &&
        v >= field.edit->minimum() && v <= field.edit->maximum())
        return v;
    return field.spin->value();
}

}  // namespace mirabel

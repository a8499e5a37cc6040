/*
 * Builds number fields, each an edit paired with spin arrows that hold the same value.
 * MakeDigitField() links the two both ways and passes changes to a callback; AddSettingRow() uses
 * it to tie a field to a setting and place it in a grid row.
 */
#include "shell/page_fields.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>

#include "controls/digit_edit.h"

namespace mirabel {

namespace {

// Spin arrows alone: the edit beside them shows the number.
class SpinArrows : public QSpinBox {
public:
    explicit SpinArrows(QWidget* parent) : QSpinBox(parent) {
        lineEdit()->setVisible(false);
        setFixedWidth(20);
        setButtonSymbols(QAbstractSpinBox::UpDownArrows);
    }
};

}  // namespace

DigitField MakeDigitField(QWidget* parent, const char* name, int minimum, int maximum, int value,
                          std::function<void(int)> write) {
    DigitField f;
    f.edit = new CDigitEdit(parent);
    f.edit->setObjectName(QString::fromLatin1(name));
    f.edit->SetRange(minimum, maximum);
    f.edit->setFixedWidth(40);
    f.spin = new SpinArrows(parent);
    f.spin->setObjectName(QString::fromLatin1(name) + QStringLiteral("Spin"));
    f.spin->setRange(minimum, maximum);
    // A start value of 150 in a range of 0 to 100 becomes 100. Both widgets get it before the
    // connects below, so write does not run for it.
    value = std::clamp(value, minimum, maximum);
    f.edit->setText(QString::number(value));
    f.spin->setValue(value);
    QSpinBox* spin = f.spin;
    CDigitEdit* edit = f.edit;
    QObject::connect(edit, &CDigitEdit::valueReported, spin, [spin, write](int, int v) {
        // Without the blocker setValue would emit valueChanged, and write would run twice for one
        // edit.
        const QSignalBlocker block(spin);
        spin->setValue(v);
        write(v);
    });
    QObject::connect(spin, qOverload<int>(&QSpinBox::valueChanged), edit, [edit, write](int v) {
        edit->setText(QString::number(v));
        write(v);
    });
    return f;
}

DigitField AddSettingRow(QGridLayout* grid, int row, QWidget* parent, const QString& label,
                         const char* name, int minimum, int maximum, std::int32_t& setting) {
    // The callback keeps this address, so the setting must outlive the field.
    std::int32_t* value = &setting;
    const DigitField f =
        MakeDigitField(parent, name, minimum, maximum, setting, [value](int v) { *value = v; });
    grid->addWidget(new QLabel(label, parent), row, 0);
    grid->addWidget(f.edit, row, 1);
    grid->addWidget(f.spin, row, 2);
    return f;
}

}  // namespace mirabel

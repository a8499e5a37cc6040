// The spin beside a numeric edit of the save dialogs: only its arrows show; the edit beside it
// shows the number.
#pragma once

#include <QLineEdit>
#include <QSpinBox>

namespace mirabel {

class SpinArrows : public QSpinBox {
public:
    explicit SpinArrows(QWidget* parent) : QSpinBox(parent) {
        lineEdit()->setVisible(false);
        setFixedWidth(20);
    }
};

}  // namespace mirabel

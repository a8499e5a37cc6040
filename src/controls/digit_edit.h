// A digits-only edit field that refuses a typed digit when it would take the value out of its
// range, and posts every new value to its parent.
#pragma once

#include <QLineEdit>

namespace mirabel {

class CDigitEdit : public QLineEdit {
    Q_OBJECT
public:
    explicit CDigitEdit(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }

signals:
    // Delivered through the event loop, after the key has been handled.
    void valueReported(int controlId, int value);

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    int minimum_ = -2147483647;
    int maximum_ = 2147483647;
};

}  // namespace mirabel

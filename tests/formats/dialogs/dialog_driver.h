// Drives modal dialogs with real events: an action runs once the next modal widget of a type is
// showing, from inside its own event loop.
#pragma once

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <functional>
#include <memory>

namespace mirabel::testing {

template <class T>
void WhenShown(std::function<void(T*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    auto done = std::make_shared<bool>(false);
    QObject::connect(timer, &QTimer::timeout, [timer, act, done] {
        if (*done) return;
        T* widget = nullptr;
        if constexpr (std::is_base_of_v<QMenu, T>)
            widget = qobject_cast<T*>(QApplication::activePopupWidget());
        else
            widget = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!widget || !widget->isVisible()) return;
        *done = true;
        timer->stop();
        timer->deleteLater();
        act(widget);
    });
    timer->start();
}

// Clicks a check box or radio button on its indicator (a click beside its text misses it).
inline void ClickIndicator(QWidget* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
}

inline QLineEdit* FileNameEdit(QFileDialog* dialog) {
    return dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

// The dialog's accepting button ("&Save" or "&Open").
inline QPushButton* AcceptButton(QFileDialog* dialog) {
    auto* box = dialog->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox"));
    for (QAbstractButton* b : box->buttons())
        if (box->buttonRole(b) == QDialogButtonBox::AcceptRole)
            return qobject_cast<QPushButton*>(b);
    return nullptr;
}

// Types a name into the name field, replacing what it held, and clicks the accepting button. A
// path names a file in the folder the dialog shows (only its file name is typed).
inline void TypeFileNameAndSave(QFileDialog* dialog, const QString& path) {
    const QString name = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    QLineEdit* edit = FileNameEdit(dialog);
    // The completer's pop-up would take the keys; the offscreen platform cannot place it.
    edit->setCompleter(nullptr);
    edit->setFocus();
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, name);
    QPushButton* accept = AcceptButton(dialog);
    QTest::mouseClick(accept, Qt::LeftButton);
}

}  // namespace mirabel::testing

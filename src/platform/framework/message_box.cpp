/*
 * Shows modal message boxes and translates between the program's icon, button and answer enums and
 * Qt's. AppMessageBox does all the work; QtUiServices::MessageBox only converts UTF-8 strings and
 * forwards to it without a parent, so those boxes attach to the active window. Both block until
 * the user answers.
 */
#include "platform/framework/message_box.h"

#include <QApplication>
#include <QMessageBox>

namespace mirabel {

QString AppTitle() {
    const QString name = QGuiApplication::applicationDisplayName();
    return name.isEmpty() ? QCoreApplication::applicationName() : name;
}

MessageAnswer AppMessageBox(const QString& text, const QString& caption, MessageIcon icon,
                            MessageButtons buttons, QWidget* parent, const QString& informative) {
    // Without a parent the box attaches to the active window, so it stays above the window in use.
    // When no window is active either, it is a top-level window of its own.
    QMessageBox box(parent ? parent : QApplication::activeWindow());
    box.setWindowTitle(caption.isEmpty() ? AppTitle() : caption);
    box.setText(text);
    if (!informative.isEmpty()) box.setInformativeText(informative);
    switch (icon) {
        case MessageIcon::None:
            box.setIcon(QMessageBox::NoIcon);
            break;
        case MessageIcon::Information:
            box.setIcon(QMessageBox::Information);
            break;
        case MessageIcon::Warning:
            box.setIcon(QMessageBox::Warning);
            break;
        case MessageIcon::Error:
            box.setIcon(QMessageBox::Critical);
            break;
        case MessageIcon::Question:
            box.setIcon(QMessageBox::Question);
            break;
    }
    // The button set also decides what Escape means: Qt picks the Cancel button if there is one,
    // the sole button of an Ok box, and No in a Yes/No box.
    switch (buttons) {
        case MessageButtons::Ok:
            box.setStandardButtons(QMessageBox::Ok);
            break;
        case MessageButtons::OkCancel:
            box.setStandardButtons(QMessageBox::Ok | QMessageBox::Cancel);
            break;
        case MessageButtons::YesNo:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No);
            break;
        case MessageButtons::YesNoCancel:
            box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
            break;
    }
    switch (box.exec()) {
        case QMessageBox::Ok:
            return MessageAnswer::Ok;
        case QMessageBox::Yes:
            return MessageAnswer::Yes;
        case QMessageBox::No:
            return MessageAnswer::No;
        // Cancel is also the fallback for any result not listed, so a caller that goes ahead only
        // on Ok or Yes does nothing by accident.
        default:
            return MessageAnswer::Cancel;
    }
}

MessageAnswer QtUiServices::MessageBox(const std::string& text, const std::string& caption,
                                       MessageIcon icon, MessageButtons buttons,
                                       const std::string& informative) {
    return AppMessageBox(QString::fromStdString(text), QString::fromStdString(caption), icon,
                         buttons, nullptr, QString::fromStdString(informative));
}

}  // namespace mirabel

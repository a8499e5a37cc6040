/*
 * Turns "|"-separated filter text into Qt's form and passes it to Qt's static file dialogs, with
 * the entries joined by ";;".
 */
#include "platform/framework/file_dialog.h"

#include <QFileDialog>

namespace mirabel {

// Walks the parts in pairs of description and patterns. "Images (*.bmp)|*.bmp;*.dib|All|*||" gives
// "Images (*.bmp *.dib)" and "All (*)", then stops at the empty description. A last description
// without patterns is dropped.
QStringList ConvertFilter(const QString& filter) {
    const QStringList parts = filter.split(QLatin1Char('|'));
    QStringList out;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        const QString& description = parts.at(i);
        if (description.isEmpty()) break;  // "||" ends the list
        QStringList patterns = parts.at(i + 1).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& p : patterns) p = p.trimmed();
        // A description that already shows its patterns in brackets keeps only its own text.
        QString shown = description;
        // The cut needs a "*" inside the brackets, so "Text (plain)" stays whole, and text before
        // them, so the description cannot become empty.
        const qsizetype bracket = shown.indexOf(QLatin1Char('('));
        if (bracket > 0 && shown.endsWith(QLatin1Char(')')) &&
            shown.mid(bracket + 1).contains(QLatin1Char('*')))
            shown = shown.left(bracket).trimmed();
        // The two-argument arg fills both places in one pass, so a "%1" inside a description is
        // not replaced again.
        out.append(QStringLiteral("%1 (%2)").arg(shown, patterns.join(QLatin1Char(' '))));
    }
    return out;
}

QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileName(parent, caption, QString(),
                                        ConvertFilter(filter).join(QStringLiteral(";;")));
}

QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& filter) {
    return QFileDialog::getOpenFileNames(parent, caption, QString(),
                                         ConvertFilter(filter).join(QStringLiteral(";;")));
}

QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& suggested) {
    return QFileDialog::getSaveFileName(parent, caption, suggested,
                                        ConvertFilter(filter).join(QStringLiteral(";;")));
}

}  // namespace mirabel

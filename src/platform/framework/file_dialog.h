// File open and save dialogs. Filters are written as "Description|*.a;*.b|...||" and turned into
// Qt's "Description (*.a *.b);;..." form.
#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace mirabel {

// Converts a "|"-separated filter list into Qt filter strings, one per description.
QStringList ConvertFilter(const QString& filter);

// An existing file to open; empty when cancelled.
QString GetOpenFileName(QWidget* parent, const QString& caption, const QString& filter);
// Several existing files; empty when cancelled.
QStringList GetOpenFileNames(QWidget* parent, const QString& caption, const QString& filter);
// A file to write; asks before replacing an existing one. Empty when cancelled.
QString GetSaveFileName(QWidget* parent, const QString& caption, const QString& filter,
                        const QString& suggested = QString());

}  // namespace mirabel

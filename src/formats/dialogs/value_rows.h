// The browse dialogs' grid of "label: value" rows under the preview.
#pragma once

#include <QGridLayout>
#include <QLabel>
#include <QString>

namespace mirabel {

// Adds a row with its fixed label and an empty value label, and returns the value label.
inline QLabel* AddValueRow(QGridLayout* grid, QWidget* parent, const char* label, int row) {
    grid->addWidget(new QLabel(QString::fromLatin1(label), parent), row, 0);
    auto* value = new QLabel(parent);
    grid->addWidget(value, row, 1);
    return value;
}

}  // namespace mirabel

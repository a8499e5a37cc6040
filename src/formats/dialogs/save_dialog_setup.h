// The common set-up of the export commands' save dialogs: Qt's own widget-based dialog (so an
// options pane can sit inside it), the format's filter, its default extension and the proposed
// name.
#pragma once

#include <QString>

class QFileDialog;

namespace mirabel {

// filter in the "Description|*.a;*.b||" form; defaultExtension with its dot (".jpg").
void SetUpSaveDialog(QFileDialog& dialog, const QString& filter, const QString& defaultExtension,
                     const QString& proposed);

// Lets the detail view's size, type and date columns take the width their contents need, so
// a dialog that shares its width with a pane or a preview still shows them in full.
void FitFileColumns(QFileDialog& dialog);

// The chosen file, or empty.
QString SelectedSavePath(const QFileDialog& dialog);

}  // namespace mirabel

/*
 * Prepares a file dialog for saving and reads the chosen path back from it.
 */
#include "formats/dialogs/save_dialog_setup.h"

#include <QFileDialog>
#include <QFileInfo>

#include "platform/framework/file_dialog.h"

namespace mirabel {

void SetUpSaveDialog(QFileDialog& dialog, const QString& filter, const QString& defaultExtension,
                     const QString& proposed) {
    // Callers that add an options pane need the widget-based dialog's layout.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(ConvertFilter(filter));
    // Drops the dot, so ".jpg" becomes "jpg".
    dialog.setDefaultSuffix(defaultExtension.mid(1));
    // Room for the file list above an options pane.
    dialog.resize(680, 660);
    if (proposed.isEmpty()) return;
    const QFileInfo info(proposed);
    // If the folder does not exist the dialog keeps its own, but the file name is still proposed.
    if (info.dir().exists()) dialog.setDirectory(info.dir());
    dialog.selectFile(info.fileName());
}

QString SelectedSavePath(const QFileDialog& dialog) {
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace mirabel

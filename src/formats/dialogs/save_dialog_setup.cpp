/*
 * Puts a file dialog into save mode with the caller's filter, suffix and proposed name, sets its
 * column widths, and reads the chosen path back.
 */
#include "formats/dialogs/save_dialog_setup.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QTreeView>

#include "platform/framework/file_dialog.h"

namespace mirabel {

void SetUpSaveDialog(QFileDialog& dialog, const QString& filter, const QString& defaultExtension,
                     const QString& proposed) {
    // Set first, because the tree view FitFileColumns looks for belongs to Qt's own widgets, not
    // to a native dialog.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setWindowTitle(QStringLiteral("Save As"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(ConvertFilter(filter));
    // Qt is given the suffix without its dot: ".jpg" becomes "jpg".
    dialog.setDefaultSuffix(defaultExtension.mid(1));
    // Room for the file list above an options pane.
    dialog.resize(680, 660);
    FitFileColumns(dialog);
    if (proposed.isEmpty()) return;
    const QFileInfo info(proposed);
    // When the proposed folder does not exist, the dialog keeps its current folder and still
    // offers the file name.
    if (info.dir().exists()) dialog.setDirectory(info.dir());
    dialog.selectFile(info.fileName());
}

void FitFileColumns(QFileDialog& dialog) {
    auto* tree = dialog.findChild<QTreeView*>(QStringLiteral("treeView"));
    if (!tree) return;
    QHeaderView* header = tree->header();
    // Only the name column takes up the spare width; a stretching last section would compete for
    // it.
    header->setStretchLastSection(false);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    for (int column = 1; column < header->count(); ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
}

QString SelectedSavePath(const QFileDialog& dialog) {
    const QStringList files = dialog.selectedFiles();
    return files.isEmpty() ? QString() : files.first();
}

}  // namespace mirabel

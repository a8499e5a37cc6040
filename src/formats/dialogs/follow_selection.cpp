/*
 * Reports the dialog's selected path through one callback fed by two signals: the dialog's current
 * file and the selection of its list and tree views. Both routes share the last reported path, so
 * the same path arriving twice in a row calls back once.
 */
#include "formats/dialogs/follow_selection.h"

#include <QAbstractItemView>
#include <QFileDialog>
#include <QFileInfo>
#include <QItemSelectionModel>

#include <memory>

namespace mirabel {

void FollowSelection(QFileDialog& dialog, std::function<void(const QString&)> changed) {
    // Shared, because each connection holds its own copy of the lambda. It starts empty, so an
    // empty first path is not reported.
    auto last = std::make_shared<QString>();
    auto report = [last, changed](const QString& path) {
        if (path == *last) return;
        *last = path;
        changed(path);
    };
    QObject::connect(&dialog, &QFileDialog::currentChanged, &dialog, report);
    for (QAbstractItemView* view : dialog.findChildren<QAbstractItemView*>()) {
        if (view->objectName() != QLatin1String("listView") &&
            view->objectName() != QLatin1String("treeView"))
            continue;
        QFileDialog* d = &dialog;
        QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, &dialog,
                         [d, report] {
                             const QStringList files = d->selectedFiles();
                             // The typed name comes last, after what the list still selects.
                             if (!files.isEmpty() && QFileInfo(files.last()).isFile())
                                 report(files.last());
                         });
    }
}

}  // namespace mirabel

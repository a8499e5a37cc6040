/*
 * Builds a save dialog with one check box in a pane below the standard controls. The member
 * follows the box, and the settings change only when StoreOptions is called.
 */
#include "formats/dialogs/gif_export_dialog.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QVBoxLayout>

#include "formats/dialogs/save_dialog_setup.h"
#include "platform/settings/settings.h"

namespace mirabel {

CGifExportDialog::CGifExportDialog(const AppSettings& settings, const QString& filter,
                                   const QString& defaultExtension, const QString& proposed,
                                   QWidget* parent)
    : QFileDialog(parent), interlace_(settings.Interlace != 0) {
    // Has to run before the pane is added: it switches off the native dialog, and the widget-based
    // one supplies the grid.
    SetUpSaveDialog(*this, filter, defaultExtension, proposed);
    auto* pane = new QGroupBox(this);
    pane->setObjectName(QStringLiteral("exportOptions"));
    auto* column = new QVBoxLayout(pane);
    box_ = new QCheckBox(QStringLiteral("Interlace"), pane);
    box_->setChecked(interlace_);
    column->addWidget(box_);
    connect(box_, &QCheckBox::toggled, this, [this](bool on) { interlace_ = on; });
    // rowCount() is the first row after the existing ones, and the pane spans the full width.
    if (auto* grid = qobject_cast<QGridLayout*>(layout()))
        grid->addWidget(pane, grid->rowCount(), 0, 1, grid->columnCount());
}

void CGifExportDialog::StoreOptions(AppSettings& settings) const {
    settings.Interlace = interlace_ ? 1 : 0;
}

}  // namespace mirabel

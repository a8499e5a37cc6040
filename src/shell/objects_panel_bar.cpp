/*
 * Builds the objects dock and joins its page to its list through Qt signals. The list holds the
 * current document, and the handlers here ask it for that document at click time, so the bar keeps
 * no pointer of its own. Commands act on that document, then the command table runs its rules
 * again.
 */
#include "shell/objects_panel_bar.h"

#include <QCursor>
#include <QVBoxLayout>

#include "document/mirabel_doc.h"
#include "document/object_commands.h"
#include "document/properties_command.h"
#include "platform/framework/command_table.h"
#include "shell/object_panel_page.h"
#include "shell/objects_list_view.h"

namespace mirabel {

CObjectsPanelBar::CObjectsPanelBar(AppSettings* settings, CommandTable* commands, QWidget* parent)
    : QDockWidget(QStringLiteral("Objects Panel"), parent), commands_(commands) {
    setObjectName(QStringLiteral("objectsPanel"));
    auto* area = new QWidget(this);
    page_ = new CObjectPanelPage(settings, area);
    list_ = new CObjectsListView(settings, area);
    list_->setFont(page_->font());
    auto* layout = new QVBoxLayout(area);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(page_, 0);
    layout->addWidget(list_, 1);
    setWidget(area);

    connect(list_, &CObjectsListView::selectionSummaryChanged, page_,
            &CObjectPanelPage::UpdateControls);
    connect(list_, &CObjectsListView::objectsChanged, this, [this] {
        if (commands_) commands_->UpdateAll();
    });
    // A row's properties box edits that row's object, whatever is selected.
    connect(list_, &CObjectsListView::propertiesRequested, this, [this](CImageObject* object) {
        if (CMirabelDoc* doc = list_->document(); doc && object)
            EditObjectProperties(*doc, *object);
        if (commands_) commands_->UpdateAll();
    });
    connect(page_, &CObjectPanelPage::showAllChanged, list_, &CObjectsListView::Refill);
    connect(page_, &CObjectPanelPage::thumbnailSizeChosen, list_,
            &CObjectsListView::SetThumbnailSize);
    connect(page_, &CObjectPanelPage::transparencyChosen, list_,
            &CObjectsListView::ApplyTransparency);
    // Wraps a document command as a slot. The function pointer is captured by value because the
    // slot runs long after this constructor returns. The command's result is ignored, so the rules
    // run again even when it changed nothing.
    auto run = [this](bool (*command)(CMirabelDoc&)) {
        return [this, command] {
            if (CMirabelDoc* doc = list_->document()) command(*doc);
            if (commands_) commands_->UpdateAll();
        };
    };
    connect(page_, &CObjectPanelPage::newObjectClicked, this, run(&NewObject));
    connect(page_, &CObjectPanelPage::duplicateClicked, this, run(&DuplicateObjects));
    connect(page_, &CObjectPanelPage::deleteClicked, this, run(&DeleteObjects));
    connect(page_, &CObjectPanelPage::commandsClicked, this,
            [this] { list_->PopupCommandsMenu(QCursor::pos()); });

    // Starts in the closed state, once page and list exist. This sets noDocument_, which lets the
    // first DocumentActivated enable the page.
    DocumentsClosed();
}

void CObjectsPanelBar::DocumentActivated(CMirabelDoc* document) {
    // Creation is switched on only when coming from the closed state; a change from one document
    // to another skips it.
    if (noDocument_) {
        page_->EnableCreation(true);
        noDocument_ = false;
    }
    // Activating the document already shown keeps its rows instead of rebuilding them.
    if (document != list_->document()) list_->SetDocument(document);
}

void CObjectsPanelBar::DocumentsClosed() {
    list_->SetDocument(nullptr);
    page_->EnableForDocument(false);
    noDocument_ = true;
}

}  // namespace mirabel

/*
 * Binds the document's menu commands to whichever document is active. Each registration pairs a
 * handler with an update rule, and both ask for the active document anew every time they run, so
 * the table needs no change when the user switches documents. Object and layout commands are added
 * by their own registration functions, called from here.
 */
#include "document/doc_commands.h"

#include "document/layout_commands.h"
#include "document/mirabel_doc.h"
#include "document/object_commands.h"
#include "document/properties_command.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"

namespace mirabel {

namespace {

using DocCommand = void (CMirabelDoc::*)();

// For commands that need nothing but an open document. Both lambdas hold their own copy of the
// callback, so they outlive this call, and the handler checks for null itself instead of relying
// on the disabled state.
void RegisterAlways(CommandTable& commands, int id, const ActiveDocument& active, DocCommand run) {
    commands.Register(
        id,
        [active, run] {
            if (CMirabelDoc* doc = active()) (doc->*run)();
        },
        [active](CommandUi& ui) { ui.Enable(active() != nullptr); });
}

}  // namespace

void RegisterDocumentCommands(CommandTable& commands, ActiveDocument active) {
    commands.Register(
        cmd::kFileSave,
        [active] {
            if (CMirabelDoc* doc = active()) doc->OnFileSave();
        },
        [active](CommandUi& ui) { ui.Enable(active() != nullptr); });
    RegisterAlways(commands, cmd::kAddImages, active, &CMirabelDoc::OnAddImages);
    RegisterAlways(commands, cmd::kAddAvi, active, &CMirabelDoc::OnAddAvi);
    RegisterAlways(commands, cmd::kGray, active, &CMirabelDoc::OnGray);
    RegisterAlways(commands, cmd::kNegative, active, &CMirabelDoc::OnNegative);
    RegisterAlways(commands, cmd::kMirrorHorizontal, active, &CMirabelDoc::OnMirrorHorizontally);
    RegisterAlways(commands, cmd::kMirrorVertical, active, &CMirabelDoc::OnMirrorVertically);
    RegisterAlways(commands, cmd::kResizeImage, active, &CMirabelDoc::OnResizeImage);
    RegisterObjectCommands(commands, active);
    commands.Register(
        cmd::kObjectProperties,
        [active] {
            if (CMirabelDoc* doc = active()) OnObjectProperties(*doc);
        },
        [active](CommandUi& ui) {
            CMirabelDoc* doc = active();
            // Stricter than the plain rule: an open document is not enough, at least one object
            // must be both selected and visible.
            ui.Enable(doc && doc->CountSelectedVisible() > 0);
        });
    RegisterLayoutCommands(commands, active);

    commands.Register(
        cmd::kEditUndo,
        [active] {
            if (CMirabelDoc* doc = active()) doc->OnEditUndo();
        },
        [active](CommandUi& ui) {
            CMirabelDoc* doc = active();
            ui.Enable(doc && doc->CanUndo());
            // The text is rebuilt on every update because the document's wording can change with
            // its history; the fixed text stands in while no document is open.
            ui.SetText((doc ? doc->UndoMenuText() : QStringLiteral("Can't &Undo")) +
                       QStringLiteral("\tCtrl+Z"));
        });
    commands.Register(
        cmd::kEditRedo,
        [active] {
            if (CMirabelDoc* doc = active()) doc->OnEditRedo();
        },
        [active](CommandUi& ui) {
            CMirabelDoc* doc = active();
            ui.Enable(doc && doc->CanRedo());
            // Works like the Undo entry, with the shortcut appended to either text.
            ui.SetText((doc ? doc->RedoMenuText() : QStringLiteral("Can't &Redo")) +
                       QStringLiteral("\tCtrl+Y"));
        });
}

}  // namespace mirabel

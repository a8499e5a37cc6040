/*
 * Connects the edit commands to the active view. Every handler passes through a wrapper that looks
 * up the view when the command runs, does nothing without a view or document, and reports
 * exhausted memory to the user. Delete and Cut share one path, which empties the selected area if
 * there is one and otherwise takes the selected objects off the list; both ways record an undo
 * action.
 */
#include "view/tools/edit_commands.h"

#include <new>

#include "document/area_operations.h"
#include "document/clipboard_exchange.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "platform/services/ui_services.h"
#include "undo/image_actions.h"
#include "undo/list_actions.h"
#include "view/mirabel_view.h"
#include "view/tools/tool_factory.h"

namespace mirabel {
namespace {

enum class Removal { Delete, Cut };

// Without a user interface the message is dropped.
void Tell(CMirabelView& view, const char* text) {
    if (UiServices* ui = view.ui())
        ui->MessageBox(text, "", MessageIcon::Information, MessageButtons::Ok);
}

// A view without a user interface counts as a No, so nothing is removed unasked.
bool Confirmed(CMirabelView& view) {
    UiServices* ui = view.ui();
    return ui && ui->MessageBox(kClearQuestion, "", MessageIcon::Question, MessageButtons::YesNo) ==
                     MessageAnswer::Yes;
}

// Copy: false when no object contributed anything.
bool CopyToClipboard(CMirabelView& view) {
    const std::vector<ClipboardItem> items =
        CopySelectedArea(*view.document(), view.selectedArea());
    if (items.empty()) return false;
    std::vector<ClipboardPiece> pieces;
    // The pieces only borrow the bitmaps, so items must outlive the call to PutOnClipboard.
    for (const ClipboardItem& item : items) pieces.push_back({item.dib.get(), item.transparency});
    PutOnClipboard(pieces);
    return true;
}

// Needs a selected area, which Remove checks. The action is handed to ClearSelectedArea to be
// filled and reaches the history only if that call reports success; otherwise it is discarded with
// a message.
void ClearArea(CMirabelView& view, Removal removal) {
    CMirabelDoc& doc = *view.document();
    auto action = std::make_unique<CImageReplaceAction>(
        removal == Removal::Cut ? ImageReplaceKind::Cut : ImageReplaceKind::Delete);
    if (!ClearSelectedArea(doc, *view.selectedArea(), *action)) {
        Tell(view, kEmptyAreaMessage);
        return;
    }
    doc.RecordAction(std::move(action));
    doc.RefreshObjectsPanel();
    doc.RepaintView();
}

void DeleteSelectedObjects(CMirabelView& view, Removal removal) {
    CMirabelDoc& doc = *view.document();
    auto action = std::make_unique<CObjectListAction>(
        removal == Removal::Cut ? ObjectListKind::Cut : ObjectListKind::Delete);
    // Taken while the list is still complete; after the loop it would lack the removed objects.
    action->Snapshot(doc.objects);
    // Counts down because a removal shifts only the entries behind it, which have been visited
    // already. Testing before decrementing ends the loop at 0 without wrapping the unsigned index.
    // Hidden objects stay even if selected.
    for (std::size_t i = doc.objects.Count(); i-- > 0;) {
        CImageObject* object = doc.objects.At(i);
        if (!object->Visible() || !object->Selected()) continue;
        object->Buffer()->SetSelected(false);
        doc.objects.RemoveAt(i);
    }
    doc.RecordAction(std::move(action));
    // The number of objects changed, so the panel is refilled; ClearArea keeps the list and only
    // refreshes it.
    doc.RefillObjectsPanel();
    doc.RepaintView();
}

// The question comes first, so declining a Cut leaves the clipboard as it was. Copying precedes
// the removal because it reads the very pixels and objects that then go; if memory runs out while
// copying, the exception skips the removal.
void Remove(CMirabelView& view, Removal removal) {
    if (!Confirmed(view)) return;
    if (removal == Removal::Cut) CopyToClipboard(view);
    if (view.selectedArea())
        ClearArea(view, removal);
    else
        DeleteSelectedObjects(view, removal);
}

void CopyMerged(CMirabelView& view) {
    std::optional<ClipboardItem> merged = CopyMergedArea(*view.document(), view.selectedArea());
    if (!merged) {
        Tell(view, kEmptyAreaMessage);
        return;
    }
    PutOnClipboard({{merged->dib.get(), merged->transparency}});
}

void Paste(CMirabelView& view) {
    // The tool changes only after a successful paste. The default tool is the one that picks and
    // drags objects.
    if (!PasteItems(*view.document(), TakeClipboardItems())) return;
    view.SetTool(ToolMode::Default, CreateTool(ToolMode::Default));
}

}  // namespace

void RegisterEditCommands(CommandTable& commands, ActiveView active) {
    // Adapts a plain function on a view to a command handler. The view lookup is captured by
    // value, since the handlers are called after this function has returned.
    auto run = [active](void (*f)(CMirabelView&)) {
        return [active, f] {
            CMirabelView* v = active();
            if (!v || !v->document()) return;
            try {
                f(*v);
            } catch (const std::bad_alloc&) {
                Tell(*v, kOutOfMemoryMessage);
            }
        };
    };
    // Enables a command while at least one visible object is selected. The handlers repeat the
    // count themselves and do not depend on this state.
    auto anySelected = [active](CommandUi& ui) {
        CMirabelView* v = active();
        ui.Enable(v && v->document() && v->document()->CountSelectedVisible() > 0);
    };
    commands.Register(cmd::kEditClear, run([](CMirabelView& v) {
                          if (v.document()->CountSelectedVisible() > 0) Remove(v, Removal::Delete);
                      }),
                      anySelected);
    commands.Register(cmd::kEditCut, run([](CMirabelView& v) {
                          if (v.document()->CountSelectedVisible() > 0) Remove(v, Removal::Cut);
                      }),
                      anySelected);
    commands.Register(cmd::kEditCopy, run([](CMirabelView& v) {
                          if (v.document()->CountSelectedVisible() > 0 && !CopyToClipboard(v))
                              Tell(v, kEmptyAreaMessage);
                      }),
                      anySelected);
    commands.Register(cmd::kEditCopyMerged, run([](CMirabelView& v) {
                          if (v.document()->CountSelectedVisible() > 0) CopyMerged(v);
                      }),
                      anySelected);
    // Paste needs no selected object, only an open document and a clipboard that offers a picture.
    commands.Register(cmd::kEditPaste, run(&Paste), [active](CommandUi& ui) {
        CMirabelView* v = active();
        ui.Enable(v && v->document() && ClipboardOffersPicture());
    });
}

}  // namespace mirabel

/*
 * Undoes and redoes changes to the picture's stack by exchanging its whole object list with a
 * stored one. The order and the selected objects are recorded before the command alters the list;
 * each exchange then saves the current pair, installs the stored pair and keeps the saved one for
 * the opposite step. Inserting, removing and reordering thus need no separate inverse code. The
 * two exchanges differ in how they treat selected marks left over from the current state.
 */
#include "undo/list_actions.h"

#include <array>
#include <string_view>

namespace mirabel {
namespace {

// Keeps the stack order and refers to the same objects as the source list.
CObjectList SelectedOf(const CObjectList& list) {
    CObjectList selected;
    for (const auto& o : list)
        if (o->Selected()) selected.AddTail(o.get());
    return selected;
}

}  // namespace

void CObjectListAction::Snapshot(const CObjectList& list) {
    order_.CopyFrom(list);
    selection_ = SelectedOf(list);
}

std::string_view CObjectListAction::Text() const {
    static constexpr std::array<std::string_view, 14> kTexts{"new object",
                                                             "duplicate object(s)",
                                                             "delete object(s)",
                                                             "combine as single object",
                                                             "make frame as single object",
                                                             "paste",
                                                             "delete",
                                                             "cut",
                                                             "add text",
                                                             "paint rectangle",
                                                             "paint ellipse",
                                                             "paint polygon",
                                                             "Add image file(s)",
                                                             "Add AVI"};
    // The kind indexes the table, so both must keep the same order; kind 3 reads "combine as
    // single object".
    const auto i = static_cast<std::size_t>(kind_);
    return i < kTexts.size() ? kTexts[i] : kTexts[0];
}

void CObjectListAction::Exchange(DocumentObserver& document) { ExchangeList(document); }

// Say [A, B] with B selected was recorded, and the command made [A, B, C] with C selected. Undo
// restores [A, B], marks B and keeps [A, B, C] with C. Redo brings C back and marks it, but B
// stays marked too, as nothing here clears marks.
void CObjectListAction::ExchangeList(DocumentObserver& document) {
    CObjectList& current = document.Picture().objects;
    // Both copies are taken before the list is overwritten and before marks change; otherwise the
    // state needed for the opposite step would be lost.
    CObjectList currentOrder(current);
    CObjectList currentSelection = SelectedOf(current);
    current.CopyFrom(order_);
    // Marks are only added: objects outside the stored selection keep theirs.
    for (const auto& o : current)
        if (selection_.Contains(o.get()) && o->Buffer()) o->Buffer()->SetSelected(true);
    order_.CopyFrom(currentOrder);
    selection_.CopyFrom(currentSelection);
    document.RefillObjectsPanel();
    document.RepaintView();
}

void CMakeSingleAction::RecordFlag(CImageObject* object, bool visible) {
    if (object) entries_.push_back({RefPtr<CImageObject>(object), visible});
}

void CMakeSingleAction::Exchange(DocumentObserver& document) {
    // The flags go first because ExchangeList ends by refilling the panel and repainting, which
    // should already show the restored visibility. Entries point to the objects directly, so they
    // are reached whether or not the current list contains them.
    for (Entry& e : entries_) {
        const bool current = e.object->Visible();
        e.object->SetVisible(e.visible);
        e.visible = current;
    }
    ExchangeList(document);
}

// Must run before the command reorders the list, since Exchange installs what is stored here.
void CReorderAction::Record(const CObjectList& list) {
    order_.CopyFrom(list);
    selection_ = SelectedOf(list);
}

std::string_view CReorderAction::Text() const {
    static constexpr std::array<std::string_view, 4> kTexts{"move to front", "move to back",
                                                            "move forward", "move backward"};
    const auto i = static_cast<std::size_t>(kind_);
    return i < kTexts.size() ? kTexts[i] : kTexts[0];
}

void CReorderAction::Exchange(DocumentObserver& document) {
    CPicture& picture = document.Picture();
    // Saved before the list and the marks change. With [A, B, C] recorded and [B, A, C] current,
    // undo installs [A, B, C] and keeps [B, A, C] for redo.
    CObjectList currentOrder(picture.objects);
    CObjectList currentSelection = SelectedOf(picture.objects);
    picture.objects.CopyFrom(order_);
    // Exactly the stored selection is selected afterwards.
    for (const auto& o : picture.objects)
        if (o->Buffer()) o->Buffer()->SetSelected(selection_.Contains(o.get()));
    order_.CopyFrom(currentOrder);
    selection_.CopyFrom(currentSelection);
    document.RefillObjectsPanel();
    document.RepaintView();
}

}  // namespace mirabel

/*
 * Undoes and redoes changes to object attributes. Commands record the old value per object; an
 * exchange reads the current value, sets the stored one and stores what it read, so the next call
 * reverses it. Some actions also adjust the selected marks so that the panel shows which objects
 * were involved. The panel is refreshed after the flags and marks are final, because its row
 * selection follows them.
 */
#include "undo/object_actions.h"

#include <array>
#include <utility>

namespace mirabel {
namespace {

// The mark is set through the pixel buffer, so for an object without one this does nothing.
void SetMark(CImageObject& object, bool selected) {
    if (object.Buffer()) object.Buffer()->SetSelected(selected);
}

// Deselects every object the panel lists that is not among the recorded ones.
template <class Entries>
void DeselectOthersInPanel(DocumentObserver& document, const Entries& entries) {
    for (const auto& o : document.Picture().objects) {
        // Objects without a row keep their marks.
        if (!document.PanelListsObject(*o)) continue;
        bool recorded = false;
        for (const auto& e : entries) recorded = recorded || e.object.get() == o.get();
        if (!recorded) SetMark(*o, false);
    }
}

}  // namespace

void CShowHideAction::RecordFlag(CImageObject* object, bool visible) {
    if (object) entries_.push_back({RefPtr<CImageObject>(object), visible});
}

// With the covering flag set, the recorded objects end up selected; with it clear, they end up
// deselected. For example, undoing a click on one unselected row flips that object's visibility
// back and leaves it unselected.
void CShowHideAction::Exchange(DocumentObserver& document) {
    for (Entry& e : entries_) {
        const bool current = e.object->Visible();
        e.object->SetVisible(e.visible);
        e.visible = current;
        SetMark(*e.object, covering_);
    }
    // Other objects lose their marks only when the panel lists everything; with a visible-only
    // panel their marks stay.
    if (covering_ && document.PanelListsAllObjects()) DeselectOthersInPanel(document, entries_);
    document.RefreshObjectsPanel();
    document.RepaintView();
}

void CLockAction::RecordFlag(CImageObject* object, bool locked) {
    if (object) entries_.push_back({RefPtr<CImageObject>(object), locked});
}

void CLockAction::Exchange(DocumentObserver& document) {
    for (Entry& e : entries_) {
        // An object without a row is passed over entirely: its lock, its stored value and its mark
        // stay as they are.
        if (!document.PanelListsObject(*e.object)) continue;
        const bool current = e.object->Locked();
        e.object->SetLocked(e.locked);
        e.locked = current;
        SetMark(*e.object, covering_);
    }
    if (covering_) DeselectOthersInPanel(document, entries_);
    document.RefreshObjectsPanel();
}

void CMoveObjectsAction::RecordPosition(CImageObject* object, Point previous) {
    if (object) entries_.push_back({RefPtr<CImageObject>(object), previous});
}

std::string_view CMoveObjectsAction::Text() const {
    static constexpr std::array<std::string_view, 8> kTexts{
        "move object(s)",      "align top",
        "align bottom",        "align left",
        "align right",         "center vertically",
        "center horizontally", "center vertically and horizontally"};
    const auto i = static_cast<std::size_t>(kind_);
    return i < kTexts.size() ? kTexts[i] : kTexts[0];
}

void CMoveObjectsAction::Exchange(DocumentObserver& document) {
    // Clears the marks first, so that just the moved objects are selected at the end.
    document.Picture().ClearSelection();
    for (Entry& e : entries_) {
        // Taken before the move, since both the area the object leaves and the one it enters need
        // repainting. An object going from (50, 10) back to (10, 10) would otherwise leave its old
        // image at (50, 10).
        const Rect before = e.object->GetRect();
        const Point current = e.object->Position();
        e.object->SetPosition(e.position.x, e.position.y);
        e.position = current;
        SetMark(*e.object, true);
        document.InvalidateCanvasRect(before);
        document.InvalidateCanvasRect(e.object->GetRect());
    }
    document.RefreshObjectsPanel();
}

void COpacityAction::RecordFlag(CImageObject* object, std::uint8_t transparency) {
    if (object) entries_.push_back({RefPtr<CImageObject>(object), transparency});
}

// Swaps the values and leaves the selection alone.
void COpacityAction::Exchange(DocumentObserver& document) {
    for (Entry& e : entries_) {
        const std::uint8_t current = e.object->Transparency();
        e.object->SetTransparency(e.transparency);
        e.transparency = current;
    }
    document.RepaintView();
    document.RefreshObjectsPanel();
}

// A null object empties the reference, which turns Exchange into a no-op. The pixels are not taken
// here; the command supplies them in image when they change.
void CPropertiesAction::Record(CImageObject* o) {
    object = RefPtr<CImageObject>(o);
    if (!o) return;
    name = o->Buffer() ? o->Buffer()->Name() : std::string();
    x = o->X();
    y = o->Y();
    transparency = o->Transparency();
    locked = o->Locked();
    visible = o->Visible();
}

void CPropertiesAction::Exchange(DocumentObserver& document) {
    if (!object) return;
    CImageObject& o = *object;
    if (CPixelBuffer* buffer = o.Buffer()) {
        // Copied out before SetName replaces it, as name must end up holding the text for the
        // opposite step.
        std::string currentName = buffer->Name();
        buffer->SetName(std::move(name));
        name = std::move(currentName);
        // A null image means the pixels were not changed, so the buffer keeps its block. Otherwise
        // the block that comes out is held for the next exchange.
        if (image) image = buffer->SetDib(std::move(image));
    }
    const Point position = o.Position();
    o.SetPosition(x, y);
    x = position.x;
    y = position.y;
    // Each attribute is swapped through a temporary. With 0 stored and 128 current, undo sets 0
    // and leaves 128 in the field for redo.
    const std::uint8_t t = o.Transparency();
    o.SetTransparency(transparency);
    transparency = t;
    const bool l = o.Locked();
    o.SetLocked(locked);
    locked = l;
    const bool v = o.Visible();
    o.SetVisible(visible);
    visible = v;
    document.RepaintView();
    document.RefreshObjectsPanel();
}

}  // namespace mirabel

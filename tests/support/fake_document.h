// A document without windows: holds a picture and a selected area and counts what the actions
// ask of the view and the panel.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "dib/dib.h"
#include "model/picture.h"
#include "support/objects.h"
#include "undo/document_observer.h"
#include "undo/undo_manager.h"

namespace mirabel::testing {

using test::SolidDib;

// An object whose destruction is counted, to see when the history lets go of it.
class CountedObject : public CImageObject {
public:
    CountedObject() { ++alive; }
    ~CountedObject() override { --alive; }
    // One count shared by all tests in the process and never reset, so compare it with its value
    // before the test's own objects were made.
    static inline int alive = 0;
};

inline RefPtr<CImageObject> MakeObject(const std::string& name, std::int32_t w = 4,
                                       std::int32_t h = 3, std::uint32_t bgra = 0xFF102030) {
    RefPtr<CImageObject> o(new CountedObject);
    test::SetUpObject(*o, test::SolidDib(w, h, bgra), {.name = name, .visible = true});
    return o;
}

class FakeDocument : public DocumentObserver {
public:
    CPicture picture;
    // Null means that nothing is selected.
    std::unique_ptr<SelectionRegion> area;
    // When false, the panel is taken to list only the visible objects; see PanelListsObject.
    bool listsAll = true;
    // These counters and the list below only grow; a test that needs the effect of one step
    // compares values before and after it.
    int repaints = 0, refills = 0, refreshes = 0, canvasChanges = 0, areaExchanges = 0;
    std::vector<Rect> invalidated;

    CPicture& Picture() override { return picture; }
    void RepaintView() override { ++repaints; }
    void InvalidateCanvasRect(const Rect& r) override { invalidated.push_back(r); }
    void CanvasSizeChanged() override { ++canvasChanges; }
    void RefillObjectsPanel() override { ++refills; }
    void RefreshObjectsPanel() override { ++refreshes; }
    bool PanelListsAllObjects() const override { return listsAll; }
    bool PanelListsObject(const CImageObject& o) const override { return listsAll || o.Visible(); }
    std::unique_ptr<SelectionRegion> ExchangeSelectedArea(
        std::unique_ptr<SelectionRegion> next) override {
        ++areaExchanges;
        // After the swap next holds the previous area, which goes back to the caller with its
        // ownership. Passing null clears the selection, and passing the returned area in again
        // restores it.
        std::swap(area, next);
        return next;
    }
    void OffsetSelectedArea(std::int32_t dx, std::int32_t dy) override {
        // With nothing selected the shift is ignored.
        if (area) area->Offset(dx, dy);
    }

    // What a document does with a finished action.
    void Record(CUndoManager& history, std::unique_ptr<CUndoAction> action) {
        // The document has to be set first: the next line moves the action into the history and
        // leaves this pointer null.
        action->SetDocument(this);
        history.AddAction(std::move(action));
    }
    CImageObject* Add(const std::string& name) {
        RefPtr<CImageObject> o = MakeObject(name);
        picture.objects.AddTail(o.get());
        // The local reference ends here, so the plain pointer is good only while the picture's
        // list or another holder keeps the object.
        return o.get();
    }
    // Names come in list order, and Add appends at the tail: adding "a" and then "b" gives "a",
    // "b". Tests can compare whole vectors to check order as well as content.
    std::vector<std::string> Names() const {
        std::vector<std::string> out;
        for (const auto& o : picture.objects) out.push_back(o->Buffer()->Name());
        return out;
    }
    std::vector<std::string> SelectedNames() const {
        std::vector<std::string> out;
        for (const auto& o : picture.objects)
            if (o->Selected()) out.push_back(o->Buffer()->Name());
        return out;
    }
};

}  // namespace mirabel::testing

// Actions that change the picture's stack as a whole: insertions, removals and reordering are
// undone by exchanging the whole list, so the objects themselves (and their pixels) are never
// copied and the same objects come back.
#pragma once

#include <cstdint>
#include <vector>

#include "model/object_list.h"
#include "model/ref_object.h"
#include "undo/undo_action.h"

namespace mirabel {

enum class ObjectListKind : std::uint32_t {
    NewObject = 0,
    DuplicateObjects = 1,
    DeleteObjects = 2,
    CombineAsSingle = 3,
    MakeSingle = 4,
    Paste = 5,
    Delete = 6,
    Cut = 7,
    AddText = 8,
    PaintRectangle = 9,
    PaintEllipse = 10,
    PaintPolygon = 11,
    AddImageFiles = 12,
    AddAvi = 13,
};

// List snapshot: the whole stack order and the objects that were selected.
class CObjectListAction : public CExchangeAction {
public:
    explicit CObjectListAction(ObjectListKind kind) : kind_(kind) { InitLabel(); }
    // Called before the command changes the list: keeps the list and its selected objects.
    void Snapshot(const CObjectList& list);
    std::string_view Text() const override;
    ObjectListKind Kind() const { return kind_; }
    const CObjectList& Order() const { return order_; }
    const CObjectList& Selection() const { return selection_; }

protected:
    void Exchange(DocumentObserver& document) override;
    // Swaps the picture's list with the snapshot, marks the snapshot's selected objects and
    // refills panel and view.
    void ExchangeList(DocumentObserver& document);

private:
    CObjectList order_;
    CObjectList selection_;
    ObjectListKind kind_;
};

// "Make image as single object": the snapshot, plus the visible flags of the objects it hid.
class CMakeSingleAction : public CObjectListAction {
public:
    CMakeSingleAction() : CObjectListAction(ObjectListKind::MakeSingle) {}
    void RecordFlag(CImageObject* object, bool visible);

protected:
    void Exchange(DocumentObserver& document) override;

private:
    struct Entry {
        RefPtr<CImageObject> object;
        bool visible;
    };
    std::vector<Entry> entries_;
};

enum class ReorderKind : std::uint32_t {
    MoveToFront = 0,
    MoveToBack = 1,
    MoveForward = 2,
    MoveBackward = 3,
};

// The order commands: the whole list and the selected objects, filled before the change.
class CReorderAction : public CExchangeAction {
public:
    explicit CReorderAction(ReorderKind kind) : kind_(kind) { InitLabel(); }
    // Fills both lists from the picture's list as it is now.
    void Record(const CObjectList& list);
    CObjectList& Order() { return order_; }
    CObjectList& Selection() { return selection_; }
    std::string_view Text() const override;

protected:
    void Exchange(DocumentObserver& document) override;

private:
    CObjectList order_;
    CObjectList selection_;
    ReorderKind kind_;
};

}  // namespace mirabel

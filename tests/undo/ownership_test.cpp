/*
 * Checks with an instance counter that picture objects live exactly as long as the picture or the
 * undo history refers to them. The first test follows objects held by the undo stack and then by
 * the redo stack. The second drives thousands of random edits, undos and redos through a history
 * with a small limit. Each edit stores the old state in an action, changes the document and then
 * records the action.
 */
#include <gtest/gtest.h>

#include <random>

#include "support/fake_document.h"
#include "undo/image_actions.h"
#include "undo/list_actions.h"
#include "undo/object_actions.h"
#include "undo/view_actions.h"

namespace mirabel {
namespace {

using testing::CountedObject;
using testing::FakeDocument;
using testing::SolidDib;

TEST(UndoOwnership, DeletedObjectsLiveUntilTheHistoryIsDestroyed) {
    // The counter is shared by all tests in the program, so the absolute counts below mean
    // something only if it starts at zero.
    ASSERT_EQ(CountedObject::alive, 0);
    {
        FakeDocument doc;
        CUndoManager history;
        doc.Add("A");
        doc.Add("B");
        auto del = std::make_unique<CObjectListAction>(ObjectListKind::DeleteObjects);
        // The snapshot has to come before RemoveAll; taken afterwards it would hold an empty list
        // and nothing would keep the two objects alive.
        del->Snapshot(doc.picture.objects);
        doc.picture.objects.RemoveAll();
        doc.Record(history, std::move(del));
        EXPECT_EQ(CountedObject::alive, 2);
        // Closing: the picture goes first, the history keeps the objects.
        doc.picture.Reset();
        EXPECT_EQ(CountedObject::alive, 2);
        history.Clear();
        EXPECT_EQ(CountedObject::alive, 0);
    }
    {
        // The same, with the objects sitting in the redo stack.
        FakeDocument doc;
        // Declared after doc and therefore destroyed before it. This block never calls Clear, so
        // the destructor alone has to release what the redo stack holds.
        CUndoManager history;
        auto add = std::make_unique<CObjectListAction>(ObjectListKind::NewObject);
        add->Snapshot(doc.picture.objects);
        doc.Add("A");
        doc.Record(history, std::move(add));
        history.Undo();
        EXPECT_EQ(doc.picture.objects.Count(), 0u);
        // The list is empty again, so the one living object is held by the undone action.
        EXPECT_EQ(CountedObject::alive, 1);
    }
    EXPECT_EQ(CountedObject::alive, 0);
}

// Records a random mix of actions, undoes and redoes at random under a small limit so that
// evictions and redo-branch drops happen all the time. The sanitizer build reports any block
// freed twice or leaked; the counter shows objects kept too long.
TEST(UndoOwnership, ManyCyclesWithEvictionsNeitherLeakNorDoubleFree) {
    ASSERT_EQ(CountedObject::alive, 0);
    {
        // The manager gets a pointer to the settings and reads the limit at each addition, so they
        // must be declared first in order to outlive it.
        AppSettings settings;
        settings.UndoMaxTimes = 4;
        FakeDocument doc;
        CUndoManager history(&settings);
        // The fixed seed gives the same sequence on every run, so a failing step can be repeated.
        std::mt19937 rng(12345);
        for (int i = 0; i < 3; ++i) doc.Add("O" + std::to_string(i));
        int serial = 0;
        for (int step = 0; step < 3000; ++step) {
            CObjectList& list = doc.picture.objects;
            // Choices 1 to 4 need a non-empty list, or two objects for the reorder. When that
            // fails they drop to the last branch, as choice 6 does, and undo or redo instead.
            const int choice = static_cast<int>(rng() % 7);
            if (choice == 0) {
                auto a = std::make_unique<CObjectListAction>(ObjectListKind::DuplicateObjects);
                a->Snapshot(list);
                doc.Add("N" + std::to_string(++serial));
                doc.Record(history, std::move(a));
            } else if (choice == 1 && !list.IsEmpty()) {
                auto a = std::make_unique<CObjectListAction>(ObjectListKind::DeleteObjects);
                a->Snapshot(list);
                list.RemoveAt(rng() % list.Count());
                doc.Record(history, std::move(a));
            } else if (choice == 2 && !list.IsEmpty()) {
                auto a = std::make_unique<CPixelAction>(PixelKind::Negative);
                for (const auto& o : list)
                    a->RecordImage(o->Buffer(), o->Buffer()->SetDib(SolidDib(3, 2, rng())));
                doc.Record(history, std::move(a));
            } else if (choice == 3 && !list.IsEmpty()) {
                CImageObject* o = list.At(rng() % list.Count());
                auto a = std::make_unique<CImageReplaceAction>(ImageReplaceKind::Rotate);
                // The inner SetDib runs first, so the action receives what that call returns once
                // the new bitmap is in place.
                a->RecordImage(o->Buffer(), o->Buffer()->SetDib(SolidDib(2, 3, rng())));
                // The position is noted before SetPosition overwrites it.
                a->RecordPosition(o, o->Position());
                o->SetPosition(static_cast<std::int32_t>(rng() % 100), 0);
                doc.Record(history, std::move(a));
            } else if (choice == 4 && list.Count() > 1) {
                auto a = std::make_unique<CReorderAction>(ReorderKind::MoveToBack);
                a->Record(list);
                // Holds a reference while the object is out of the list, so that removing it
                // cannot free it before it is inserted again.
                RefPtr<CImageObject> tail(list.Tail());
                list.RemoveAt(list.Count() - 1);
                list.InsertBefore(0, tail.get());
                doc.Record(history, std::move(a));
            } else if (choice == 5) {
                auto a = std::make_unique<CSelectionAction>(SelectionKind::Rectangular);
                // Moves the current area into the action, which leaves doc.area null until the
                // next statement fills it. The new widths run from 1 to 9.
                a->region = std::move(doc.area);
                doc.area = std::make_unique<SelectionRegion>(
                    SelectionRegion::FromRect({0, 0, 1 + step % 9, 4}));
                doc.Record(history, std::move(a));
            } else {
                // Makes 0 to 3 moves. Undo and Redo return false on an empty stack, so no check is
                // needed first.
                for (int k = static_cast<int>(rng() % 4); k > 0; --k) {
                    if (rng() % 2)
                        history.Undo();
                    else
                        history.Redo();
                }
            }
            // A limit of 4 allows five entries, because the stack may hold one more than the
            // limit.
            ASSERT_LE(history.UndoCount(), 5u);
            for (const auto& o : list) {
                ASSERT_NE(o->Buffer()->Dib(), nullptr);
                ASSERT_EQ(o->Buffer()->BitCount(), 32u);
            }
        }
        // Ends when Undo returns false. Evicted actions are gone for good, so the picture need not
        // return to its three first objects.
        while (history.Undo()) {}
        // Undoing everything that is still recorded gives a consistent picture.
        for (const auto& o : doc.picture.objects) ASSERT_NE(o->Buffer()->Dib(), nullptr);
        // Objects may be held by the history, by the picture or by both, so the count reaches zero
        // only after both have let go.
        history.Clear();
        doc.picture.Reset();
        EXPECT_EQ(CountedObject::alive, 0);
    }
    EXPECT_EQ(CountedObject::alive, 0);
}

}  // namespace
}  // namespace mirabel

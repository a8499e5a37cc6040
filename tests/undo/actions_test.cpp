/*
 * Checks that undo actions swap state between themselves and a fake document. Each test makes its
 * change by hand, gives the action the earlier state, passes it to the history through doc.Record
 * and then steps back and forth with Undo and Redo. The change is thus already in place when the
 * history first sees the action. Besides values, the tests compare raw pointers, to prove that the
 * same objects and pixel blocks return, and the selection marks and repaint counters that the fake
 * document exposes.
 */
#include <gtest/gtest.h>

#include "support/fake_document.h"
#include "undo/image_actions.h"
#include "undo/list_actions.h"
#include "undo/object_actions.h"
#include "undo/view_actions.h"

namespace mirabel {
namespace {

using testing::FakeDocument;
using testing::SolidDib;
using Names = std::vector<std::string>;

// GoogleTest builds a new fixture for each test, so documents, counters and histories do not carry
// over from one test to the next.
class UndoActions : public ::testing::Test {
protected:
    FakeDocument doc;
    // Declared after doc and so destroyed before it: the recorded actions go while the document
    // still exists.
    CUndoManager history;
};

TEST_F(UndoActions, NewObjectComesBackAsTheSameObject) {
    doc.Add("A");
    auto action = std::make_unique<CObjectListAction>(ObjectListKind::NewObject);
    // The snapshot has to come before B is added, since it is the list that the undo puts back.
    action->Snapshot(doc.picture.objects);
    CImageObject* b = doc.Add("B");
    CPixelBuffer* pixels = b->Buffer();
    const std::uint8_t* block = pixels->Dib();
    doc.Record(history, std::move(action));

    history.Undo();
    EXPECT_EQ(doc.Names(), (Names{"A"}));
    EXPECT_EQ(doc.refills, 1);
    EXPECT_EQ(doc.repaints, 1);
    history.Redo();
    ASSERT_EQ(doc.picture.objects.Count(), 2u);
    // B was out of the picture between undo and redo, so something in the history has to keep it
    // alive for this same pointer to return with its buffer and block.
    EXPECT_EQ(doc.picture.objects.At(1), b);
    EXPECT_EQ(b->Buffer(), pixels);
    EXPECT_EQ(pixels->Dib(), block);
    EXPECT_EQ(pixels->Name(), "B");
}

TEST_F(UndoActions, DeleteRestoresOrderAndOnlyAddsSelectionMarks) {
    CImageObject* a = doc.Add("A");
    CImageObject* b = doc.Add("B");
    CImageObject* c = doc.Add("C");
    a->Buffer()->SetSelected(true);
    c->Buffer()->SetSelected(true);
    auto action = std::make_unique<CObjectListAction>(ObjectListKind::DeleteObjects);
    action->Snapshot(doc.picture.objects);
    EXPECT_EQ(action->Selection().Count(), 2u);
    // The higher index goes first; removing index 0 first would shift C from 2 to 1.
    doc.picture.objects.RemoveAt(2);
    doc.picture.objects.RemoveAt(0);
    doc.picture.ClearSelection();
    // B gets a mark that the snapshot did not have, to show that the undo adds the stored marks of
    // A and C without taking away this one.
    b->Buffer()->SetSelected(true);
    doc.Record(history, std::move(action));

    history.Undo();
    EXPECT_EQ(doc.Names(), (Names{"A", "B", "C"}));
    // B was selected when undoing and keeps its mark.
    EXPECT_EQ(doc.SelectedNames(), (Names{"A", "B", "C"}));
    doc.picture.ClearSelection();
    history.Redo();
    EXPECT_EQ(doc.Names(), (Names{"B"}));
    EXPECT_EQ(doc.picture.objects.At(0), b);
    // The selection stored at the undo (B among it) is marked again.
    EXPECT_EQ(doc.SelectedNames(), (Names{"B"}));
}

TEST_F(UndoActions, MakeSingleRestoresVisibilityAndList) {
    CImageObject* a = doc.Add("A");
    CImageObject* b = doc.Add("B");
    auto action = std::make_unique<CMakeSingleAction>();
    action->Snapshot(doc.picture.objects);
    // RecordFlag is given the visibility from before the change, so it must run ahead of
    // SetVisible; afterwards it would store false and the undo would leave B hidden.
    action->RecordFlag(b, b->Visible());
    b->SetVisible(false);
    RefPtr<CImageObject> merged = testing::MakeObject("M");
    doc.picture.objects.RemoveAt(0);
    doc.picture.objects.AddTail(merged.get());
    doc.Record(history, std::move(action));

    history.Undo();
    EXPECT_EQ(doc.Names(), (Names{"A", "B"}));
    EXPECT_TRUE(b->Visible());
    EXPECT_EQ(doc.picture.objects.At(0), a);
    history.Redo();
    // One action carries both changes: the redo swaps the list back to B and M and hides B again.
    EXPECT_EQ(doc.Names(), (Names{"B", "M"}));
    EXPECT_FALSE(b->Visible());
}

TEST_F(UndoActions, ReorderRestoresOrderAndExactlyTheStoredSelection) {
    doc.Add("A");
    CImageObject* b = doc.Add("B");
    doc.Add("C");
    b->Buffer()->SetSelected(true);
    auto action = std::make_unique<CReorderAction>(ReorderKind::MoveToFront);
    action->Record(doc.picture.objects);
    // Holds a reference to B while it is between RemoveAt and AddTail, so that its life does not
    // depend on who else refers to it.
    RefPtr<CImageObject> keep(b);
    doc.picture.objects.RemoveAt(1);
    doc.picture.objects.AddTail(b);
    doc.Record(history, std::move(action));
    EXPECT_EQ(doc.Names(), (Names{"A", "C", "B"}));

    // A is marked after the recording. Unlike the undo of a deletion, this undo drops such a mark
    // and leaves B alone selected; the redo then brings back A and B, the set found when undoing.
    doc.picture.objects.At(0)->Buffer()->SetSelected(true);
    history.Undo();
    EXPECT_EQ(doc.Names(), (Names{"A", "B", "C"}));
    EXPECT_EQ(doc.SelectedNames(), (Names{"B"}));
    history.Redo();
    EXPECT_EQ(doc.Names(), (Names{"A", "C", "B"}));
    // The selection at the time of the undo comes back with the redo.
    EXPECT_EQ(doc.SelectedNames(), (Names{"A", "B"}));
}

TEST_F(UndoActions, MoveOfTwoObjectsLeavesExactlyThoseSelected) {
    CImageObject* a = doc.Add("A");
    CImageObject* b = doc.Add("B");
    CImageObject* c = doc.Add("C");
    a->SetPosition(1, 2);
    b->SetPosition(-3, 4);
    auto action = std::make_unique<CMoveObjectsAction>(MoveObjectsKind::AlignTop);
    // Positions are recorded before the objects move, as the undo has nothing else to restore them
    // from.
    action->RecordPosition(a, a->Position());
    action->RecordPosition(b, b->Position());
    a->SetPosition(11, 12);
    b->SetPosition(7, 14);
    doc.Record(history, std::move(action));
    // C takes no part in the move, and its mark must be gone after the undo, while A and B, which
    // were not selected, become so.
    c->Buffer()->SetSelected(true);

    history.Undo();
    EXPECT_EQ(a->Position(), (Point{1, 2}));
    EXPECT_EQ(b->Position(), (Point{-3, 4}));
    EXPECT_EQ(doc.SelectedNames(), (Names{"A", "B"}));
    // Old and new rectangle of each object.
    EXPECT_EQ(doc.invalidated,
              (std::vector<Rect>{{11, 12, 15, 15}, {1, 2, 5, 5}, {7, 14, 11, 17}, {-3, 4, 1, 7}}));
    history.Redo();
    EXPECT_EQ(a->Position(), (Point{11, 12}));
    EXPECT_EQ(b->Position(), (Point{7, 14}));
}

TEST_F(UndoActions, TrimUndoRestoresImagesAndPositionsAndRedoReusesTheTrimmedBlocks) {
    CImageObject* a = doc.Add("A");
    CImageObject* b = doc.Add("B");
    a->SetPosition(10, 10);
    const std::uint8_t* original = a->Buffer()->Dib();
    auto action = std::make_unique<CImageReplaceAction>(ImageReplaceKind::TrimObjects);
    // SetDib returns the block it replaces, so this one statement installs the 2 x 1 block and
    // hands the 4 x 3 one to the action.
    action->RecordImage(a->Buffer(), a->Buffer()->SetDib(SolidDib(2, 1, 0xFF0000FF)));
    action->RecordPosition(a, a->Position());
    a->SetPosition(11, 12);
    const std::uint8_t* trimmed = a->Buffer()->Dib();
    b->Buffer()->SetSelected(true);
    doc.Record(history, std::move(action));

    history.Undo();
    EXPECT_EQ(a->Buffer()->Dib(), original);
    EXPECT_EQ(a->Buffer()->Width(), 4u);
    EXPECT_EQ(a->Position(), (Point{10, 10}));
    // The undo moves the selection to the trimmed object: B's mark goes, though B was the one
    // selected when undoing.
    EXPECT_EQ(doc.SelectedNames(), (Names{"A"}));
    history.Redo();
    EXPECT_EQ(a->Buffer()->Dib(), trimmed);
    EXPECT_EQ(a->Buffer()->Width(), 2u);
    EXPECT_EQ(a->Position(), (Point{11, 12}));
    // One refresh and one repaint for the undo, and the same for the redo.
    EXPECT_EQ(doc.refreshes, 2);
    EXPECT_EQ(doc.repaints, 2);
}

TEST_F(UndoActions, PixelAndImageActionsExchangeBlocksWithoutCopying) {
    CImageObject* a = doc.Add("A");
    CImageObject* b = doc.Add("B");
    const std::uint8_t* oldA = a->Buffer()->Dib();
    const std::uint8_t* oldB = b->Buffer()->Dib();
    auto pixel = std::make_unique<CPixelAction>(PixelKind::Blur);
    pixel->RecordImage(a->Buffer(), a->Buffer()->SetDib(SolidDib(4, 3, 1)));
    // B goes through the values 2, 3 and 4 in this test, one per SetDib, so a pixel read later
    // tells which block is installed.
    pixel->RecordImage(b->Buffer(), b->Buffer()->SetDib(SolidDib(4, 3, 2)));
    const std::uint8_t* newA = a->Buffer()->Dib();
    doc.Record(history, std::move(pixel));

    auto image = std::make_unique<CImageAction>(ImageKind::Erase);
    image->RecordImage(b->Buffer(), b->Buffer()->SetDib(SolidDib(4, 3, 3)));
    // A second recording keeps the first, older block.
    image->RecordImage(b->Buffer(), b->Buffer()->SetDib(SolidDib(4, 3, 4)));
    const std::uint8_t* erasedB = b->Buffer()->Dib();
    doc.Record(history, std::move(image));

    history.Undo();
    // The erase recorded B twice, first with block 2 and then with block 3. Reading 3 here would
    // mean that the later recording had replaced the earlier one.
    EXPECT_EQ(b->Buffer()->GetPixel(0, 0), 2u);
    history.Undo();
    EXPECT_EQ(a->Buffer()->Dib(), oldA);
    EXPECT_EQ(b->Buffer()->Dib(), oldB);
    // Redo runs in the order of recording: the blur puts A's new block back first, and the erase
    // follows with B's block of value 4.
    history.Redo();
    EXPECT_EQ(a->Buffer()->Dib(), newA);
    history.Redo();
    EXPECT_EQ(b->Buffer()->Dib(), erasedB);
    // Nothing was selected at the start, and neither kind of action adds marks on undo or redo.
    EXPECT_EQ(doc.SelectedNames(), (Names{}));
}

TEST_F(UndoActions, ShowHideFollowsTheCoveringFlag) {
    CImageObject* a = doc.Add("A");
    CImageObject* b = doc.Add("B");
    CImageObject* c = doc.Add("C");
    struct Case {
        bool covering;
        bool listsAll;
        Names selectedAfterUndo;
    };
    // A and B are the recorded objects, C the bystander. With covering true the undo leaves A and
    // B marked, and C loses its mark if listsAll is true but keeps it if false. With covering
    // false A and B lose theirs and C keeps its own.
    for (const Case& k : {Case{true, true, {"A", "B"}}, Case{true, false, {"A", "B", "C"}},
                          Case{false, true, {"C"}}}) {
        // All three start marked in each round, so a missing name in the result means that the
        // undo removed it, and marks from the round before do not matter.
        for (CImageObject* o : {a, b, c}) o->Buffer()->SetSelected(true);
        doc.listsAll = k.listsAll;
        // A history per case, so that Undo and Redo reach this case's action and not one from an
        // earlier round.
        CUndoManager m;
        auto action = std::make_unique<CShowHideAction>(k.covering);
        action->RecordFlag(a, true);
        action->RecordFlag(b, true);
        a->SetVisible(false);
        b->SetVisible(false);
        doc.Record(m, std::move(action));
        m.Undo();
        EXPECT_TRUE(a->Visible());
        EXPECT_TRUE(b->Visible());
        EXPECT_EQ(doc.SelectedNames(), k.selectedAfterUndo) << k.covering << k.listsAll;
        m.Redo();
        EXPECT_FALSE(a->Visible());
        EXPECT_FALSE(b->Visible());
        // The redo left A and B hidden; the next round records true as their earlier flag, so they
        // must be visible again.
        a->SetVisible(true);
        b->SetVisible(true);
    }
}

TEST_F(UndoActions, LockSwapsOnlyListedObjects) {
    CImageObject* a = doc.Add("A");
    CImageObject* hidden = doc.Add("H");
    CImageObject* c = doc.Add("C");
    hidden->SetVisible(false);
    // With listsAll false the hidden object does not count as listed, which the checks after the
    // undo depend on.
    doc.listsAll = false;
    c->Buffer()->SetSelected(true);
    hidden->Buffer()->SetSelected(true);
    auto action = std::make_unique<CLockAction>(true);
    action->RecordFlag(a, false);
    action->RecordFlag(hidden, false);
    a->SetLocked(true);
    hidden->SetLocked(true);
    doc.Record(history, std::move(action));
    history.Undo();
    EXPECT_FALSE(a->Locked());
    // Its flag was recorded as false like A's, but the undo passes over an object that is not
    // listed, so it stays locked.
    EXPECT_TRUE(hidden->Locked());
    // C is listed and not recorded: deselected; the hidden object is not in the panel.
    EXPECT_EQ(doc.SelectedNames(), (Names{"A", "H"}));
    // Lock changes and their selection marks ask for no repaint of the picture.
    EXPECT_EQ(doc.repaints, 0);
    history.Redo();
    EXPECT_TRUE(a->Locked());
}

TEST_F(UndoActions, OpacityAndPropertiesSwapTheirValues) {
    CImageObject* a = doc.Add("A");
    auto opacity = std::make_unique<COpacityAction>();
    // RecordFlag also carries a number here: the transparency 0 from before the change to 200.
    opacity->RecordFlag(a, a->Transparency());
    a->SetTransparency(200);
    doc.Record(history, std::move(opacity));

    auto props = std::make_unique<CPropertiesAction>();
    // Record takes the old name, position, transparency, lock and visibility, so it precedes all
    // the setters below. The replaced pixel block is handed over separately through image.
    props->Record(a);
    const std::uint8_t* before = a->Buffer()->Dib();
    props->image = a->Buffer()->SetDib(SolidDib(8, 8, 5));
    a->Buffer()->SetName("Renamed");
    a->SetPosition(-10, 5);
    a->SetTransparency(9);
    a->SetLocked(true);
    a->SetVisible(false);
    doc.Record(history, std::move(props));

    history.Undo();
    EXPECT_EQ(a->Buffer()->Name(), "A");
    EXPECT_EQ(a->Position(), (Point{0, 0}));
    // 200 and not 0: the first undo reverts the properties action alone, and the opacity action
    // beneath it is still in force until the second.
    EXPECT_EQ(a->Transparency(), 200);
    EXPECT_FALSE(a->Locked());
    EXPECT_TRUE(a->Visible());
    EXPECT_EQ(a->Buffer()->Dib(), before);
    history.Undo();
    EXPECT_EQ(a->Transparency(), 0);
    history.Redo();
    history.Redo();
    EXPECT_EQ(a->Buffer()->Name(), "Renamed");
    EXPECT_EQ(a->Position(), (Point{-10, 5}));
    EXPECT_EQ(a->Transparency(), 9);
    EXPECT_TRUE(a->Locked());
    EXPECT_FALSE(a->Visible());
    EXPECT_EQ(a->Buffer()->Width(), 8u);

    // Without a recorded image the pixels stay.
    auto plain = std::make_unique<CPropertiesAction>();
    plain->Record(a);
    a->Buffer()->SetName("Again");
    const std::uint8_t* now = a->Buffer()->Dib();
    doc.Record(history, std::move(plain));
    history.Undo();
    EXPECT_EQ(a->Buffer()->Name(), "Renamed");
    // The action's image was left unset, so the undo swaps the name back and must not touch the
    // block.
    EXPECT_EQ(a->Buffer()->Dib(), now);
}

TEST_F(UndoActions, SelectionActionsExchangeAndMoveTheViewsArea) {
    doc.area = std::make_unique<SelectionRegion>(SelectionRegion::FromRect({0, 0, 10, 10}));
    auto select = std::make_unique<CSelectionAction>(SelectionKind::UnselectAll);
    // Moving the region out leaves doc.area null, which is the state after unselecting, and gives
    // the action the region to bring back.
    select->region = std::move(doc.area);
    doc.Record(history, std::move(select));
    history.Undo();
    ASSERT_TRUE(doc.area);
    EXPECT_EQ(doc.area->Bounds(), (Rect{0, 0, 10, 10}));
    history.Redo();
    EXPECT_FALSE(doc.area);
    history.Undo();

    // The area was moved by (5, -2) before the action was recorded.
    doc.area->Offset(5, -2);
    // The action gets just the distance, not a region: undo shifts the area by (-5, 2), redo by
    // (5, -2).
    doc.Record(history, std::make_unique<CMoveSelectionAction>(5, -2));
    history.Undo();
    EXPECT_EQ(doc.area->Bounds(), (Rect{0, 0, 10, 10}));
    history.Redo();
    EXPECT_EQ(doc.area->Bounds(), (Rect{5, -2, 15, 8}));
    // A second undo after the redo shows that the direction turns round at every step and no
    // offset builds up.
    history.Undo();
    EXPECT_EQ(doc.area->Bounds(), (Rect{0, 0, 10, 10}));
}

TEST_F(UndoActions, CanvasSizeSwaps) {
    doc.picture.canvasWidth = 640;
    doc.picture.canvasHeight = 480;
    // The action receives the old size, and the picture changes after the recording. The 100 x 50
    // that the redo restores must therefore be read from the picture during the undo.
    doc.Record(history, std::make_unique<CCanvasSizeAction>(640, 480));
    doc.picture.canvasWidth = 100;
    doc.picture.canvasHeight = 50;
    history.Undo();
    EXPECT_EQ(doc.picture.canvasWidth, 640);
    EXPECT_EQ(doc.picture.canvasHeight, 480);
    EXPECT_EQ(doc.canvasChanges, 1);
    history.Redo();
    EXPECT_EQ(doc.picture.canvasWidth, 100);
    EXPECT_EQ(doc.picture.canvasHeight, 50);
}

}  // namespace
}  // namespace mirabel

/*
 * Pins down how CUndoManager stores, limits, moves and destroys actions. Most tests use Probe,
 * which counts its living instances and its calls, so both the order in the stacks and the moment
 * of deletion can be observed. Added actions go on the undo stack, Undo and Redo pass the top one
 * across, and an addition empties the redo stack. The last test repeats the round trip with a real
 * move action and checks the object's position.
 */
#include <gtest/gtest.h>

#include "support/fake_document.h"
#include "undo/object_actions.h"
#include "undo/undo_manager.h"

namespace mirabel {
namespace {

// An action that counts live instances and remembers its number.
class Probe : public CUndoAction {
public:
    explicit Probe(int n) : n(n) {
        ++alive;
        // The manager's menu text is the label of the top action, so each action has to change its
        // own label when it is undone or redone.
        SetLabel("Undo probe " + std::to_string(n));
    }
    ~Probe() override { --alive; }
    void Undo() override {
        ++undos;
        SetLabel("Redo probe " + std::to_string(n));
    }
    void Redo() override {
        ++redos;
        SetLabel("Undo probe " + std::to_string(n));
    }
    int n;
    int undos = 0, redos = 0;
    // Shared by all the tests here, which expect absolute counts. Each manager must therefore have
    // destroyed its probes by the end of its test.
    static inline int alive = 0;
};

// Lists the undo stack from the oldest entry to the newest. The cast is unchecked, so the manager
// must hold nothing but Probe actions.
std::vector<int> UndoNumbers(const CUndoManager& m) {
    std::vector<int> out;
    for (std::size_t i = 0; i < m.UndoCount(); ++i)
        out.push_back(static_cast<const Probe*>(m.UndoAt(i))->n);
    return out;
}

TEST(UndoManager, LimitKeepsUpToLimitPlusOneAndEvictsOnePerCall) {
    AppSettings settings;
    settings.UndoMaxTimes = 3;
    {
        CUndoManager m(&settings);
        for (int i = 1; i <= 4; ++i) m.AddAction(std::make_unique<Probe>(i));
        EXPECT_EQ(UndoNumbers(m), (std::vector<int>{1, 2, 3, 4}));
        // The stack already holds 4 entries, more than the limit of 3, so the oldest goes and the
        // new one brings it back to 4.
        m.AddAction(std::make_unique<Probe>(5));
        EXPECT_EQ(UndoNumbers(m), (std::vector<int>{2, 3, 4, 5}));
        EXPECT_EQ(Probe::alive, 4);

        // The limit is read again at each addition; a lower one still evicts only one entry.
        settings.UndoMaxTimes = 1;
        // Four entries against a limit of 1 still lose just one, so the count stays at 4 instead
        // of shrinking to the new limit.
        m.AddAction(std::make_unique<Probe>(6));
        EXPECT_EQ(UndoNumbers(m), (std::vector<int>{3, 4, 5, 6}));
        settings.UndoMaxTimes = 10;
        m.AddAction(std::make_unique<Probe>(7));
        EXPECT_EQ(m.UndoCount(), 5u);
    }
    EXPECT_EQ(Probe::alive, 0);
}

TEST(UndoManager, NonPositiveLimitBehavesAs26) {
    for (const std::int32_t limit : {0, -3}) {
        AppSettings settings;
        settings.UndoMaxTimes = limit;
        CUndoManager m(&settings);
        for (int i = 0; i < 40; ++i) m.AddAction(std::make_unique<Probe>(i));
        // 26 plus the one extra entry is 27. Of the numbers 0 to 39 the last 27 are kept, so the
        // oldest is 13.
        EXPECT_EQ(m.UndoCount(), 27u) << limit;
        EXPECT_EQ(UndoNumbers(m).front(), 13);
    }
    // Without settings the manager falls back to the same limit of 26.
    CUndoManager withoutSettings;
    for (int i = 0; i < 40; ++i) withoutSettings.AddAction(std::make_unique<Probe>(i));
    EXPECT_EQ(withoutSettings.UndoCount(), 27u);
}

TEST(UndoManager, UndoAndRedoMoveActionsBetweenStacksAndCallThem) {
    CUndoManager m;
    EXPECT_EQ(m.UndoMenuText(), "Can't &Undo");
    EXPECT_EQ(m.RedoMenuText(), "Can't &Redo");
    EXPECT_FALSE(m.Undo());
    EXPECT_FALSE(m.Redo());

    auto first = std::make_unique<Probe>(1);
    // The plain pointer is taken before ownership moves to the manager. It stays valid while the
    // action sits in either stack.
    Probe* p1 = first.get();
    m.AddAction(std::move(first));
    auto second = std::make_unique<Probe>(2);
    Probe* p2 = second.get();
    m.AddAction(std::move(second));
    EXPECT_EQ(m.PeekUndo(), p2);
    EXPECT_EQ(m.UndoMenuText(), "Undo probe 2");

    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(p2->undos, 1);
    EXPECT_EQ(m.PeekUndo(), p1);
    EXPECT_EQ(m.PeekRedo(), p2);
    EXPECT_EQ(m.RedoMenuText(), "Redo probe 2");
    ASSERT_TRUE(m.Undo());
    EXPECT_EQ(m.PeekUndo(), nullptr);
    EXPECT_EQ(m.UndoMenuText(), "Can't &Undo");
    // The action undone last lies on top, so redo replays the actions in their first order: 1,
    // then 2.
    EXPECT_EQ(m.PeekRedo(), p1);

    ASSERT_TRUE(m.Redo());
    EXPECT_EQ(p1->redos, 1);
    EXPECT_EQ(m.PeekUndo(), p1);
    EXPECT_EQ(m.PeekRedo(), p2);
    EXPECT_EQ(m.UndoMenuText(), "Undo probe 1");
    EXPECT_EQ(p2->redos, 0);
}

TEST(UndoManager, NewActionEndsTheRedoBranch) {
    CUndoManager m;
    m.AddAction(std::make_unique<Probe>(1));
    m.AddAction(std::make_unique<Probe>(2));
    m.Undo();
    ASSERT_EQ(m.RedoCount(), 1u);
    m.AddAction(std::make_unique<Probe>(3));
    EXPECT_EQ(m.RedoCount(), 0u);
    EXPECT_EQ(m.RedoMenuText(), "Can't &Redo");
    EXPECT_EQ(UndoNumbers(m), (std::vector<int>{1, 3}));
    // Probe 2 was waiting in the redo stack and is destroyed by the addition, not just hidden.
    EXPECT_EQ(Probe::alive, 2);
}

TEST(UndoManager, ClearDeletesBothStacks) {
    {
        CUndoManager m;
        for (int i = 0; i < 5; ++i) m.AddAction(std::make_unique<Probe>(i));
        m.Undo();
        m.Undo();
        // At this point three actions are in the undo stack and two in the redo stack, so a Clear
        // that missed either would leave probes alive.
        m.Clear();
        EXPECT_EQ(Probe::alive, 0);
        EXPECT_EQ(m.PeekUndo(), nullptr);
        EXPECT_EQ(m.PeekRedo(), nullptr);
        EXPECT_EQ(m.UndoMenuText(), "Can't &Undo");
        // A null action is ignored and takes no place in the stack.
        m.AddAction(nullptr);
        EXPECT_EQ(m.UndoCount(), 0u);
    }
}

TEST(UndoManager, MoveActionLabelSurvivesUndoRedo) {
    testing::FakeDocument doc;
    CImageObject* a = doc.Add("A");
    CUndoManager m;
    auto move = std::make_unique<CMoveObjectsAction>();
    // The old position must be recorded before the object moves.
    move->RecordPosition(a, a->Position());
    a->SetPosition(5, 6);
    doc.Record(m, std::move(move));
    EXPECT_EQ(m.UndoMenuText(), "Undo move object(s)");
    m.Undo();
    EXPECT_EQ(m.RedoMenuText(), "Redo move object(s)");
    m.Redo();
    EXPECT_EQ(m.UndoMenuText(), "Undo move object(s)");
    // The test hands over only the old position, so reaching 5, 6 again shows that the new one was
    // kept for the redo.
    EXPECT_EQ(a->Position(), (Point{5, 6}));
}

}  // namespace
}  // namespace mirabel

// The layout page's commands on the picture: align and centre (reference lines, hidden objects,
// rounding, nothing to move), the four order passes, their refusals, labels and undo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "document/layout_commands.h"
#include "support/doc_test_support.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;

// The last two fields default to true, so a spec with only name, position and size is an object
// the layout commands act on. The tests use one-letter names, which lets Order and Selection
// describe a stack as a short string.
struct Spec {
    const char* name;
    Point position;
    Size size;
    bool visible = true;
    bool selected = true;
};

// Appends one object per spec, bottom of the stack first.
void AddObjects(CPicture& picture, const std::vector<Spec>& specs) {
    for (const Spec& s : specs) {
        // Both local references end with each turn of the loop, so the object has to hold the
        // buffer and the list has to hold the object for the picture to outlive them.
        auto buffer = MakeRef<CPixelBuffer>();
        buffer->SetDib(CreateTransparentDib(s.size.width, s.size.height));
        buffer->SetName(s.name);
        // Selection is set on the buffer, while position and visibility are set on the object.
        buffer->SetSelected(s.selected);
        auto object = MakeRef<CImageObject>();
        object->SetBuffer(buffer.get());
        object->SetPosition(s.position.x, s.position.y);
        object->SetVisible(s.visible);
        picture.objects.AddTail(object.get());
    }
}

// The result follows the stack from the bottom up, so entry i belongs to spec i as long as nothing
// has been reordered.
std::vector<Point> Positions(const CPicture& picture) {
    std::vector<Point> out;
    for (const auto& o : picture.objects) out.push_back(o->Position());
    return out;
}

// Joins the names from the bottom of the stack to the top: "BAC" means that B is at the back and C
// in front.
std::string Order(const CPicture& picture) {
    std::string out;
    for (const auto& o : picture.objects) out += o->Buffer()->Name();
    return out;
}

// Gives the names of the selected objects in stack order, hidden ones included.
std::string Selection(const CPicture& picture) {
    std::string out;
    for (const auto& o : picture.objects)
        if (o->Selected()) out += o->Buffer()->Name();
    return out;
}

class LayoutTest : public ::testing::Test {
protected:
    DocEnvironment env;
    // Declared after env because it is built from env.context. Members are destroyed in reverse
    // order, so the document also goes before the environment it refers to.
    CMirabelDoc doc{env.context};

    void SetUp() override {
        // Sets the canvas directly and doesn't call OnNewDocument, which would put an object of
        // its own into the stack. The objects a test adds are then the only ones.
        doc.canvasWidth = 200;
        doc.canvasHeight = 100;
    }
    std::vector<std::string> Messages() const {
        std::vector<std::string> out;
        for (const auto& m : env.ui.messages) out.push_back(m.text);
        return out;
    }
};

// Three selected visible objects on a 200 x 100 canvas.
const std::vector<Spec> kThree = {
    {"A", {30, 40}, {50, 20}},
    {"B", {70, 10}, {20, 30}},
    {"C", {120, 60}, {40, 30}},
};

TEST_F(LayoutTest, EachAlignAndCentreCommandOnThreeObjects) {
    struct Case {
        MoveObjectsKind kind;
        std::vector<Point> after;
        const char* label;
    };
    // Aligning takes its line from the selected objects, centring from the canvas. The right edges
    // are 80, 90 and 160, so align right uses 160 and A goes to 160 - 50 = 110. The bottoms are
    // 60, 40 and 90, so A goes to y = 90 - 20 = 70. The canvas centre is 100,50, so centring puts
    // A at x = 100 - 25 = 75 and B at y = 50 - 15 = 35.
    const Case cases[] = {
        {MoveObjectsKind::AlignLeft, {{30, 40}, {30, 10}, {30, 60}}, "align left"},
        {MoveObjectsKind::AlignRight, {{110, 40}, {140, 10}, {120, 60}}, "align right"},
        {MoveObjectsKind::AlignTop, {{30, 10}, {70, 10}, {120, 10}}, "align top"},
        {MoveObjectsKind::AlignBottom, {{30, 70}, {70, 60}, {120, 60}}, "align bottom"},
        {MoveObjectsKind::CenterHorizontally,
         {{75, 40}, {90, 10}, {80, 60}},
         "center horizontally"},
        {MoveObjectsKind::CenterVertically, {{30, 40}, {70, 35}, {120, 35}}, "center vertically"},
        {MoveObjectsKind::CenterBoth,
         {{75, 40}, {90, 35}, {80, 35}},
         "center vertically and horizontally"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case has its own environment and document, so the history starts empty and the
        // single entry checked below comes from this command alone.
        DocEnvironment e;
        CMirabelDoc d(e.context);
        d.canvasWidth = 200;
        d.canvasHeight = 100;
        AddObjects(d, kThree);
        const std::vector<Point> before = Positions(d);
        RunAlign(d, c.kind);
        EXPECT_EQ(Positions(d), c.after);
        // Three objects take part, but the command leaves one entry, so one undo moves them all
        // back.
        ASSERT_EQ(d.history().UndoCount(), 1u);
        EXPECT_EQ(d.history().PeekUndo()->Label(), std::string("Undo ") + c.label);
        EXPECT_TRUE(d.IsModified());
        EXPECT_TRUE(e.ui.messages.empty());

        d.OnEditUndo();
        EXPECT_EQ(Positions(d), before);
        EXPECT_EQ(d.history().PeekRedo()->Label(), std::string("Redo ") + c.label);
        d.OnEditRedo();
        EXPECT_EQ(Positions(d), c.after);
    }
}

TEST_F(LayoutTest, OneSelectedObjectGoesToTheCanvasEdgesAndCentre) {
    struct Case {
        MoveObjectsKind kind;
        Point after;
    };
    // With a single visible selected object there is nothing to align it with, so the canvas gives
    // the line. Right is 200 - 50 = 150, bottom is 100 - 20 = 80, left and top are 0. The vertical
    // centre is 50 - 10 = 40, where A already stands.
    const Case cases[] = {
        {MoveObjectsKind::AlignRight, {150, 40}},
        {MoveObjectsKind::AlignBottom, {30, 80}},
        {MoveObjectsKind::CenterBoth, {75, 40}},
        {MoveObjectsKind::AlignLeft, {0, 40}},
        {MoveObjectsKind::AlignTop, {30, 0}},
        {MoveObjectsKind::CenterVertically, {30, 40}},
        {MoveObjectsKind::CenterHorizontally, {75, 40}},
    };
    for (const Case& c : cases) {
        CPicture picture;
        picture.canvasWidth = 200;
        picture.canvasHeight = 100;
        // The other objects are not selected and stay where they are.
        AddObjects(picture, {{"A", {30, 40}, {50, 20}},
                             {"B", {5, 5}, {10, 10}, true, false},
                             {"C", {-20, 90}, {10, 10}, true, false}});
        // Works on a bare picture. The result carries the undo action, which is null when nothing
        // moved, and no document or history is involved.
        const auto out = AlignObjects(picture, c.kind);
        EXPECT_EQ(Positions(picture), (std::vector<Point>{c.after, {5, 5}, {-20, 90}}))
            << int(c.kind);
        // Centring vertically an object already centred moves nothing and records nothing.
        EXPECT_EQ(out.action != nullptr, !(c.after == Point{30, 40})) << int(c.kind);
    }
}

TEST_F(LayoutTest, HiddenSelectedObjectsCountForTheReferenceButStay) {
    // H is hidden but selected, and its left edge at 10 is the smallest. A and B therefore go to
    // 10, not to A's own 30.
    AddObjects(doc, {{"H", {10, 0}, {10, 10}, false, true},
                     {"A", {30, 0}, {10, 10}},
                     {"B", {50, 0}, {10, 10}}});
    RunAlign(doc, MoveObjectsKind::AlignLeft);
    EXPECT_EQ(Positions(doc), (std::vector<Point>{{10, 0}, {10, 0}, {10, 0}}));

    // With one visible selected object beside the hidden one, that object goes to the edge.
    CPicture picture;
    picture.canvasWidth = 200;
    // Only visible selected objects decide whether the canvas is used. Here A is the only one, so
    // it goes to 0 and not to H's edge at 10, and H stays put.
    AddObjects(picture, {{"H", {10, 0}, {10, 10}, false, true}, {"A", {30, 0}, {10, 10}}});
    AlignObjects(picture, MoveObjectsKind::AlignLeft);
    EXPECT_EQ(Positions(picture), (std::vector<Point>{{10, 0}, {0, 0}}));
}

TEST_F(LayoutTest, AnAlignThatMovesNothingRecordsNothing) {
    // The first align moves B from 70 to 30 and leaves one history entry. The second finds both
    // left edges at 30 already.
    AddObjects(doc, {{"A", {30, 0}, {10, 10}}, {"B", {70, 5}, {10, 10}}});
    RunAlign(doc, MoveObjectsKind::AlignLeft);
    EXPECT_EQ(Positions(doc), (std::vector<Point>{{30, 0}, {30, 5}}));
    ASSERT_EQ(doc.history().UndoCount(), 1u);
    // Cleared so that the check below sees only what the second align does to the flag.
    doc.SetModifiedFlag(false);
    RunAlign(doc, MoveObjectsKind::AlignLeft);
    EXPECT_EQ(doc.history().UndoCount(), 1u);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_TRUE(env.ui.messages.empty());
}

TEST_F(LayoutTest, CentreRoundsTheCanvasDownAndTheObjectTowardZero) {
    struct Case {
        int canvasWidth;
        Point position;
        int width;
        int after;
    };
    // The shift is the canvas centre less the object's centre. In the first case 201 / 2 gives 100
    // and 51 / 2 gives 25, so x goes from 0 to 75. In the second the object spans -51 to -1 with
    // its centre at -26, so it moves by 126, again to 75.
    const Case cases[] = {
        {201, {0, 0}, 51, 75},    // centre 25 moves to 100
        {201, {-51, 0}, 50, 75},  // centre (-51 + -1) / 2 = -26 moves to 100
        {200, {-3, 0}, 2, 99},    // centre -2 / 2 = -1
    };
    for (const Case& c : cases) {
        CPicture picture;
        picture.canvasWidth = c.canvasWidth;
        picture.canvasHeight = 10;
        AddObjects(picture, {{"A", c.position, {c.width, 10}}});
        AlignObjects(picture, MoveObjectsKind::CenterHorizontally);
        EXPECT_EQ(picture.objects.Head()->X(), c.after) << c.position.x;
    }
}

TEST_F(LayoutTest, AlignRefusals) {
    // A is selected but hidden and B is visible but not selected. Something is visible, yet no
    // object is both, so the first refusal is about the selection.
    AddObjects(doc, {{"A", {30, 0}, {10, 10}, false, true}, {"B", {50, 0}, {10, 10}, true, false}});
    RunAlign(doc, MoveObjectsKind::AlignTop);
    // Now nothing is visible, and that refusal wins even though A is still selected.
    doc.objects.At(1)->SetVisible(false);
    RunAlign(doc, MoveObjectsKind::AlignTop);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"A object must be selected at least!",
                                                    "A object must be present at least!"}));
    EXPECT_EQ(doc.history().UndoCount(), 0u);
}

TEST_F(LayoutTest, EachOrderCommandOnThreeObjects) {
    struct Case {
        ReorderKind kind;
        const char* selected;
        const char* after;
        const char* label;
    };
    // The strings run from back to front. From "ABC", moving A forward swaps it with B alone,
    // while moving it to the front takes it past both B and C.
    const Case cases[] = {
        {ReorderKind::MoveForward, "A", "BAC", "move forward"},
        {ReorderKind::MoveBackward, "C", "ACB", "move backward"},
        {ReorderKind::MoveToFront, "A", "BCA", "move to front"},
        {ReorderKind::MoveToBack, "C", "CAB", "move to back"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        DocEnvironment e;
        CMirabelDoc d(e.context);
        AddObjects(d, kThree);
        // kThree selects all its objects, which would leave no room to move. This narrows the
        // selection to the one named by the case.
        for (const auto& o : d.objects) o->Buffer()->SetSelected(o->Buffer()->Name() == c.selected);
        RunReorder(d, c.kind);
        EXPECT_EQ(Order(d), c.after);
        ASSERT_EQ(d.history().UndoCount(), 1u);
        EXPECT_EQ(d.history().PeekUndo()->Label(), std::string("Undo ") + c.label);
        EXPECT_TRUE(d.IsModified());
        EXPECT_TRUE(e.ui.messages.empty());

        // Undo puts the order back with exactly the same selection.
        d.objects.Head()->Buffer()->SetSelected(true);
        d.OnEditUndo();
        EXPECT_EQ(Order(d), "ABC");
        EXPECT_EQ(Selection(d), c.selected);
        EXPECT_EQ(d.history().PeekRedo()->Label(), std::string("Redo ") + c.label);
        // Redo must reach the same order from the restored state.
        d.OnEditRedo();
        EXPECT_EQ(Order(d), c.after);
    }
}

TEST_F(LayoutTest, OrderPassesMoveRunsTogetherAndKeepGaps) {
    struct Case {
        ReorderKind kind;
        const char* selected;
        const char* after;
    };
    // All selected objects shift by the same number of places, so the gaps between them stay. To
    // the front, the distance is what the topmost one needs: with A and C selected, C goes from
    // place 2 to 4 and A from 0 to 2, giving "BDAEC". With B and D the distance is one place, so
    // move forward and move to front agree. To the back, the lowest one sets it: C goes from 2 to
    // 0 and E from 4 to 2, giving "CAEBD".
    const Case cases[] = {
        {ReorderKind::MoveForward, "BD", "ACBED"},  {ReorderKind::MoveToFront, "BD", "ACBED"},
        {ReorderKind::MoveBackward, "BD", "BADCE"}, {ReorderKind::MoveToBack, "BD", "BADCE"},
        {ReorderKind::MoveForward, "BC", "ADBCE"},  {ReorderKind::MoveToFront, "BC", "ADEBC"},
        {ReorderKind::MoveToFront, "AC", "BDAEC"},  {ReorderKind::MoveToBack, "CE", "CAEBD"},
    };
    for (const Case& c : cases) {
        CPicture picture;
        // Holds the letters to select. An object is selected when its one-letter name occurs in
        // it.
        const std::string selected = c.selected;
        // C is hidden: selected hidden objects move too.
        for (const char* n : {"A", "B", "C", "D", "E"})
            AddObjects(
                picture,
                {{n, {0, 0}, {1, 1}, n[0] != 'C', selected.find(n[0]) != std::string::npos}});
        const auto out = ReorderObjects(picture, c.kind);
        EXPECT_EQ(out.refusal, LayoutRefusal::None);
        EXPECT_TRUE(out.action);
        EXPECT_EQ(Order(picture), c.after) << int(c.kind) << " " << c.selected;
    }
}

TEST_F(LayoutTest, OrderRefusals) {
    struct Case {
        ReorderKind kind;
        const char* selected;
        LayoutRefusal refusal;
    };
    // One selected object already at the end is enough to refuse the whole command. With A and C
    // selected, C is in front, so A doesn't move either, although B is above it. Going back, A at
    // the bottom holds B in the same way.
    const Case cases[] = {
        {ReorderKind::MoveForward, "AC", LayoutRefusal::AlreadyFront},
        {ReorderKind::MoveToFront, "AC", LayoutRefusal::AlreadyFront},
        {ReorderKind::MoveBackward, "AB", LayoutRefusal::AlreadyBack},
        {ReorderKind::MoveToBack, "A", LayoutRefusal::AlreadyBack},
        {ReorderKind::MoveForward, "", LayoutRefusal::NoSelection},
        {ReorderKind::MoveToBack, "", LayoutRefusal::NoSelection},
    };
    for (const Case& c : cases) {
        CPicture picture;
        const std::string selected = c.selected;
        for (const char* n : {"A", "B", "C"})
            AddObjects(picture,
                       {{n, {0, 0}, {1, 1}, true, selected.find(n[0]) != std::string::npos}});
        const auto out = ReorderObjects(picture, c.kind);
        EXPECT_EQ(out.refusal, c.refusal) << int(c.kind) << " " << c.selected;
        EXPECT_FALSE(out.action);
        // A refusal must leave the stack untouched, since there is no action that could put it
        // back.
        EXPECT_EQ(Order(picture), "ABC");
    }
    CPicture empty;
    // An empty picture has its own refusal, separate from a picture with nothing selected.
    EXPECT_EQ(ReorderObjects(empty, ReorderKind::MoveForward).refusal, LayoutRefusal::NoObject);

    // Both objects are selected by default, so the selection touches the front and the back at
    // once and both commands are refused with their own message.
    AddObjects(doc, {{"A", {0, 0}, {1, 1}}, {"B", {0, 0}, {1, 1}}});
    RunReorder(doc, ReorderKind::MoveToFront);
    RunReorder(doc, ReorderKind::MoveBackward);
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Your selected object(s) has/have been in front!",
                                        "Your selected object(s) has/have been back!"}));
    EXPECT_EQ(doc.history().UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());
}

}  // namespace
}  // namespace mirabel

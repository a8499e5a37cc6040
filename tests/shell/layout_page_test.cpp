// The layout page: its eleven buttons with their tooltips and groups, enabled while a document
// is active, each click running its command on the active document as one undo step.
#include <QAction>
#include <QGroupBox>
#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "controls/hover_button.h"
#include "document/doc_commands.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "shell/layout_page.h"
#include "shell/panel_icons.h"
#include "support/doc_test_support.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;

// Three objects on a 200 x 100 canvas, bottom first: A (30, 40) 50 x 20 selected, B (70, 10)
// 20 x 30 not selected, C (120, 60) 40 x 30 selected.
void AddThree(CMirabelDoc& doc) {
    // The canvas size matters to the centring commands, which place objects relative to it; the
    // align commands work from the selected objects' own edges.
    doc.canvasWidth = 200;
    doc.canvasHeight = 100;
    struct Spec {
        const char* name;
        Point at;
        Size size;
        bool selected;
    };
    // Specs are added in order with AddTail, and the tail of the list is the front of the picture.
    // C therefore ends up on top at index 2 and A at the bottom at index 0.
    for (const Spec& s : {Spec{"A", {30, 40}, {50, 20}, true}, Spec{"B", {70, 10}, {20, 30}, false},
                          Spec{"C", {120, 60}, {40, 30}, true}}) {
        auto buffer = MakeRef<CPixelBuffer>();
        // The bitmap is transparent because just its width and height matter here: they give the
        // object the extent from which right and bottom edges and centres are computed.
        buffer->SetDib(CreateTransparentDib(s.size.width, s.size.height));
        buffer->SetName(s.name);
        // Selection is a flag on the buffer, not on the object, which is why a later test clears
        // it through Buffer().
        buffer->SetSelected(s.selected);
        auto o = MakeRef<CImageObject>();
        o->SetBuffer(buffer.get());
        o->SetPosition(s.at.x, s.at.y);
        o->SetVisible(true);
        doc.objects.AddTail(o.get());
    }
}

// Writes names and positions in list order, for example "A(30,40)B(70,10)C(120,60)". One string
// comparison thus catches a moved object as well as a changed stacking order.
std::string Layout(const CPicture& picture) {
    std::string out;
    for (const auto& o : picture.objects)
        out +=
            o->Buffer()->Name() + "(" + std::to_string(o->X()) + "," + std::to_string(o->Y()) + ")";
    return out;
}

class LayoutPageTest : public ::testing::Test {
protected:
    DocEnvironment env;
    // Null means that no document is active. Tests point it at a local document and must reset it
    // before that document goes out of scope, because the fixture and its commands live longer.
    CMirabelDoc* active = nullptr;
    CommandTable commands;

    void SetUp() override {
        // The lambda reads the member at the time of the call, so one registration follows later
        // changes of the active document.
        RegisterDocumentCommands(commands, [this] { return active; });
    }
};

TEST_F(LayoutPageTest, ButtonsCarryTheirTooltipsInTwoGroups) {
    CLayoutObjPage page(&commands);
    const std::pair<int, const char*> tips[] = {
        {cmd::kMoveForward, "Move forward"},
        {cmd::kMoveBackward, "Move backward"},
        {cmd::kMoveToFront, "Move to front"},
        {cmd::kMoveToBack, "Move to back"},
        {cmd::kAlignLeft, "Align left"},
        {cmd::kAlignRight, "Align right"},
        {cmd::kAlignBottom, "Align bottom"},
        {cmd::kAlignTop, "Allign top"},
        {cmd::kCenterHorizontally, "Center horizontally"},
        {cmd::kCenterVertically, "Center vertically"},
        {cmd::kCenterBoth, "Center horizontally and vertically"},
    };
    for (const auto& [id, tip] : tips) {
        CImageButton* b = page.button(id);
        ASSERT_NE(b, nullptr) << tip;
        EXPECT_EQ(b->toolTip(), QString::fromLatin1(tip));
        const auto* group = qobject_cast<QGroupBox*>(b->parentWidget());
        ASSERT_NE(group, nullptr);
        // Relies on the numbering of the ids: the four order commands lie at or below kMoveToBack
        // and the seven align and centre commands above it.
        EXPECT_EQ(group->title(),
                  id <= cmd::kMoveToBack ? QStringLiteral("Sequence") : QStringLiteral("Layout"));
    }
    EXPECT_EQ(page.button(cmd::kMoveForward)->iconIndex(), 7);
    EXPECT_EQ(page.button(cmd::kCenterBoth)->iconIndex(), 17);
    // A command that has no button on this page yields null rather than some other button.
    EXPECT_EQ(page.button(cmd::kObjectProperties), nullptr);

    // The strip the buttons draw from holds a picture in each of the page's cells.
    const QImage strip = PanelIconStrip().toImage();
    // The strip is one row of 16 x 16 cells. Its size is asserted first because the loop reads up
    // to x = 17 * 16 + 15 = 287.
    ASSERT_EQ(strip.size(), QSize(16 * kPanelIconCount, 16));
    for (int cell = 7; cell <= 17; ++cell) {
        // Counts pixels more than half opaque. More than 10 of the 256 in a cell must be, so a
        // blank or nearly blank cell fails.
        int opaque = 0;
        for (int y = 0; y < 16; ++y)
            for (int x = 0; x < 16; ++x) opaque += qAlpha(strip.pixel(cell * 16 + x, y)) > 128;
        EXPECT_GT(opaque, 10) << "icon " << cell;
    }
}

TEST_F(LayoutPageTest, ButtonsAreEnabledWhileADocumentIsActive) {
    CLayoutObjPage page(&commands);
    page.show();
    // Button states do not follow the active document by themselves in this test; UpdateAll() has
    // to run after each change.
    commands.UpdateAll();
    CImageButton* left = page.button(cmd::kAlignLeft);
    EXPECT_FALSE(left->isEnabled());
    QTest::mouseClick(left, Qt::LeftButton);  // nothing to act on, nothing happens
    EXPECT_TRUE(env.ui.messages.empty());

    CMirabelDoc doc(env.context);
    active = &doc;
    commands.UpdateAll();
    EXPECT_TRUE(left->isEnabled());
    EXPECT_TRUE(page.button(cmd::kMoveToBack)->isEnabled());
    // An empty picture: the click shows why it does nothing.
    QTest::mouseClick(left, Qt::LeftButton);
    // Exactly one message also confirms that the earlier click on the disabled button ran nothing.
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, "A object must be present at least!");
    active = nullptr;
    commands.UpdateAll();
    EXPECT_FALSE(page.button(cmd::kMoveToBack)->isEnabled());
}

TEST_F(LayoutPageTest, EachButtonRunsItsCommandAsOneUndoStep) {
    // Aligning uses the outer edge of the selection. The right edges are A 30 + 50 = 80 and C 120
    // + 40 = 160, so A moves to x = 160 - 50 = 110; the bottoms are 60 and 90, so A moves to y =
    // 90 - 20 = 70. Centring uses the canvas, object by object: A gets x = (200 - 50) / 2 = 75 and
    // C gets y = (100 - 30) / 2 = 35. A already has the centred y of 40.
    struct Case {
        int id;
        const char* after;
        const char* label;
    };
    // A and C are selected; B is not and stays.
    const Case cases[] = {
        {cmd::kAlignLeft, "A(30,40)B(70,10)C(30,60)", "align left"},
        {cmd::kAlignRight, "A(110,40)B(70,10)C(120,60)", "align right"},
        {cmd::kAlignBottom, "A(30,70)B(70,10)C(120,60)", "align bottom"},
        {cmd::kAlignTop, "A(30,40)B(70,10)C(120,40)", "align top"},
        {cmd::kCenterHorizontally, "A(75,40)B(70,10)C(80,60)", "center horizontally"},
        {cmd::kCenterVertically, "A(30,40)B(70,10)C(120,35)", "center vertically"},
        {cmd::kCenterBoth, "A(75,40)B(70,10)C(80,35)", "center vertically and horizontally"},
    };
    CLayoutObjPage page(&commands);
    page.show();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A new document per row starts with an empty history, so the count of 1 below belongs to
        // this click alone.
        CMirabelDoc doc(env.context);
        AddThree(doc);
        const std::string before = Layout(doc);
        active = &doc;
        commands.UpdateAll();
        QTest::mouseClick(page.button(c.id), Qt::LeftButton);
        EXPECT_EQ(Layout(doc), c.after);
        // Both selected objects are handled by a single undo entry. The assertion also guards
        // PeekUndo() in the next line.
        ASSERT_EQ(doc.history().UndoCount(), 1u);
        EXPECT_EQ(doc.history().PeekUndo()->Label(), std::string("Undo ") + c.label);
        EXPECT_TRUE(doc.IsModified());
        // One undo has to bring back the whole layout, also where two objects moved, as with
        // center both.
        doc.OnEditUndo();
        EXPECT_EQ(Layout(doc), before);
        // Cleared here because doc ends with this pass of the loop.
        active = nullptr;
    }
    EXPECT_TRUE(env.ui.messages.empty());
}

TEST_F(LayoutPageTest, OrderButtonsMoveTheSelectionOrSayWhyNot) {
    CLayoutObjPage page(&commands);
    page.show();
    CMirabelDoc doc(env.context);
    AddThree(doc);
    active = &doc;
    commands.UpdateAll();
    // C is selected and already on top, so both forward moves are refused for the whole selection,
    // although A still has B above it.
    QTest::mouseClick(page.button(cmd::kMoveForward), Qt::LeftButton);
    QTest::mouseClick(page.button(cmd::kMoveToFront), Qt::LeftButton);
    doc.objects.At(2)->Buffer()->SetSelected(false);  // now only A, at the bottom
    QTest::mouseClick(page.button(cmd::kMoveBackward), Qt::LeftButton);
    std::vector<std::string> texts;
    for (const auto& m : env.ui.messages) texts.push_back(m.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"Your selected object(s) has/have been in front!",
                                               "Your selected object(s) has/have been in front!",
                                               "Your selected object(s) has/have been back!"}));
    // A refused move leaves no undo entry behind.
    EXPECT_EQ(doc.history().UndoCount(), 0u);

    // With A alone selected the order goes from A B C to B C A. A further step forward is refused
    // and adds the fourth message.
    QTest::mouseClick(page.button(cmd::kMoveToFront), Qt::LeftButton);
    EXPECT_EQ(Layout(doc), "B(70,10)C(120,60)A(30,40)");
    EXPECT_EQ(doc.history().PeekUndo()->Label(), "Undo move to front");
    QTest::mouseClick(page.button(cmd::kMoveForward), Qt::LeftButton);
    EXPECT_EQ(env.ui.messages.size(), 4u);
    // Moving backward passes one object, giving B A C, whereas moving to the back goes straight to
    // the bottom, giving A B C.
    QTest::mouseClick(page.button(cmd::kMoveBackward), Qt::LeftButton);
    EXPECT_EQ(Layout(doc), "B(70,10)A(30,40)C(120,60)");
    EXPECT_EQ(doc.history().PeekUndo()->Label(), "Undo move backward");
    QTest::mouseClick(page.button(cmd::kMoveToBack), Qt::LeftButton);
    EXPECT_EQ(Layout(doc), "A(30,40)B(70,10)C(120,60)");
    EXPECT_EQ(doc.history().PeekUndo()->Label(), "Undo move to back");
    QTest::mouseClick(page.button(cmd::kMoveForward), Qt::LeftButton);
    EXPECT_EQ(Layout(doc), "B(70,10)A(30,40)C(120,60)");
    EXPECT_EQ(doc.history().PeekUndo()->Label(), "Undo move forward");
    // One entry for each successful move: to front, backward, to back and forward. The refused
    // ones are not among them.
    EXPECT_EQ(doc.history().UndoCount(), 4u);
    // The first undo takes back the move forward and gives A B C; the second takes back the move
    // to the back and gives B A C.
    doc.OnEditUndo();
    doc.OnEditUndo();
    EXPECT_EQ(Layout(doc), "B(70,10)A(30,40)C(120,60)");
    EXPECT_EQ(env.ui.messages.size(), 4u);
    active = nullptr;
}

}  // namespace
}  // namespace mirabel

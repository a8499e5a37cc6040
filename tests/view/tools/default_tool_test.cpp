// The default mode driven with the mouse: picking through transparent pixels, the Ctrl and Shift
// rules, dragging every selected visible object as one undo step, the locked-objects refusal,
// drags that record nothing, the drag pointer and auto-scroll.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "model/composite.h"
#include "support/doc_test_support.h"
#include "view/mirabel_view.h"
#include "view/tools/default_tool.h"

namespace mirabel {
namespace {

RefPtr<CImageObject> Object(int w, int h, Point at, std::uint8_t alpha = 255) {
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(CreateFilledDib(w, h, 0x808080, alpha));
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetPosition(at.x, at.y);
    object->SetVisible(true);
    return object;
}

class DefaultToolTest : public ::testing::Test {
protected:
    testing::DocEnvironment env;
    CMirabelDoc doc{env.context};
    std::unique_ptr<CMirabelView> view;
    DefaultTool* tool = nullptr;
    int panelRefreshes = 0;
    // Back: opaque 40 x 40 at (10, 10). Front: 40 x 40 at (30, 30), its left half transparent.
    // Hidden: opaque 20 x 20 at (60, 60), not visible.
    RefPtr<CImageObject> back, front, hidden;

    void SetUp() override {
        back = Object(40, 40, {10, 10});
        front = Object(40, 40, {30, 30});
        const Dib32View pixels = View32(front->Buffer()->Dib());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 20; ++x) pixels.Row(y)[x] = 0;
        hidden = Object(20, 20, {60, 60});
        hidden->SetVisible(false);
        for (CImageObject* o : {back.get(), front.get(), hidden.get()}) doc.objects.AddTail(o);
        MakeView(100, 100);
        QObject::connect(&doc, &CMirabelDoc::objectsRefreshed, [this] { ++panelRefreshes; });
    }
    void MakeView(int canvasW, int canvasH) {
        doc.canvasWidth = canvasW;
        doc.canvasHeight = canvasH;
        view.reset();
        view = std::make_unique<CMirabelView>(&doc);
        view->resize(400, 300);
        view->show();
        QApplication::processEvents();
        view->UpdateScrollSizes();
        auto owned = std::make_unique<DefaultTool>();
        tool = owned.get();
        view->SetTool(ToolMode::Default, std::move(owned));
    }
    // The client point of a canvas pixel at zoom 1.
    QPoint At(Point p) const { return view->pictureRect().topLeft() + QPoint(p.x, p.y); }
    QWidget* port() const { return view->viewport(); }
    void Drag(std::initializer_list<Point> path, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        auto it = path.begin();
        QTest::mousePress(port(), Qt::LeftButton, mods, At(*it));
        for (++it; it != path.end(); ++it) QTest::mouseMove(port(), At(*it));
        QTest::mouseRelease(port(), Qt::LeftButton, mods, At(*(path.end() - 1)));
    }
    std::string Selection() const {
        std::string s;
        if (back->Selected()) s += "B";
        if (front->Selected()) s += "F";
        if (hidden->Selected()) s += "H";
        return s;
    }
    void Select(const std::string& which) {
        back->Buffer()->SetSelected(which.find('B') != std::string::npos);
        front->Buffer()->SetSelected(which.find('F') != std::string::npos);
        hidden->Buffer()->SetSelected(which.find('H') != std::string::npos);
    }
    Point PositionOf(const RefPtr<CImageObject>& o) const { return {o->X(), o->Y()}; }
};

TEST_F(DefaultToolTest, ClicksPickThroughTransparentPixelsWithTheCtrlAndShiftRules) {
    struct Case {
        const char* before;
        Point at;
        Qt::KeyboardModifiers mods;
        const char* after;
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier,
                                shift = Qt::ShiftModifier;
    const Case cases[] = {
        {"", {35, 35}, none, "B"},          // front is transparent there, back opaque
        {"", {55, 35}, none, "F"},          // front's opaque half
        {"BF", {45, 60}, none, ""},         // front transparent, nothing behind: cleared
        {"BF", {75, 75}, none, ""},         // only the hidden object is there
        {"B", {20, 20}, ctrl, ""},          // Ctrl toggles the only selected object off
        {"B", {55, 35}, ctrl, "BF"},        // Ctrl adds
        {"BF", {55, 35}, ctrl, "B"},        // Ctrl removes
        {"B", {55, 35}, shift, "BF"},       // Shift adds
        {"BF", {55, 35}, shift, "BF"},      // Shift keeps a selected object
        {"B", {20, 20}, ctrl | shift, ""},  // Ctrl wins over Shift
        {"BF", {55, 35}, none, "BF"},       // a plain click on a selected object keeps all
        {"B", {55, 35}, none, "F"},         // a plain click on another object selects it alone
        {"BH", {55, 35}, none, "F"},        // hidden selected objects are cleared as well
        {"H", {90, 90}, shift, ""},         // an empty spot clears, whatever the modifiers
    };
    for (const Case& c : cases) {
        Select(c.before);
        const int refreshes = panelRefreshes;
        QTest::mouseClick(port(), Qt::LeftButton, c.mods, At(c.at));
        EXPECT_EQ(Selection(), c.after) << c.before << " at " << c.at.x << "," << c.at.y;
        if (std::string(c.before) != c.after) {
            EXPECT_GT(panelRefreshes, refreshes) << "the panel follows " << c.before;
        }
        EXPECT_FALSE(tool->dragging());
    }
    EXPECT_EQ(doc.history().UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());
}

TEST_F(DefaultToolTest, DragMovesEverySelectedVisibleObjectAsOneUndoStep) {
    Select("BH");
    // Shift-click adds the front object, a plain press on it keeps both, the drag moves both.
    QTest::mouseClick(port(), Qt::LeftButton, Qt::ShiftModifier, At({55, 35}));
    ASSERT_EQ(Selection(), "BFH");
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At({55, 35}));
    EXPECT_TRUE(tool->dragging());
    EXPECT_EQ(view->PointerAt(At({55, 35})), PointerShape::DragObjects);
    QTest::mouseMove(port(), At({58, 36}));
    QTest::mouseMove(port(), At({62, 31}));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, At({62, 31}));
    EXPECT_EQ(view->PointerAt(At({62, 31})), PointerShape::Arrow);
    EXPECT_EQ(PositionOf(back), (Point{17, 6}));
    EXPECT_EQ(PositionOf(front), (Point{37, 26}));
    EXPECT_EQ(PositionOf(hidden), (Point{60, 60}));  // invisible: stays
    ASSERT_EQ(doc.history().UndoCount(), 1u);
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo move object(s)"));
    EXPECT_TRUE(doc.IsModified());

    doc.OnEditUndo();
    EXPECT_EQ(PositionOf(back), (Point{10, 10}));
    EXPECT_EQ(PositionOf(front), (Point{30, 30}));
    doc.OnEditRedo();
    EXPECT_EQ(PositionOf(back), (Point{17, 6}));
    EXPECT_EQ(PositionOf(front), (Point{37, 26}));
}

TEST_F(DefaultToolTest, GesturesThatEndWhereTheyStartedRecordNothing) {
    struct Case {
        const char* name;
        const char* before;
        std::vector<Point> path;
        Qt::KeyboardModifiers mods;
    };
    const Case cases[] = {
        {"click without movement", "B", {{20, 20}}, Qt::NoModifier},
        {"drag back to its start", "B", {{20, 20}, {30, 25}, {20, 20}}, Qt::NoModifier},
        {"Ctrl-click off the only selected object, then drag",
         "B",
         {{20, 20}, {40, 40}},
         Qt::ControlModifier},
        {"drag from an empty spot", "BF", {{90, 90}, {95, 95}}, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        Select(c.before);
        QTest::mousePress(port(), Qt::LeftButton, c.mods, At(c.path.front()));
        for (std::size_t i = 1; i < c.path.size(); ++i) QTest::mouseMove(port(), At(c.path[i]));
        QTest::mouseRelease(port(), Qt::LeftButton, c.mods, At(c.path.back()));
        EXPECT_EQ(PositionOf(back), (Point{10, 10})) << c.name;
        EXPECT_EQ(PositionOf(front), (Point{30, 30})) << c.name;
        EXPECT_EQ(doc.history().UndoCount(), 0u) << c.name;
        EXPECT_FALSE(doc.IsModified()) << c.name;
        EXPECT_FALSE(tool->dragging()) << c.name;
    }
}

TEST_F(DefaultToolTest, LockedObjectsRefuseTheDragWithOneMessage) {
    front->SetLocked(true);
    Select("BF");
    Drag({{20, 20}, {25, 25}, {30, 30}, {35, 35}});
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, kLockedObjectsMessage);
    EXPECT_EQ(PositionOf(back), (Point{10, 10}));
    EXPECT_EQ(PositionOf(front), (Point{30, 30}));
    EXPECT_EQ(doc.history().UndoCount(), 0u);
    EXPECT_FALSE(tool->dragging());

    // A locked object that is hidden does not stop the others.
    front->SetVisible(false);
    Drag({{20, 20}, {25, 22}});
    EXPECT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(PositionOf(back), (Point{15, 12}));
    EXPECT_EQ(PositionOf(front), (Point{30, 30}));
}

TEST_F(DefaultToolTest, DraggingPastTheEdgeScrollsAndAChangeOfToolKeepsTheMove) {
    MakeView(1000, 1000);
    Select("B");
    const int w = port()->width();
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At({20, 20}));
    QTest::mouseMove(port(), QPoint(w + 30, At({20, 20}).y()));
    EXPECT_EQ(view->horizontalScrollBar()->value(), 30);
    // The tool is replaced before the button comes up: the move so far is one undo step.
    view->SetTool(ToolMode::Default, std::make_unique<DefaultTool>());
    ASSERT_EQ(doc.history().UndoCount(), 1u);
    doc.OnEditUndo();
    EXPECT_EQ(PositionOf(back), (Point{10, 10}));

    // Pressing on an empty spot arms nothing, so nothing scrolls.
    view->horizontalScrollBar()->setValue(0);
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, QPoint(w + 30, 20));
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At({500, 500}));
    QTest::mouseMove(port(), QPoint(w + 30, 20));
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, QPoint(w + 30, 20));
}

TEST_F(DefaultToolTest, AtZoomTwoObjectsMoveInWholePicturePixels) {
    view->SetZoom(2);
    Select("B");
    const QPoint o = view->pictureRect().topLeft();
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, o + QPoint(40, 40));  // (20, 20)
    QTest::mouseMove(port(), o + QPoint(41, 41));  // still (20, 20)
    QTest::mouseMove(port(), o + QPoint(47, 44));  // (23, 22)
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, o + QPoint(47, 44));
    EXPECT_EQ(PositionOf(back), (Point{13, 12}));
    EXPECT_EQ(tool->optionsPage().page, OptionsPage::Layout);
}

}  // namespace
}  // namespace mirabel

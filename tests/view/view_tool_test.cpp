// The view and its tool: every input event reaches the current tool whatever the mode, the
// pointer and auto-scroll are the tool's answers, and mode and tool change together.
#include <QApplication>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "support/doc_test_support.h"
#include "undo/view_actions.h"
#include "view/mirabel_view.h"

namespace mirabel {
namespace {

// Notes every call it gets; answers the pointer, auto-scroll and options page it is told to.
class RecordingTool : public CViewTool {
public:
    // The log is borrowed and must outlive the tool. Several tools can share one log, which shows
    // the order of calls between them.
    explicit RecordingTool(std::vector<std::string>* log) : log_(log) {}
    PointerShape shape = PointerShape::Arrow;
    bool scrolls = false;
    OptionsPageRequest page{OptionsPage::Selection, 1};
    // Mutable because Pointer() is const yet has to note what it was asked.
    mutable std::vector<PointerQuery> queries;
    std::vector<ToolEvent> events;
    // The answer both key handlers give; false leaves the key to the view.
    bool takeKeys = true;

    void OnActivate(ToolContext&) override { log_->push_back("activate"); }
    void OnDeactivate(ToolContext&) override { log_->push_back("deactivate"); }
    void OnMouseDown(ToolContext&, const ToolEvent& e) override { Note("down", e); }
    void OnMouseMove(ToolContext&, const ToolEvent& e) override { Note("move", e); }
    void OnMouseUp(ToolContext&, const ToolEvent& e) override { Note("up", e); }
    void OnDoubleClick(ToolContext&, const ToolEvent& e) override { Note("double", e); }
    void OnRightDown(ToolContext&, const ToolEvent& e) override { Note("right down", e); }
    void OnRightUp(ToolContext&, const ToolEvent& e) override { Note("right up", e); }
    bool OnKeyDown(ToolContext&, const ToolKey& k) override {
        // The key's number becomes part of the entry, so a test can tell which key arrived as well
        // as that one did.
        log_->push_back("key down " + std::to_string(k.key));
        return takeKeys;
    }
    bool OnKeyUp(ToolContext&, const ToolKey& k) override {
        log_->push_back("key up " + std::to_string(k.key));
        return takeKeys;
    }
    void OnLeave(ToolContext&) override { log_->push_back("leave"); }
    void OnCancel(ToolContext&) override { log_->push_back("cancel"); }
    PointerShape Pointer(const PointerQuery& q) const override {
        // Queries go into their own list and not into the log, so pointer lookups during mouse
        // moves do not disturb the expected order of events.
        queries.push_back(q);
        return shape;
    }
    bool autoScrolls() const override { return scrolls; }
    OptionsPageRequest optionsPage() const override { return page; }

private:
    void Note(const char* what, const ToolEvent& e) {
        log_->push_back(what);
        events.push_back(e);
    }
    std::vector<std::string>* log_;
};

// A document that counts the objects panel's selection notices.
class CountingDoc : public CMirabelDoc {
public:
    using CMirabelDoc::CMirabelDoc;
    int selectionNotices = 0;
    // Only counts; the base class version is not called.
    void ObjectSelectionChanged() override { ++selectionNotices; }
};

class ViewToolTest : public ::testing::Test {
protected:
    testing::DocEnvironment env;
    CountingDoc doc{env.context};
    // Declared before the view, so it is still there when the view and the tool it owns are
    // destroyed.
    std::vector<std::string> log;
    std::unique_ptr<CMirabelView> view;

    void SetUp() override {
        // The canvas is much larger than the 400 x 300 window at zoom 1, which gives both scroll
        // bars room to move. The scrolling tests depend on it.
        doc.canvasWidth = 1000;
        doc.canvasHeight = 1000;
        view = std::make_unique<CMirabelView>(&doc);
        view->resize(400, 300);
        view->show();
        QApplication::processEvents();
        view->UpdateScrollSizes();
    }
    // Hands the tool to the view and returns a plain pointer for changing its answers. That
    // pointer is good only until another tool is set. The log is cleared last, so the activation
    // and the former tool's deactivation do not appear in a test's own entries.
    RecordingTool* Install(ToolMode mode) {
        auto owned = std::make_unique<RecordingTool>(&log);
        RecordingTool* tool = owned.get();
        view->SetTool(mode, std::move(owned));
        log.clear();
        return tool;
    }
    QWidget* port() { return view->viewport(); }
};

TEST_F(ViewToolTest, EveryEventKindReachesTheToolInEveryMode) {
    for (ToolMode mode :
         {ToolMode::Default, ToolMode::FloodFill, ToolMode::PolygonShape, ToolMode::Text}) {
        Install(mode);
        // The key click further down needs the view to have the focus.
        view->setFocus();
        QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
        QTest::mouseMove(port(), QPoint(25, 22));
        QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, QPoint(25, 22));
        // The double click is expected to add a single entry, with no further down or up around
        // it.
        QTest::mouseDClick(port(), Qt::LeftButton, Qt::NoModifier, QPoint(25, 22));
        QTest::mousePress(port(), Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
        QTest::mouseRelease(port(), Qt::RightButton, Qt::NoModifier, QPoint(30, 30));
        QTest::keyClick(view.get(), Qt::Key_Escape);
        // The leave event is made by hand and delivered at once, so it can live on the stack.
        QEvent leave(QEvent::Leave);
        QApplication::sendEvent(port(), &leave);
        const std::vector<std::string> want = {"down",
                                               "move",
                                               "up",
                                               "double",
                                               "right down",
                                               "right up",
                                               "key down " + std::to_string(Qt::Key_Escape),
                                               "key up " + std::to_string(Qt::Key_Escape),
                                               "leave"};
        // Comparing the whole list also catches repeated, reordered and unexpected calls, such as
        // a cancel.
        EXPECT_EQ(log, want) << "mode " << int(mode);
    }
}

TEST_F(ViewToolTest, KeysTheToolDoesNotTakeScrollTheView) {
    RecordingTool* tool = Install(ToolMode::Default);
    // The same key is tried both ways: refused, it must move the scroll bar; taken, it must leave
    // the bar where the first press put it.
    tool->takeKeys = false;
    view->setFocus();
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
    tool->takeKeys = true;
    const int at = view->verticalScrollBar()->value();
    QTest::keyClick(view.get(), Qt::Key_Down);
    EXPECT_EQ(view->verticalScrollBar()->value(), at);
}

TEST_F(ViewToolTest, ADeactivatedWindowCancelsTheGesture) {
    Install(ToolMode::Default);
    // The view has to be the active window first, otherwise there would be no deactivation to
    // observe.
    view->activateWindow();
    QApplication::processEvents();
    ASSERT_TRUE(view->isActiveWindow());
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // A widget without a parent is a window of its own, so activating it takes the active state
    // away from the view.
    QLineEdit other;
    other.show();
    other.activateWindow();
    QApplication::processEvents();
    ASSERT_FALSE(view->isActiveWindow());
    ASSERT_FALSE(log.empty());
    // Only the last entry counts here; other events may have been noted before it.
    EXPECT_EQ(log.back(), "cancel");
}

TEST_F(ViewToolTest, PointerAndAutoScrollAreTheToolsAnswers) {
    RecordingTool* tool = Install(ToolMode::RectSelect);
    view->ExchangeSelectedArea(
        std::make_unique<SelectionRegion>(SelectionRegion::FromRect({0, 0, 10, 10})));
    // Used directly as a viewport position, which works because nothing has been scrolled yet.
    const QPoint o = view->pictureRect().topLeft();
    struct Case {
        PointerShape shape;
        QPoint at;
        bool overPicture, overArea;
    };
    // The three points lie inside the 10 x 10 area, on the picture to the right of it, and one
    // pixel outside the picture's corner. Each gets a different shape, so a shape chosen by the
    // view itself would show.
    const Case cases[] = {{PointerShape::MoveSelection, o + QPoint(3, 3), true, true},
                          {PointerShape::Bucket, o + QPoint(50, 3), true, false},
                          {PointerShape::CrossHair, o - QPoint(1, 1), false, false}};
    for (const Case& c : cases) {
        tool->shape = c.shape;
        // Emptied so that the count below covers just this one lookup.
        tool->queries.clear();
        EXPECT_EQ(view->PointerAt(c.at), c.shape);
        ASSERT_EQ(tool->queries.size(), 1u);
        EXPECT_EQ(tool->queries[0].overPicture, c.overPicture);
        EXPECT_EQ(tool->queries[0].overSelectedArea, c.overArea);
    }
    // The pointer shown after a move is the one the tool named.
    tool->shape = PointerShape::Pencil;
    QTest::mouseMove(port(), o + QPoint(40, 40));
    // The cursor is recognised by its hot spot, as the widget holds a cursor and not a pointer
    // shape.
    EXPECT_EQ(port()->cursor().hotSpot(), QPoint(14, 20));

    // Auto-scroll runs only while the tool says so.
    const int w = port()->width();
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    // The pointer is 30 pixels past the right edge with the button down, yet the bar stays at 0
    // while the tool declines to scroll.
    QTest::mouseMove(port(), QPoint(w + 30, 20));
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);
    tool->scrolls = true;
    QTest::mouseMove(port(), QPoint(w + 30, 21));
    // One move scrolls by the distance past the edge: w + 30 less the width w gives 30.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 30);
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, QPoint(w + 30, 21));

    // Without a tool the view shows the arrow and never scrolls.
    view->SetTool(ToolMode::Text, nullptr);
    EXPECT_EQ(view->PointerAt(o + QPoint(3, 3)), PointerShape::Arrow);
}

TEST_F(ViewToolTest, ModeAndToolChangeTogether) {
    std::vector<OptionsPageRequest> shown;
    // Installed before the first tool, so every change of tool in this test is noted.
    view->SetOptionsPageSink([&](OptionsPageRequest r) { shown.push_back(r); });
    EXPECT_EQ(view->mode(), ToolMode::Default);
    EXPECT_EQ(view->tool(), nullptr);

    auto first = std::make_unique<RecordingTool>(&log);
    first->page = {OptionsPage::Shape, 1};
    // Kept for comparison, because the owning pointer is empty once it has been moved into the
    // view.
    CViewTool* firstTool = first.get();
    view->SetTool(ToolMode::RectangleShape, std::move(first));
    EXPECT_EQ(view->mode(), ToolMode::RectangleShape);
    EXPECT_EQ(view->tool(), firstTool);

    auto second = std::make_unique<RecordingTool>(&log);
    second->page = {OptionsPage::Selection, 0};
    view->SetTool(ToolMode::EllipseSelect, std::move(second));
    EXPECT_EQ(view->mode(), ToolMode::EllipseSelect);
    // The old tool is deactivated before the new one is activated, so the two are never active
    // together.
    EXPECT_EQ(log, (std::vector<std::string>{"activate", "deactivate", "activate"}));

    view->SetTool(ToolMode::Text, nullptr);
    EXPECT_EQ(view->mode(), ToolMode::Text);
    EXPECT_EQ(view->tool(), nullptr);
    // One request for each of the three changes; setting no tool also sends one, asking for no
    // page. The assertion guards the indexing below.
    ASSERT_EQ(shown.size(), 3u);
    EXPECT_EQ(shown[0].page, OptionsPage::Shape);
    EXPECT_EQ(shown[0].parameter, 1);
    EXPECT_EQ(shown[1].page, OptionsPage::Selection);
    EXPECT_EQ(shown[2].page, OptionsPage::None);
}

// The context a tool gets: the document's history, repainting, the objects panel.
class ContextTool : public CViewTool {
public:
    // Must be set before the first click, since calling an empty function throws.
    std::function<void(ToolContext&)> onDown;
    void OnMouseDown(ToolContext& c, const ToolEvent&) override { onDown(c); }
};

TEST_F(ViewToolTest, TheContextReachesTheDocumentAndThePanel) {
    int refreshed = 0;
    QObject::connect(&doc, &CMirabelDoc::objectsRefreshed, [&] { ++refreshed; });
    auto owned = std::make_unique<ContextTool>();
    // These checks run inside the click further down. If the press never reached the tool they
    // would be skipped, but the undo count of 1 afterwards would then fail.
    owned->onDown = [&](ToolContext& c) {
        EXPECT_EQ(c.picture(), &doc);
        EXPECT_EQ(c.settings(), &env.settings);
        EXPECT_EQ(c.ui(), &env.ui);
        EXPECT_EQ(c.zoom(), 1);
        // Any action would do here; the test looks only at its being recorded and the document
        // becoming modified.
        c.RecordAction(std::make_unique<CCanvasSizeAction>(5, 5));
        c.ObjectSelectionChanged();
    };
    view->SetColorSource([] { return ToolColors{0x0000FF, 0x00FF00}; });
    view->SetTool(ToolMode::Default, std::move(owned));
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(doc.history().UndoCount(), 1u);
    EXPECT_EQ(doc.selectionNotices, 1);
    // The counting override emits no signal itself, so this refresh is checked separately from the
    // selection notice.
    EXPECT_EQ(refreshed, 1);
    // The view is itself the context handed to tools. Seen through that base, the second colour of
    // the source is the background.
    EXPECT_EQ(static_cast<ToolContext&>(*view).colors().background, 0x00FF00u);
}

}  // namespace
}  // namespace mirabel

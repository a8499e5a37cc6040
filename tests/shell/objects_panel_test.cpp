// The objects panel driven as a user drives it: real mouse clicks and keys under the offscreen
// platform on the row boxes, the rows, the page's buttons and fields and the commands menu.
#include <QApplication>
#include <QComboBox>
#include <QHelpEvent>
#include <QMenu>
#include <QRadioButton>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <gtest/gtest.h>

#include "controls/digit_edit.h"
#include "controls/hover_button.h"
#include "document/doc_commands.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "shell/object_panel_page.h"
#include "shell/object_row.h"
#include "shell/objects_list_view.h"
#include "shell/objects_panel_bar.h"
#include "support/doc_test_support.h"
#include "support/qt_print.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;

// Counts what the document asks of its view.
class CountingView : public PictureViewLink {
public:
    // Both counters only grow, so a test notes the value before an action and compares after it;
    // attaching the view or filling the panel may already have counted.
    int repaints = 0;
    int invalidations = 0;
    void RepaintAll() override { ++repaints; }
    void InvalidateCanvasRect(const Rect&) override { ++invalidations; }
    void CanvasSizeChanged() override {}
    // There is no selection region behind this view, so ownership of the given one passes straight
    // back to the caller.
    std::unique_ptr<SelectionRegion> ExchangeSelectedArea(
        std::unique_ptr<SelectionRegion> area) override {
        return area;
    }
    void OffsetSelectedArea(std::int32_t, std::int32_t) override {}
    void ClearSelectionState() override {}
};

// Builds a visible object of one colour. The pixel value reads 0xAARRGGBB, so 0x8000FF00 is green
// at about half opacity and 0xFFFF0000 is opaque red.
RefPtr<CImageObject> Solid(const char* name, int w, int h, std::uint32_t bgra) {
    auto buffer = MakeRef<CPixelBuffer>();
    DibPtr dib = CreateDib(w, h, 32, 0);
    const Dib32View v = View32(dib.get());
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) v.Row(y)[x] = bgra;
    // The pixels are written first, because the move gives up this function's hold on the bitmap
    // that v looks into.
    buffer->SetDib(std::move(dib));
    buffer->SetName(name);
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetVisible(true);
    return object;
}

// Gives each test a shown panel on a document of three objects. Rows count from the top, so row 0
// is C, the last object in the document's list, and row 2 is A, the first.
class ObjectsPanelTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.canvasWidth = 80;
        doc.canvasHeight = 60;
        // Bottom to top A, B, C: the list shows C, B, A.
        doc.objects.AddTail(Solid("A", 60, 40, 0xFF0000FF).get());
        doc.objects.AddTail(Solid("B", 20, 20, 0x8000FF00).get());
        doc.objects.AddTail(Solid("C", 10, 30, 0xFFFF0000).get());
        a = doc.objects.At(0);
        b = doc.objects.At(1);
        c = doc.objects.At(2);
        doc.AttachView(&view);
        // The lambda hands out the fixture's document whenever a command asks, so undo and redo
        // run through the command table reach the same history that the panel's actions are
        // recorded in.
        RegisterDocumentCommands(commands, [this] { return &doc; });
        bar = std::make_unique<CObjectsPanelBar>(&env.settings, &commands);
        bar->resize(340, 700);
        bar->show();
        // Mouse events are aimed at widget coordinates, so the window has to be on the platform's
        // screen and laid out before any row rectangle is used.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(bar.get()));
        bar->DocumentActivated(&doc);
        // Both pointers are borrowed from the bar and are valid only until TearDown resets it.
        list = bar->list();
        page = bar->page();
    }
    void TearDown() override {
        // The bar goes first, while the document, settings and commands it was given are still
        // alive.
        bar.reset();
        // The view is declared after the document and so is destroyed before it; detaching keeps
        // the document from holding a pointer to a dead view.
        doc.AttachView(nullptr);
    }

    // A click at a point of a row, in the row's own coordinates.
    void ClickRow(int row, QPoint at, Qt::KeyboardModifiers mods = {}) {
        const QRect r = list->RowRect(row);
        // Row rectangles are in viewport coordinates, so the click goes to the viewport and not to
        // the list widget itself.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, r.topLeft() + at);
    }
    // The box is passed as a pointer to member, such as &RowGeometry::eye, so one helper serves
    // all the boxes. The geometry is worked out at each call, since a refill or a new thumbnail
    // size moves the rows.
    void ClickBox(int row, QRect RowGeometry::*box, Qt::KeyboardModifiers mods = {}) {
        const RowGeometry g = RowGeometryFor(list->RowRect(row), list->thumbnailSize());
        QTest::mouseClick(list->viewport(), Qt::LeftButton, mods, (g.*box).center());
    }
    // The first plain click replaces the old selection and the Ctrl clicks add to it. A row listed
    // twice would be switched off again. The point (200, 4) misses the boxes at every size: at the
    // largest they end at 130 + 48 + 20 = 198.
    void SelectRows(const std::vector<int>& rows) {
        bool first = true;
        for (int row : rows) {
            ClickRow(row, {200, 4}, first ? Qt::KeyboardModifiers{} : Qt::ControlModifier);
            first = false;
        }
    }
    // An empty string means that there is nothing to undo.
    std::string UndoLabel() {
        const CUndoAction* action = doc.history().PeekUndo();
        return action ? action->Label() : std::string();
    }
    // Lists the rows from top to bottom with a star after each selected one, as in "C;B*;A;". The
    // star comes from the list item and not from the object, so the two kinds of selection can be
    // told apart.
    std::string Names() {
        std::string out;
        for (int row = 0; row < list->rowCount(); ++row)
            out += list->ObjectAt(row)->Buffer()->Name() +
                   (list->item(row)->isSelected() ? "*" : "") + ";";
        return out;
    }

    // The order of these members matters: the document is built from env.context, and the bar,
    // declared after everything it refers to, would also be destroyed before it.
    DocEnvironment env;
    CMirabelDoc doc{env.context};
    CountingView view;
    CommandTable commands;
    std::unique_ptr<CObjectsPanelBar> bar;
    CObjectsListView* list = nullptr;
    CObjectPanelPage* page = nullptr;
    // Raw pointers taken once in SetUp. Tests go on using them after a delete and its undo, so
    // they rely on the history keeping removed objects alive.
    CImageObject *a = nullptr, *b = nullptr, *c = nullptr;
};

// The table follows from the box side, 32 + 16k: the row is 4 higher, the eye starts 18 right of
// the side's value and is centred vertically. For k = 2 that gives 64, 68, 82 and (68 - 20) / 2 =
// 24.
TEST(ObjectRowTest, GeometryOfTheSixSizes) {
    struct Case {
        int k, height, box, eyeLeft, eyeTop, textLeft;
    };
    const Case cases[] = {{0, 36, 32, 50, 8, 122},    {1, 52, 48, 66, 16, 138},
                          {2, 68, 64, 82, 24, 154},   {3, 84, 80, 98, 32, 170},
                          {4, 100, 96, 114, 40, 186}, {5, 116, 112, 130, 48, 202}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.k);
        EXPECT_EQ(RowHeight(c.k), c.height);
        // The extent is the text's left edge plus 130, so for k = 0 it is 122 + 130 = 252.
        EXPECT_EQ(RowExtent(c.k), 252 + 16 * c.k);
        const RowGeometry g = RowGeometryFor(QRect(0, 0, 300, c.height), c.k);
        EXPECT_EQ(g.thumbnail, QRect(4, 2, c.box, c.box));
        EXPECT_EQ(g.eye, QRect(c.eyeLeft, c.eyeTop, 20, 20));
        EXPECT_EQ(g.lock, QRect(c.eyeLeft + 24, c.eyeTop, 20, 20));
        EXPECT_EQ(g.properties, QRect(c.eyeLeft + 48, c.eyeTop, 20, 20));
        EXPECT_EQ(g.text.left(), c.textLeft);
        // QRect::right() is the last column inside, so a row 300 wide ends at 299.
        EXPECT_EQ(g.text.right(), 299);
        EXPECT_EQ(g.text.height(), c.height);
    }
}

TEST(ObjectRowTest, ThumbnailsFitScaledDownOverTheCheckerboard) {
    // The longer side decides the scale: 200 shrinks to 48, a factor of 0.24, and 100 becomes 24.
    // That leaves 12 pixels above and below in the square box.
    const ThumbnailFit wide = FitThumbnail(200, 100, 48);
    EXPECT_EQ(wide.width, 48);
    EXPECT_EQ(wide.height, 24);
    EXPECT_EQ((48 - wide.height) / 2, 12);
    // An image smaller than the box is not enlarged, so 20 by 20 stays as it is.
    const ThumbnailFit small = FitThumbnail(20, 20, 48);
    EXPECT_EQ(small.width, 20);
    EXPECT_EQ(small.scale, 32768);

    // An opaque object fills its thumbnail to the last column and row.
    RefPtr<CImageObject> red = Solid("red", 200, 100, 0xFFFF0000);
    QImage thumb = RenderThumbnail(*red, 48);
    ASSERT_EQ(thumb.size(), QSize(48, 24));
    // The mask drops alpha, so only the colour is compared. The last pixel is the one that
    // rounding while scaling would leave uncovered.
    EXPECT_EQ(thumb.pixel(47, 23) & 0xFFFFFF, 0xFF0000u);
    // Transparent pixels and the object's transparency show the checkerboard: white first.
    RefPtr<CImageObject> clear = Solid("clear", 20, 20, 0x00000000);
    thumb = RenderThumbnail(*clear, 48);
    // The squares are 8 pixels wide: (0, 0) is white, (8, 0) is grey, and (8, 8), one step across
    // and one down, is white again.
    EXPECT_EQ(thumb.pixel(0, 0) & 0xFFFFFF, 0xFFFFFFu);
    EXPECT_EQ(thumb.pixel(8, 0) & 0xFFFFFF, 0xD4D4D4u);
    EXPECT_EQ(thumb.pixel(8, 8) & 0xFFFFFF, 0xFFFFFFu);
    // At 255 the object vanishes although its pixels are opaque, so the grey square at (8, 0)
    // shows where red was before.
    red->SetTransparency(255);
    thumb = RenderThumbnail(*red, 48);
    EXPECT_EQ(thumb.pixel(8, 0) & 0xFFFFFF, 0xD4D4D4u);
}

TEST_F(ObjectsPanelTest, RowsAreMeasuredAgainForEachSizeAndTheirBoxesAnswerClicks) {
    EXPECT_EQ(Names(), "C;B;A;");
    for (int k = 0; k < kThumbnailSizeOptions; ++k) {
        SCOPED_TRACE(k);
        page->sizeCombo()->setCurrentIndex(k);
        // setCurrentIndex does not emit activated, which Qt keeps for choices made by the user, so
        // the signal is sent by hand.
        emit page->sizeCombo()->activated(k);
        EXPECT_EQ(env.settings.ThumbnailSizeOption, k);
        ASSERT_EQ(list->rowCount(), 3);
        // The distance between two row tops equals the row height, which shows that the rows were
        // laid out again without gaps for this size.
        EXPECT_EQ(list->RowRect(1).top() - list->RowRect(0).top(), RowHeight(k));
        // Eye box of the middle row: its corners inside, one pixel left of it outside.
        const RowGeometry g = RowGeometryFor(list->RowRect(1), k);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, g.eye.topLeft());
        EXPECT_FALSE(b->Visible());
        // bottomRight() is still inside the box, so this second click turns the object visible
        // again.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, g.eye.bottomRight());
        EXPECT_TRUE(b->Visible());
        EXPECT_FALSE(b->Selected()) << "the boxes leave the selection alone";
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, g.eye.topLeft() - QPoint(1, 0));
        EXPECT_TRUE(b->Visible());
        EXPECT_TRUE(b->Selected()) << "beside the box the click selects the row";
        // The last click selected B. The document is cleared and the list refilled from it, so the
        // next size starts with nothing selected.
        doc.ClearSelection();
        list->Refill();
    }
}

// Rows count from the top, C, B, A, but the state string runs A, B, C. Hiding rows 0 and 1
// therefore hides C and B and gives "100".
struct ToggleCase {
    const char* name;
    bool showAll;
    std::vector<int> selected;  // rows selected before the click
    int row;                    // the row whose box is clicked
    bool lock;                  // lock box, else eye box
    const char* visible;        // A, B, C afterwards: 1 visible / locked, 0 not
    int rowsAfter;
};

// A box on a selected row acts on the whole selection; on an unselected row it acts on that object
// alone and leaves the selected ones as they were.
TEST_F(ObjectsPanelTest, EyeAndLockToggleTheSelectedRowsOrTheClickedOneAsOneAction) {
    const ToggleCase cases[] = {
        {"eye of a selected row", true, {0, 1, 2}, 1, false, "000", 3},
        {"eye of an unselected row", true, {0, 2}, 1, false, "101", 3},
        {"eye, visible only, selected", false, {0, 1}, 0, false, "100", 1},
        {"eye, visible only, unselected", false, {0}, 2, false, "011", 2},
        {"lock of a selected row", true, {0, 1}, 0, true, "011", 3},
        {"lock of an unselected row", false, {0, 1}, 2, true, "100", 3},
    };
    for (const ToggleCase& t : cases) {
        SCOPED_TRACE(t.name);
        for (CImageObject* o : {a, b, c}) {
            o->SetVisible(true);
            o->SetLocked(false);
        }
        doc.ClearSelection();
        // With an empty history, a count of 1 after the click proves that several objects were
        // changed by a single action and that selecting records none.
        doc.history().Clear();
        env.settings.ShowAllItems = t.showAll ? 1 : 0;
        list->Refill();
        SelectRows(t.selected);
        const int invalidations = view.invalidations;
        ClickBox(t.row, t.lock ? &RowGeometry::lock : &RowGeometry::eye);

        std::string state;
        for (CImageObject* o : {a, b, c})
            state += (t.lock ? o->Locked() : o->Visible()) ? '1' : '0';
        EXPECT_EQ(state, t.visible);
        // With only visible objects listed, hiding also removes rows: two hidden out of three
        // leave one. Locking never changes the count.
        EXPECT_EQ(list->rowCount(), t.rowsAfter);
        EXPECT_EQ(doc.history().UndoCount(), 1u);
        EXPECT_EQ(UndoLabel(), t.lock ? "Undo lock/unlock object(s)" : "Undo show/hide object(s)");
        if (!t.lock) {
            EXPECT_GT(view.invalidations, invalidations) << "the view repaints the objects";
        }
        // A hidden row's object is not selected any more.
        for (CImageObject* o : {a, b, c})
            if (!t.showAll && !o->Visible()) {
                EXPECT_FALSE(o->Selected());
            }

        commands.Execute(cmd::kEditUndo);
        for (CImageObject* o : {a, b, c}) EXPECT_TRUE(t.lock ? !o->Locked() : o->Visible());
        // Undo also brings back the rows that hiding had removed from the visible-only list.
        EXPECT_EQ(list->rowCount(), 3);
    }
}

TEST_F(ObjectsPanelTest, TheFieldShowsTheCommonTransparencyAndTypingSetsIt) {
    a->SetTransparency(30);
    b->SetTransparency(30);
    c->SetTransparency(40);
    list->Refill();
    CDigitEdit* edit = page->transparencyEdit();
    // The summary gives -2 when nothing is selected, -1 when the selected objects differ, and
    // otherwise their common value.
    EXPECT_EQ(list->Summary().transparency, -2);
    EXPECT_FALSE(edit->isEnabled());
    EXPECT_FALSE(page->duplicateButton()->isEnabled());
    EXPECT_FALSE(page->spinUp()->isEnabled());

    SelectRows({1, 2});  // B and A
    EXPECT_EQ(list->Summary().count, 2);
    EXPECT_EQ(list->Summary().transparency, 30);
    EXPECT_EQ(edit->text(), QStringLiteral("30"));
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    // The first plain click drops A from the selection. C has 40 and B has 30, so the field stays
    // usable but is blank instead of showing one of the two.
    SelectRows({0, 1});  // C and B
    EXPECT_EQ(list->Summary().transparency, -1);
    EXPECT_TRUE(edit->isEnabled());
    EXPECT_EQ(edit->text(), QString());

    // Typing 7 then 5: each value is applied to both, one action each.
    edit->setFocus();
    // The field passes through 7 on the way to 75, which is why the history holds two actions
    // below.
    QTest::keyClicks(edit, QStringLiteral("75"));
    QApplication::processEvents();
    EXPECT_EQ(c->Transparency(), 75);
    EXPECT_EQ(b->Transparency(), 75);
    EXPECT_EQ(a->Transparency(), 30);
    EXPECT_EQ(UndoLabel(), "Undo modify opacity");
    EXPECT_EQ(doc.history().UndoCount(), 2u);
    // A digit that would pass 255 leaves field and objects as they are.
    QTest::keyClicks(edit, QStringLiteral("9"));
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("75"));
    EXPECT_EQ(doc.history().UndoCount(), 2u);
    // The spin and the arrow keys step it.
    QTest::mouseClick(page->spinUp(), Qt::LeftButton);
    EXPECT_EQ(c->Transparency(), 76);
    QTest::keyClick(edit, Qt::Key_Down);
    EXPECT_EQ(b->Transparency(), 75);
    EXPECT_EQ(edit->text(), QStringLiteral("75"));
    // Each step is an action of its own, so one undo takes back only the arrow key's change from
    // 76 to 75.
    commands.Execute(cmd::kEditUndo);
    EXPECT_EQ(b->Transparency(), 76);
}

TEST_F(ObjectsPanelTest, ButtonsAndTheCommandsMenuRecordTheirActions) {
    // Exactly one of entry and button is set in each case. The button is a pointer to the page's
    // getter, called once the panel exists.
    struct Case {
        const char* entry;  // commands menu entry, or null for a button
        CImageButton* (CObjectPanelPage::*button)() const;
        const char* label;
        const char* rowsAfter;
    };
    // Each case starts with B and A selected. The copies land together above B, a new or framed
    // object goes to the top of the list, and the combined object has an empty name, which leaves
    // a bare star.
    const Case cases[] = {
        {nullptr, &CObjectPanelPage::newButton, "Undo new object", "Obj - 1*;C;B;A;"},
        {nullptr, &CObjectPanelPage::duplicateButton, "Undo duplicate object(s)",
         "C;Obj - 2*;Obj - 1*;B;A;"},
        {nullptr, &CObjectPanelPage::deleteButton, "Undo delete object(s)", "C;"},
        {"Trim object(s)", nullptr, "Undo trim Object(s)", "C;B*;A*;"},
        {"Combine as single object", nullptr, "Undo combine as single object", "C;*;"},
        {"Make frame as single object", nullptr, "Undo make frame as single object",
         "Obj - 1*;C;B;A;"},
    };
    // A has a transparent border for Trim.
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 60; ++x)
            if (x == 0 || y == 0) View32(a->Buffer()->Dib()).Row(y)[x] = 0;
    for (const Case& t : cases) {
        SCOPED_TRACE(t.label);
        // Names are numbered by a counter, so it restarts for each case to make the first new
        // object "Obj - 1" again.
        env.namer.Reset();
        doc.ClearSelection();
        list->Refill();
        SelectRows({1, 2});
        if (t.button) {
            QTest::mouseClick((page->*t.button)(), Qt::LeftButton);
        } else {
            QTest::mouseClick(page->commandsButton(), Qt::LeftButton);
            // The click returns while the menu is still open, so the menu can be found as the
            // active popup and clicked like any other widget.
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            ASSERT_NE(menu, nullptr);
            QAction* chosen = nullptr;
            for (QAction* action : menu->actions())
                if (action->text() == QLatin1String(t.entry)) chosen = action;
            ASSERT_NE(chosen, nullptr);
            QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
            QApplication::processEvents();
        }
        EXPECT_EQ(UndoLabel(), t.label);
        EXPECT_EQ(Names(), t.rowsAfter);
        commands.Execute(cmd::kEditUndo);
        EXPECT_EQ(list->rowCount(), 3);
        // Visibility is set directly on the objects and not through a command, so no action is
        // recorded and the redo below is still available.
        for (CImageObject* o : {a, b, c}) o->SetVisible(true);
        commands.Execute(cmd::kEditRedo);
        EXPECT_EQ(UndoLabel(), t.label);
        // The second undo takes back the redone action, so the next case finds A, B and C again.
        commands.Execute(cmd::kEditUndo);
        for (CImageObject* o : {a, b, c}) o->SetVisible(true);
    }
}

TEST_F(ObjectsPanelTest, CommandsMenuOffersWhatThePictureAllows) {
    // Opens the menu, reads its entries with " [x]" after a checked one, and closes it. If no menu
    // opens, the list is empty and the comparison fails.
    auto entries = [this] {
        QTest::mouseClick(page->commandsButton(), Qt::LeftButton);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QStringList texts;
        if (!menu) return texts;
        for (QAction* action : menu->actions())
            texts << action->text() + (action->isChecked() ? QStringLiteral(" [x]") : QString());
        // The menu is closed and events are run, so that the next call finds a fresh popup and not
        // this one.
        menu->close();
        QApplication::processEvents();
        return texts;
    };
    EXPECT_EQ(entries(), (QStringList{"Show details [x]", "Trim object(s)",
                                      "Combine as single object", "Make frame as single object"}));
    b->SetVisible(false);
    c->SetVisible(false);
    env.settings.ShowAllItems = 0;
    // The flags and the setting were changed behind the panel's back, so the list is refilled.
    // Only A is left, and the two entries that make a single object disappear.
    list->Refill();
    EXPECT_EQ(entries(), (QStringList{"Show details [x]", "Trim object(s)"}));
    // No refill is needed here, because the check mark follows the setting each time the menu
    // opens.
    env.settings.ShowDetails = 0;
    EXPECT_EQ(entries(), (QStringList{"Show details", "Trim object(s)"}));
    EXPECT_EQ(RowText(*a, false), QStringLiteral("A"));
    EXPECT_EQ(RowText(*a, true), QStringLiteral(" A\n(Left:0,Top:0)\n(Width:60,Height:40)"));
}

TEST_F(ObjectsPanelTest, SelectionTravelsFromThePanelToTheDocumentAndBack) {
    const int repaints = view.repaints;
    ClickRow(0, {200, 10});
    EXPECT_TRUE(c->Selected());
    EXPECT_FALSE(b->Selected());
    EXPECT_GT(view.repaints, repaints) << "the view repaints after a selection in the panel";
    // Shift extends from the row clicked before, row 0, down to row 2 and so takes in B between
    // them.
    ClickRow(2, {200, 10}, Qt::ShiftModifier);
    EXPECT_TRUE(a->Selected() && b->Selected() && c->Selected());
    ClickRow(1, {200, 10}, Qt::ControlModifier);
    EXPECT_FALSE(b->Selected());
    // The enabled states are brought up to date on request. C and A are still selected, which is
    // enough for combining.
    commands.UpdateAll();
    EXPECT_TRUE(commands.Action(cmd::kObjectCombine)->isEnabled());

    // A tool picks B alone in the view.
    doc.ClearSelection();
    b->Buffer()->SetSelected(true);
    // Setting the flag on the buffer does not reach the list by itself; this call makes the panel
    // take over the document's selection.
    doc.ObjectSelectionChanged();
    EXPECT_EQ(Names(), "C;B*;A;");
    EXPECT_EQ(page->transparencyEdit()->text(), QStringLiteral("0"));
    // Mirroring touches nothing in the document.
    list->ClearListSelection();
    EXPECT_TRUE(b->Selected());
    // Only the list item changes: the row of A gets its star while the object stays unselected,
    // and B stays selected in the document.
    list->SetItemSelection(a, true);
    EXPECT_EQ(Names(), "C;B;A*;");
    EXPECT_FALSE(a->Selected());
}

TEST_F(ObjectsPanelTest, TooltipsNameTheBoxesAndTheBarFollowsTheDocuments) {
    const RowGeometry g = RowGeometryFor(list->RowRect(0), list->thumbnailSize());
    const std::pair<QRect, const char*> tips[] = {
        {g.eye, "Click here to show or hide the object"},
        {g.lock, "Click here to lock or unlock the object"},
        {g.properties, "click here to edit properties of the object"}};
    for (const auto& [box, text] : tips) {
        // The event carries the position twice, in viewport and in screen coordinates. It is sent
        // and not posted, so the tooltip text can be read on the next line.
        QHelpEvent help(QEvent::ToolTip, box.center(), list->viewport()->mapToGlobal(box.center()));
        QApplication::sendEvent(list->viewport(), &help);
        EXPECT_EQ(QToolTip::text(), QString::fromLatin1(text));
    }
    // The properties box opens the dialog for its own row, selected or not.
    ClickRow(0, {200, 5});
    ClickBox(2, &RowGeometry::properties);
    ASSERT_EQ(env.ui.propertiesAsked.size(), 1u);
    EXPECT_EQ(env.ui.propertiesAsked[0], a);
    EXPECT_TRUE(c->Selected());
    EXPECT_FALSE(a->Selected());
    doc.ClearSelection();
    list->Refill();

    EXPECT_EQ(bar->windowTitle(), QStringLiteral("Objects Panel"));
    EXPECT_EQ(page->newButton()->toolTip(), QStringLiteral("New Object"));
    EXPECT_EQ(page->commandsButton()->toolTip(), QStringLiteral("Object Manager Commands"));

    // With no document the list empties and even New and the commands button are disabled, though
    // neither needs a selection.
    bar->DocumentsClosed();
    EXPECT_EQ(list->rowCount(), 0);
    for (CImageButton* button :
         {page->newButton(), page->duplicateButton(), page->deleteButton(), page->commandsButton()})
        EXPECT_FALSE(button->isEnabled());
    EXPECT_FALSE(page->transparencyEdit()->isEnabled());
    bar->DocumentActivated(&doc);
    EXPECT_EQ(list->rowCount(), 3);
    EXPECT_TRUE(page->newButton()->isEnabled());
    EXPECT_TRUE(page->commandsButton()->isEnabled());
    // Duplicate needs a selected object, and the selection was cleared above, so activating the
    // document does not enable it.
    EXPECT_FALSE(page->duplicateButton()->isEnabled());

    // "Visible only" refills without the hidden objects.
    a->SetVisible(false);
    QTest::mouseClick(page->visibleOnlyRadio(), Qt::LeftButton);
    EXPECT_EQ(env.settings.ShowAllItems, 0);
    EXPECT_EQ(Names(), "C;B;");
    // Listing all objects brings back the row of A although the object itself is still hidden.
    QTest::mouseClick(page->allObjectsRadio(), Qt::LeftButton);
    EXPECT_EQ(Names(), "C;B;A;");
}

}  // namespace
}  // namespace mirabel

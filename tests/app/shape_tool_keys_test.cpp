// The shape tools in the main window: their drawing-toolbar buttons and keys (U, Shift+U, Y),
// each bringing its tool, the cross-hair and the shape page (with the round-corner field for
// the rectangle only); a drag in the window adds a shape in the colour buttons' colours and
// the page's settings.
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "app/document_kind.h"
#include "controls/color_button.h"
#include "controls/digit_edit.h"
#include "model/naming.h"
#include "platform/framework/child_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "platform/settings/settings.h"
#include "shell/main_frame.h"
#include "shell/options_panel.h"
#include "shell/shape_setting_page.h"
#include "shell/tool_pages.h"
#include "tool_window.h"
#include "view/mirabel_view.h"

namespace mirabel {
namespace {

TEST(ShapeToolKeysTest, ButtonsKeysPagesAndADrawnShape) {
    test::ToolWindow window;
    ASSERT_NE(window.child, nullptr);
    ASSERT_NE(window.view, nullptr);
    AppSettings& settings = window.settings;
    CommandTable& commands = window.commands;
    CMainFrame* frame = window.frame;
    CMirabelView* view = window.view;
    COptionsPanelBar* panel = frame->optionsPanel();
    ASSERT_NE(panel, nullptr);
    auto* bar = frame->findChild<QToolBar*>(QStringLiteral("drawingToolbar"));
    ASSERT_NE(bar, nullptr);
    auto* page = qobject_cast<CShapeSettingPage*>(panel->page(OptionsPage::Shape));
    ASSERT_NE(page, nullptr);
    auto* corner = page->findChild<CDigitEdit*>(QStringLiteral("roundCorner"));
    ASSERT_NE(corner, nullptr);

    // One row for each tool. QKeyCombination holds the key and its modifiers in one value, which
    // is split again when the key is sent.
    struct Case {
        int id;
        QKeyCombination key;
        ToolMode mode;
        const char* tip;
        // True for the rectangle only: the same page serves all three tools, and the corner field
        // must be switched each time the tool changes.
        bool cornerEnabled;
    };
    const Case cases[] = {
        {cmd::kToolRectangle, Qt::Key_U, ToolMode::RectangleShape, "Rectangle (U)", true},
        {cmd::kToolEllipse, Qt::SHIFT | Qt::Key_U, ToolMode::EllipseShape, "Ellipse (Shift+U)",
         false},
        {cmd::kToolPolygon, Qt::Key_Y, ToolMode::PolygonShape, "Polygon (Y)", false},
    };
    // The picture's centre less the scroll position gives a point in the viewport, where the
    // pointer shape is asked for.
    const QPoint middle = view->pictureRect().center() - view->scrollPosition();
    for (const Case& c : cases) {
        QAction* action = commands.Action(c.id);
        EXPECT_TRUE(bar->actions().contains(action)) << c.tip;
        EXPECT_EQ(action->toolTip(), QString::fromLatin1(c.tip));
        auto* button = qobject_cast<QToolButton*>(bar->widgetForAction(action));
        ASSERT_NE(button, nullptr) << c.tip;
        QTest::mouseClick(button, Qt::LeftButton);
        EXPECT_EQ(view->mode(), c.mode) << c.tip;
        ASSERT_NE(view->tool(), nullptr);
        EXPECT_EQ(panel->shownKind(), OptionsPage::Shape) << c.tip;
        EXPECT_TRUE(page->isVisible());
        EXPECT_EQ(corner->isEnabled(), c.cornerEnabled) << c.tip;
        EXPECT_EQ(view->PointerAt(middle), PointerShape::CrossHair) << c.tip;
        // The action's checked state is refreshed by this pass, so it comes before the check.
        commands.UpdateAll();
        EXPECT_TRUE(action->isChecked());
        // Going back to the default tool brings the Layout page, so the key pressed next has to
        // bring back the mode, the page and the state of the corner field on its own.
        commands.Execute(cmd::kToolDefault);
        EXPECT_EQ(panel->shownKind(), OptionsPage::Layout);
        view->setFocus();
        QApplication::processEvents();
        QTest::keyClick(view, c.key.key(), c.key.keyboardModifiers());
        EXPECT_EQ(view->mode(), c.mode) << c.tip;
        EXPECT_EQ(panel->shownKind(), OptionsPage::Shape) << c.tip;
        EXPECT_EQ(corner->isEnabled(), c.cornerEnabled) << c.tip;
    }

    // The page's gradient and the colour buttons reach the drawn rectangle.
    commands.Execute(cmd::kToolRectangle);
    // The click lands 6 pixels from the left edge at half height, where a check box has its
    // indicator; the middle of a wide box could miss it.
    QTest::mouseClick(page->gradientBox(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(6, page->gradientBox()->height() / 2));
    // Button 2 must arrive in the settings as fill mode 2. This is asserted, since the pixel
    // checks below would mean nothing in another mode.
    QTest::mouseClick(page->modeButton(2), Qt::LeftButton);
    ASSERT_EQ(settings.FillShapeMode, 2);
    // Button colours are in COLORREF order, 0x00BBGGRR, so 0x0000FF is red. The pixels read below
    // are 0xAARRGGBB, where red sits in the higher byte.
    frame->foreColorButton()->SetColorRef(0x0000FF);  // red
    frame->backColorButton()->SetColorRef(0xFF0000);  // blue
    CMirabelDoc* doc = view->document();
    // Counted before the drag, so the test does not depend on how many objects a new document
    // starts with.
    const std::size_t before = doc->objects.Count();
    const QPoint origin = view->pictureRect().topLeft() - view->scrollPosition();
    // Dragging from (10, 10) to (110, 110) must give a shape 100 pixels wide placed at (10, 10) in
    // the picture.
    QTest::mousePress(view->viewport(), Qt::LeftButton, Qt::NoModifier, origin + QPoint(10, 10));
    QTest::mouseMove(view->viewport(), origin + QPoint(60, 60));
    QTest::mouseMove(view->viewport(), origin + QPoint(110, 110));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                        origin + QPoint(110, 110));
    ASSERT_EQ(doc->objects.Count(), before + 1);
    // A new shape goes to the end of the list, so the last index is the one just drawn.
    const CImageObject* shape = doc->objects.At(doc->objects.Count() - 1);
    EXPECT_EQ(shape->Position(), (Point{10, 10}));
    const ConstDib32View pixels = ConstView32(shape->Buffer()->Dib());
    ASSERT_EQ(pixels.width, 100);
    // Top to bottom, red to blue: at row y red is 255 - trunc(255 y / 100), blue trunc(255 y /
    // 100) (0xAARRGGBB).
    EXPECT_EQ(pixels.Row(2)[50], 0xFFFA0005u);
    // Half way down, 255 * 50 / 100 = 127.5 is cut to 127, so blue is 0x7F and red is 255 - 127 =
    // 128, or 0x80.
    EXPECT_EQ(pixels.Row(50)[50], 0xFF80007Fu);
    // Near the bottom, 255 * 97 / 100 = 247.35 is cut to 247, so blue is 0xF7 and red is 8.
    EXPECT_EQ(pixels.Row(97)[50], 0xFF0800F7u);
    EXPECT_EQ(doc->UndoMenuText(), QStringLiteral("Undo paint rectangle"));
}

}  // namespace
}  // namespace mirabel

/*
 * Builds a real CMainFrame on a command table and a document template, operates it through
 * actions, keys and clicks, and reads back its menus, bars, docks and windows. At first only the
 * frame's own commands have handlers; RegisterEverything supplies the rest and rebuilds the menus.
 * Menus are flattened to text lines, so one comparison covers order, separators, shortcuts and
 * ids. Callbacks given to the frame record their calls in local variables, in place of a real
 * desktop or colour store. Several tests run the event loop after opening or closing a window, so
 * that the frame has caught up before it is examined.
 */
#include <QAction>
#include <QApplication>
#include <QDockWidget>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStatusTipEvent>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBrowser>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "controls/color_button.h"
#include "controls/progress_status_bar.h"
#include "platform/framework/child_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "shell/help_window.h"
#include "shell/main_frame.h"
#include "shell/menu_table.h"
#include "shell/options_panel.h"
#include "shell/shell_icons.h"

namespace mirabel {
namespace {

// One line per menu entry: "Title", "  text [id]", "  -", "  >Submenu" with its items indented.
void Walk(const QMenu* menu, int depth, QStringList& out) {
    const QString indent(depth * 2, QLatin1Char(' '));
    for (QAction* action : menu->actions()) {
        // Hidden actions are skipped, so the lines hold what a user would see.
        if (!action->isVisible()) continue;
        if (action->isSeparator()) {
            out << indent + QStringLiteral("-");
        } else if (action->menu()) {
            // A submenu line has no id, and a key shown on it, as in "Zoom In\t+", is part of its
            // title.
            out << indent + QStringLiteral(">") + action->text();
            Walk(action->menu(), depth + 1, out);
        } else {
            QString text = action->text();
            // Only a bound shortcut is appended. "&Delete\tDel" has none, so there the tab and the
            // key name come from the action's own text. PortableText keeps the names the same on
            // every platform and in every language.
            if (!action->shortcut().isEmpty())
                text += QLatin1Char('\t') + action->shortcut().toString(QKeySequence::PortableText);
            out << indent + QStringLiteral("%1 [%2]").arg(text).arg(action->data().toInt());
        }
    }
}

// Titles stand without indent and their items start at depth 1. Every action on the bar has to own
// a menu, as Walk uses the pointer unchecked.
QStringList WalkMenuBar(const QMenuBar* bar) {
    QStringList out;
    for (QAction* top : bar->actions()) {
        out << top->text();
        Walk(top->menu(), 1, out);
    }
    return out;
}

// The menus as they must read: text, shortcut text after a tab, command id.
const QStringList kNoDocumentMenus = {
    "&File",
    "  &New\tCtrl+N [57600]",
    "  &Open...\tCtrl+O [57601]",
    "  Open A&VI File... [32776]",
    "  -",
    "  P&rint Setup... [57606]",
    "  -",
    "  Recent File [57616]",
    "  -",
    "  E&xit [57665]",
    "&View",
    "  Main &Toolbar [59392]",
    "  &Drawing Toolbar [32923]",
    "  &Options Panel [32959]",
    "  O&bjects Panel [32924]",
    "  &Status Bar [59393]",
    "&Help",
    "  &Help Topics\tF1 [57667]",
    "  -",
    "  &About Mirabel... [57664]",
};

// Holds with a document open and every command handled, so a change to the menu tables needs the
// same change here. Items of a submenu stand two spaces deeper than its ">" line.
const QStringList kDocumentMenus = {
    "&File",
    "  &New\tCtrl+N [57600]",
    "  &Open...\tCtrl+O [57601]",
    "  Open A&VI File... [32776]",
    "  Add &Image(s)... [32772]",
    "  Add A&VI... [32777]",
    "  &Close [57602]",
    "  &Save\tCtrl+S [57603]",
    "  >Save &As...",
    "    &JPG File... [32946]",
    "    &GIF File... [32947]",
    "    &BMP File... [32957]",
    "    P&SD File... [32956]",
    "    &PNG File... [32948]",
    "    &TIFF File... [32951]",
    "    T&GA File... [32952]",
    "    PC&X File... [32950]",
    "    &ICO File... [32953]",
    "    &CUR File... [32954]",
    "    &ANI File... [32955]",
    "  -",
    "  &Print...\tCtrl+P [57607]",
    "  Print Pre&view [57609]",
    "  P&rint Setup... [57606]",
    "  -",
    "  Recent File [57616]",
    "  -",
    "  E&xit [57665]",
    "&Edit",
    "  &Undo\tCtrl+Z [57643]",
    "  &Redo\tCtrl+Y [57644]",
    "  -",
    "  Cu&t\tCtrl+X [57635]",
    "  &Copy\tCtrl+C [57634]",
    "  Copy Merged [32943]",
    "  &Paste\tCtrl+V [57637]",
    "  &Delete\tDel [57632]",
    "  -",
    "  Select &All\tCtrl+A [57642]",
    "  U&nselect All [32773]",
    "  Invert [32895]",
    "  -",
    "  Resize Image [32810]",
    "  Preferences... [32865]",
    "&Object",
    "  &New  Object [32929]",
    "  &Duplicate Object(s) [32930]",
    "  D&elete Object(s) [32931]",
    "  &Trim object(s) [32934]",
    "  &Combine as single object [32941]",
    "  &Make image as single object [32942]",
    "  &Properties [32945]",
    "&Transform",
    "  &Gray [32805]",
    "  >&Rotate",
    "    Left 45 Degrees... [32812]",
    "    Left 90 Degrees... [32813]",
    "    180 Degrees... [32814]",
    "    Right 45 Degrees... [32815]",
    "    Right 90 Degrees... [32816]",
    "    Custom Angle... [32817]",
    "  >&Mirror",
    "    Mirror &horizontally [32819]",
    "    Mirror &vertically [32820]",
    "  &Brightness/Contrast... [32944]",
    "  &Red/Green/Blue... [32824]",
    "  &Hue/Saturation/Lightness... [32825]",
    "  Bl&ur... [32826]",
    "  G&aussian Blur... [32827]",
    "  &Sharpness... [32828]",
    "  &Emboss... [32829]",
    "  Sunsp&ot... [32831]",
    "  &Negative [32832]",
    "&View",
    "  Actual Size [32922]",
    "  >Zoom In\t+",
    "    &2x [32908]",
    "    &3x [32909]",
    "    &4x [32910]",
    "    &5x [32911]",
    "    &6x [32912]",
    "    &7x [32913]",
    "    &8x [32914]",
    "  >Zoom Out\t-",
    "    1/&2x [32915]",
    "    1/&3x [32916]",
    "    1/&4x [32917]",
    "    1/&5x [32918]",
    "    1/&6x [32919]",
    "    1/&7x [32920]",
    "    1/&8x [32921]",
    "  -",
    "  Main &Toolbar [59392]",
    "  &Drawing Toolbar [32923]",
    "  &Options Panel [32959]",
    "  O&bjects Panel [32924]",
    "  &Status Bar [59393]",
    "&Window",
    "  &New Window [57648]",
    "  &Cascade [57650]",
    "  &Tile [57651]",
    "  &Arrange Icons [57649]",
    "&Help",
    "  &Help Topics\tF1 [57667]",
    "  -",
    "  &About Mirabel... [57664]",
};

// Ids repeat in the result, because the two menu sets and the toolbars share commands; callers
// have to cope with duplicates.
std::vector<int> AllMenuIds() {
    std::vector<int> ids;
    for (const auto* defs : {&NoDocumentMenus(), &DocumentMenus()})
        for (const MenuDef& menu : *defs)
            for (const MenuItemDef& item : menu.items) {
                // Separators and submenu headers have no command of their own to register.
                if (item.kind == MenuItemKind::Command) ids.push_back(item.id);
                // Goes one level down and takes each child's id without looking at its kind, which
                // fits submenus made of commands only.
                for (const MenuItemDef& child : item.children) ids.push_back(child.id);
            }
    for (int id : MainToolbarCommands()) ids.push_back(id);
    for (int id : DrawingToolbarCommands()) ids.push_back(id);
    return ids;
}

class MainFrameTest : public ::testing::Test {
protected:
    // The frame is really shown, since the visibility checks on bars, panels and pages would fail
    // inside a hidden window. Documents are bare CDocument objects, each with an empty widget as
    // its view.
    void SetUp() override {
        frame = std::make_unique<CMainFrame>(&commands);
        docTemplate = std::make_unique<CDocTemplate>(
            QStringLiteral("Mirabel"), [] { return new CDocument; },
            [](CDocument*) { return new QWidget; });
        // Connects the frame to the template; the tests then open documents through the template
        // and expect the frame to notice.
        frame->WatchTemplate(docTemplate.get());
        frame->resize(900, 600);
        frame->show();
    }
    // Every command gets a handler, as when every feature has registered.
    void RegisterEverything() {
        for (int id : AllMenuIds())
            if (!commands.HasHandler(id)) commands.Register(id, [this, id] { ran.append(id); });
        frame->SetOpenRecent([](const QString&) { return true; });
        // Menus list handled commands only, so they are built anew once the handlers exist.
        frame->RebuildMenus();
    }

    // Declared before the frame, which is given its address: members are destroyed in reverse
    // order, so the table outlives the frame.
    CommandTable commands;
    std::unique_ptr<CMainFrame> frame;
    std::unique_ptr<CDocTemplate> docTemplate;
    // Ids of the commands run through RegisterEverything's handlers, in the order they ran.
    QList<int> ran;
};

TEST_F(MainFrameTest, MenusFollowTheTablesWithAndWithoutDocument) {
    RegisterEverything();
    EXPECT_TRUE(frame->NoDocument());
    EXPECT_EQ(WalkMenuBar(frame->menuBar()), kNoDocumentMenus);

    CChildFrame* child = docTemplate->OpenNewDocument();
    ASSERT_NE(child, nullptr);
    // Lets pending activation events reach the frame before its menus are read.
    QApplication::processEvents();
    EXPECT_FALSE(frame->NoDocument());
    EXPECT_EQ(WalkMenuBar(frame->menuBar()), kDocumentMenus);
    EXPECT_EQ(frame->ActiveDocument(), child->document());

    // Closing the only document has to bring back the short menus, not merely empty the long ones.
    child->close();
    QApplication::processEvents();
    EXPECT_TRUE(frame->NoDocument());
    EXPECT_EQ(WalkMenuBar(frame->menuBar()), kNoDocumentMenus);
}

TEST_F(MainFrameTest, CommandsWithoutHandlerAreLeftOut) {
    // Only what the frame registers itself: bar toggles, help and the window commands.
    QStringList menus = WalkMenuBar(frame->menuBar());
    // A menu without any handled item disappears with its title, as &File does here. The toggles
    // for the options and objects panels are missing because neither panel has been added.
    EXPECT_EQ(menus, (QStringList{"&View", "  Main &Toolbar [59392]", "  &Drawing Toolbar [32923]",
                                  "  &Status Bar [59393]", "&Help", "  &Help Topics\tF1 [57667]"}));
    commands.Register(cmd::kAppExit, [] {});
    commands.Register(cmd::kAppAbout, [] {});
    frame->RebuildMenus();
    menus = WalkMenuBar(frame->menuBar());
    // No doubled, leading or trailing separator where items are missing.
    EXPECT_EQ(menus.mid(0, 2), (QStringList{"&File", "  E&xit [57665]"}));
    // mid from the title's position takes everything to the end of the list, so this also shows
    // that nothing follows &Help.
    EXPECT_EQ(
        menus.mid(menus.indexOf("&Help")),
        (QStringList{"&Help", "  &Help Topics\tF1 [57667]", "  -", "  &About Mirabel... [57664]"}));

    // A submenu with one handled item appears, with only that item.
    CChildFrame* child = docTemplate->OpenNewDocument();
    commands.Register(cmd::kMirrorVertical, [] {});
    frame->RebuildMenus();
    menus = WalkMenuBar(frame->menuBar());
    // &Rotate is gone because none of its items is handled, and &Window starts at &Cascade because
    // nothing has registered New Window.
    EXPECT_EQ(menus.mid(menus.indexOf("&Transform")),
              (QStringList{"&Transform", "  >&Mirror", "    Mirror &vertically [32820]", "&View",
                           "  Main &Toolbar [59392]", "  &Drawing Toolbar [32923]",
                           "  &Status Bar [59393]", "&Window", "  &Cascade [57650]",
                           "  &Tile [57651]", "  &Arrange Icons [57649]", "&Help",
                           "  &Help Topics\tF1 [57667]", "  -", "  &About Mirabel... [57664]"}));
    // The frame closes the active document itself.
    EXPECT_EQ(menus.mid(0, 3), (QStringList{"&File", "  &Close [57602]", "  -"}));
    // The spy has to exist before the command runs, or the signal would be missed.
    QSignalSpy destroying(child, &CChildFrame::frameDestroying);
    commands.Execute(cmd::kFileClose);
    EXPECT_EQ(destroying.count(), 1);
}

TEST_F(MainFrameTest, ToolbarsFollowTheTablesAndCarryPrompts) {
    RegisterEverything();
    QList<int> main;
    for (QAction* a : frame->mainToolbar()->actions()) main.append(a->data().toInt());
    // This list is not filtered, so the absence of a 0 also shows that the main toolbar has no
    // separators and no widgets without an id. The drawing toolbar has such entries, and its loop
    // drops them.
    EXPECT_EQ(main,
              (QList<int>{57600, 57601, 32776, 32772, 57603, 57607, 57643, 57644, 57635, 57634,
                          57637, 57632, 32810, 32824, 32825, 32827, 32828, 32829, 57669}));
    QList<int> drawing;
    for (QAction* a : frame->drawingToolbar()->actions())
        if (a->data().toInt()) drawing.append(a->data().toInt());
    EXPECT_EQ(drawing, (QList<int>{32876, 32877, 32878, 32883, 32879, 32880, 32881, 32884, 32885,
                                   32886, 32887, 32888, 32889, 32891, 32892, 32890}));
    // The two colour slots end the drawing toolbar, foreground first.
    const QList<QAction*> all = frame->drawingToolbar()->actions();
    // Guards the index two from the end used below.
    ASSERT_GE(all.size(), 2);
    QWidget* lastButOne = frame->drawingToolbar()->widgetForAction(all.at(all.size() - 2));
    QWidget* last = frame->drawingToolbar()->widgetForAction(all.last());
    // The widget in the toolbar is a holder around the button; isAncestorOf would be false if it
    // were the button itself.
    EXPECT_TRUE(lastButOne->isAncestorOf(frame->foreColorButton()));
    EXPECT_TRUE(last->isAncestorOf(frame->backColorButton()));
    EXPECT_EQ(lastButOne->width(), 110);
    // The button starts 10 pixels in and is 100 wide, which fills the holder's 110.
    EXPECT_EQ(frame->foreColorButton()->geometry(), QRect(10, 1, 100, 22));

    QAction* blur = commands.Action(cmd::kGaussianBlur);
    EXPECT_EQ(blur->toolTip(), QStringLiteral("Gaussian Blur"));
    EXPECT_EQ(blur->statusTip(),
              QStringLiteral("A powerful Blur filter,with more extreme bluring applied to all "
                             "selected objects"));
    EXPECT_FALSE(blur->icon().isNull());
    EXPECT_EQ(frame->mainToolbar()->iconSize(), QSize(24, 24));
    EXPECT_EQ(frame->drawingToolbar()->iconSize(), QSize(16, 16));
    EXPECT_EQ(frame->drawingToolbar()->allowedAreas(), Qt::TopToolBarArea);

    // Hovering an item writes its prompt into the message pane; leaving brings back "Ready".
    QStatusTipEvent tip(blur->statusTip());
    // sendEvent delivers at once, so the pane can be read on the next line without running the
    // event loop.
    QApplication::sendEvent(frame.get(), &tip);
    EXPECT_EQ(frame->progressStatusBar()->MessageText(), blur->statusTip());
    QStatusTipEvent none{QString()};
    QApplication::sendEvent(frame.get(), &none);
    EXPECT_EQ(frame->progressStatusBar()->MessageText(), QStringLiteral("Ready"));
}

TEST_F(MainFrameTest, AcceleratorsAreBoundToTheirCommands) {
    RegisterEverything();
    struct Case {
        int id;
        QKeySequence keys;
    } const cases[] = {
        {cmd::kFileNew, QKeySequence(QStringLiteral("Ctrl+N"))},
        {cmd::kEditCopy, QKeySequence(QStringLiteral("Ctrl+Ins"))},
        {cmd::kEditPaste, QKeySequence(QStringLiteral("Shift+Ins"))},
        {cmd::kHelpTopics, QKeySequence(QStringLiteral("F1"))},
        {cmd::kContextHelp, QKeySequence(QStringLiteral("Shift+F1"))},
    };
    // contains, not equality, because a command may have several keys: the menu shows Ctrl+C for
    // Copy, yet Ctrl+Ins has to work as well.
    for (const Case& c : cases)
        EXPECT_TRUE(commands.Action(c.id)->shortcuts().contains(c.keys)) << c.id;
    // "Del" and "Ctrl+A" are only shown, never bound.
    EXPECT_TRUE(commands.Action(cmd::kEditClear)->shortcuts().isEmpty());
    EXPECT_TRUE(commands.Action(cmd::kEditSelectAll)->shortcuts().isEmpty());

    frame->activateWindow();
    // Qt matches shortcuts only for the active window, so a key sent earlier could be lost.
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));
    QTest::keyClick(frame.get(), Qt::Key_N, Qt::ControlModifier);
    QTest::keyClick(frame.get(), Qt::Key_Insert, Qt::ShiftModifier);
    // The whole list is compared, so a key that ran its command twice or set off another one fails
    // too.
    EXPECT_EQ(ran, (QList<int>{cmd::kFileNew, cmd::kEditPaste}));
}

TEST_F(MainFrameTest, ViewTogglesFollowTheirBars) {
    // Checked before the window ever shows.
    CommandTable freshCommands;
    // The fixture's frame is already on screen, so this needs a second one with its own table.
    // isVisible is false for a bar in a window not yet shown, so the check mark cannot simply
    // follow it.
    CMainFrame unshown(&freshCommands);
    freshCommands.UpdateAll();
    EXPECT_TRUE(freshCommands.Action(cmd::kViewStatusBar)->isChecked());

    QAction* toggle = commands.Action(cmd::kViewDrawingToolbar);
    commands.UpdateAll();
    EXPECT_TRUE(toggle->isChecked());
    // No UpdateAll follows: the check mark has to change along with the bar.
    toggle->trigger();
    EXPECT_FALSE(frame->drawingToolbar()->isVisible());
    EXPECT_FALSE(toggle->isChecked());
    toggle->trigger();
    EXPECT_TRUE(frame->drawingToolbar()->isVisible());
    EXPECT_TRUE(toggle->isChecked());

    // A panel arriving with its contents gets its toggle; hiding keeps the contents.
    auto* panel = new QDockWidget(QStringLiteral("Objects Panel"));
    auto* contents = new QWidget;
    panel->setWidget(contents);
    // Docking makes the panel a child of the frame, and setWidget made the contents a child of the
    // panel, so the frame deletes both and the test must not.
    frame->AddPanel(cmd::kViewObjectsPanel, panel, Qt::LeftDockWidgetArea);
    QApplication::processEvents();
    EXPECT_EQ(frame->dockWidgetArea(panel), Qt::LeftDockWidgetArea);
    QAction* objects = commands.Action(cmd::kViewObjectsPanel);
    commands.UpdateAll();
    EXPECT_TRUE(objects->isChecked());
    objects->trigger();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_FALSE(objects->isChecked());
    objects->trigger();
    EXPECT_TRUE(panel->isVisible());
    // The same pointer as before shows that hiding did not replace or drop the contents.
    EXPECT_EQ(panel->widget(), contents);
}

TEST_F(MainFrameTest, ChildFramesReportActivationAndDestruction) {
    QSignalSpy activated(frame.get(), &CMainFrame::childFrameActivated);
    QSignalSpy destroying(frame.get(), &CMainFrame::childFrameDestroying);
    CChildFrame* one = docTemplate->OpenNewDocument();
    CChildFrame* two = docTemplate->OpenNewDocument();
    QApplication::processEvents();
    // At least two, as Qt may report an activation more than once; only the last one is pinned
    // down below.
    EXPECT_GE(activated.count(), 2);
    EXPECT_EQ(activated.last().at(0).value<CChildFrame*>(), two);
    EXPECT_TRUE(two->isMaximized());
    // windowTitle returns the text as it was set, including the "[*]" that Qt replaces with the
    // modified mark on screen. The 2 belongs to the second new document.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Mirabel2[*] \u2014 Tolvane Mirabel"));

    // Clears the earlier activations, so that those counted below come from closing two.
    activated.clear();
    two->close();
    QApplication::processEvents();
    ASSERT_EQ(destroying.count(), 1);
    // The pointer is only compared, never followed, because the closed window may already be
    // deleted.
    EXPECT_EQ(destroying.at(0).at(0).value<CChildFrame*>(), two);
    EXPECT_FALSE(frame->NoDocument());
    ASSERT_GE(activated.count(), 1);
    // With two gone, the activation passes to the window that is left.
    EXPECT_EQ(activated.last().at(0).value<CChildFrame*>(), one);

    one->close();
    QApplication::processEvents();
    // This spy was not cleared, so the count includes the first window: 1 + 1.
    EXPECT_EQ(destroying.count(), 2);
    EXPECT_TRUE(frame->NoDocument());
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Tolvane Mirabel"));
}

TEST_F(MainFrameTest, ColoursAreHandedBackOnceWhenTheWindowCloses) {
    int stores = 0;
    int fore = -1, back = -1;
    // Captures locals by reference, which holds because the frame is destroyed inside this test
    // and not later with the fixture.
    frame->SetStoreColors([&](int f, int b) {
        ++stores;
        fore = f;
        back = b;
    });
    // The two values differ, so swapped arguments would be noticed.
    frame->foreColorButton()->SetColorRef(0x00123456);
    frame->backColorButton()->SetColorRef(0x00654321);
    EXPECT_TRUE(frame->close());
    // Both closing and destruction are moments at which the colours could be stored; going through
    // the two of them must still give a single call.
    frame.reset();
    EXPECT_EQ(stores, 1);
    EXPECT_EQ(fore, 0x00123456);
    EXPECT_EQ(back, 0x00654321);
}

TEST(ShellIconsTest, EveryToolbarCommandHasItsOwnIcon) {
    for (const auto* ids : {&MainToolbarCommands(), &DrawingToolbarCommands()})
        for (int id : *ids) {
            const QString path = CommandIconPath(id);
            ASSERT_FALSE(path.isEmpty()) << id;
            const QIcon icon(path);
            // 16 and 24 are the icon sizes of the drawing and main toolbars; 48 checks that the
            // picture also scales up.
            for (int size : {16, 24, 48}) {
                const QImage image = icon.pixmap(size, size).toImage();
                // QIcon may return a smaller pixmap than asked for when its source has no larger
                // picture, so the width is checked before the pixels.
                ASSERT_EQ(image.width(), size) << path.toStdString();
                // Something is drawn: not every pixel transparent.
                bool drawn = false;
                for (int y = 0; y < image.height() && !drawn; ++y)
                    for (int x = 0; x < image.width() && !drawn; ++x)
                        drawn = qAlpha(image.pixel(x, y)) > 0;
                EXPECT_TRUE(drawn) << path.toStdString() << " at " << size;
            }
        }
    EXPECT_FALSE(AppIcon().pixmap(64, 64).isNull());
}

}  // namespace
}  // namespace mirabel

namespace mirabel {
namespace {

// Clicks the first link whose text is text, as the user would.
bool ClickLink(QTextBrowser* browser, const QString& text) {
    // Finds the first occurrence of the text, whether it is a link or not. True therefore means
    // that a click was sent, not that anything was followed, and callers check the effect
    // themselves.
    const QTextCursor found = browser->document()->find(text);
    if (found.isNull()) return false;
    QTextCursor inside(browser->document());
    // One character in: at the very start the caret sits on the link's edge, where a click could
    // land beside it.
    inside.setPosition(found.selectionStart() + 1);
    browser->ensureCursorVisible();
    browser->setTextCursor(inside);
    // Scrolls the caret into view and has to come before cursorRect, whose result changes with the
    // scroll position.
    browser->ensureCursorVisible();
    // cursorRect is in viewport coordinates, so the click goes to the viewport and not to the
    // browser widget.
    const QPoint at = browser->cursorRect(inside).center();
    QTest::mouseClick(browser->viewport(), Qt::LeftButton, {}, at);
    return true;
}

TEST_F(MainFrameTest, WithoutADesktopProgramHelpOpensTheGuideInItsOwnWindow) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString guide = dir.filePath(QStringLiteral("index.html"));
    {
        // The inner block closes the file, which writes its buffer out before anything opens the
        // guide.
        QFile file(guide);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QString filler;
        // 80 paragraphs push the "keys" heading below the visible part, so that jumping to it has
        // to scroll.
        for (int i = 0; i < 80; ++i) filler += QStringLiteral("<p>Line %1</p>").arg(i);
        file.write(
            QStringLiteral("<html><head><title>Guide Title</title></head><body><h1>Guide</h1>"
                           "<p><a href=\"#keys\">Keyboard shortcuts</a> and "
                           "<a href=\"https://example.invalid/more\">More online</a></p>%1"
                           "<h2 id=\"keys\">Keys</h2><p>F1 opens help.</p></body></html>")
                .arg(filler)
                .toUtf8());
    }
    frame->SetHelpFile(guide);
    QList<QUrl> desktop;
    bool desktopWorks = true;
    // Records each address and answers with desktopWorks, so the test can switch from a working
    // desktop to a failing one without installing another callback.
    frame->SetOpenWithDesktop([&](const QUrl& url) {
        desktop << url;
        return desktopWorks;
    });
    frame->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(frame.get()));

    // A desktop that opens the guide: no window of our own.
    QTest::keyClick(frame.get(), Qt::Key_F1);
    ASSERT_EQ(desktop.size(), 1);
    EXPECT_EQ(desktop.at(0), QUrl::fromLocalFile(guide));
    // The desktop accepted the guide, so the help window must not even have been created.
    EXPECT_EQ(frame->helpWindow(), nullptr);

    // None that can: the guide shows in the help window, titled after it.
    desktopWorks = false;
    QTest::keyClick(frame.get(), Qt::Key_F1);
    CHelpWindow* help = frame->helpWindow();
    ASSERT_NE(help, nullptr);
    EXPECT_TRUE(help->isVisible());
    // It is a top-level window of its own, not a dock or a child inside the frame.
    EXPECT_TRUE(help->isWindow());
    EXPECT_EQ(help->windowTitle(), QStringLiteral("Guide Title"));
    QTextBrowser* browser = help->browser();
    EXPECT_TRUE(browser->toPlainText().startsWith(QStringLiteral("Guide")));
    // Nothing has been visited before the guide, so there is no page to go back to.
    EXPECT_FALSE(help->backButton()->isEnabled());
    QApplication::processEvents();

    // A link inside the guide scrolls to its place; Back returns; a web link goes to the desktop.
    const int top = browser->verticalScrollBar()->value();
    ASSERT_TRUE(ClickLink(browser, QStringLiteral("Keyboard shortcuts")));
    QApplication::processEvents();
    EXPECT_EQ(browser->source().fragment(), QStringLiteral("keys"));
    // The fragment alone would only show that the address changed; the scroll bar shows that the
    // page moved.
    EXPECT_GT(browser->verticalScrollBar()->value(), top);
    EXPECT_TRUE(help->backButton()->isEnabled());
    QTest::mouseClick(help->backButton(), Qt::LeftButton);
    EXPECT_EQ(browser->source().fragment(), QString());
    // Drops the requests made by the F1 presses, so that the count below covers the web link
    // alone.
    desktop.clear();
    ASSERT_TRUE(ClickLink(browser, QStringLiteral("More online")));
    ASSERT_EQ(desktop.size(), 1);
    EXPECT_EQ(desktop.at(0), QUrl(QStringLiteral("https://example.invalid/more")));
    // desktopWorks is still false here, and yet the browser stays on the guide and does not try to
    // load the web address itself.
    EXPECT_EQ(browser->source(), QUrl::fromLocalFile(guide));

    // Help again brings back the same window.
    commands.Execute(cmd::kHelpTopics);
    // The desktop still refuses, so the command takes the window route again and has to reuse the
    // window already there.
    EXPECT_EQ(frame->helpWindow(), help);
}

TEST_F(MainFrameTest, OptionsPanelShowsThePageTheToolAsksFor) {
    EXPECT_EQ(frame->optionsPanel(), nullptr);
    EXPECT_FALSE(commands.HasHandler(cmd::kViewOptionsPanel)) << "no panel, no toggle";
    frame->ShowOptionsPage(2, 1);  // nothing to show yet; nothing breaks

    QList<int> selectionParams, shapeParams, layoutParams;
    // Indexed by page kind, 1 to 7; slot 0 stays null.
    QWidget* pages[8] = {};
    for (int kind = 1; kind <= 7; ++kind) {
        pages[kind] = new QWidget;
        // Every page gets its own width, 101 to 107, so the centring check at the end can tell
        // them apart.
        pages[kind]->setFixedSize(100 + kind, 50);
        // Stays empty for kinds 3, 4, 6 and 7, so showing page 6 below also checks that a page
        // without a setter is accepted.
        std::function<void(int)> setter;
        if (kind == 1) setter = [&](int p) { layoutParams << p; };
        if (kind == 2) setter = [&](int p) { selectionParams << p; };
        if (kind == 5) setter = [&](int p) { shapeParams << p; };
        frame->InstallOptionsPage(kind, pages[kind], setter);
    }
    COptionsPanelBar* panel = frame->optionsPanel();
    // The panel did not exist before; installing pages created it, together with its dock place
    // and its toggle.
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->windowTitle(), QStringLiteral("Options Panel"));
    EXPECT_EQ(frame->dockWidgetArea(panel), Qt::RightDockWidgetArea);
    EXPECT_TRUE(commands.HasHandler(cmd::kViewOptionsPanel));
    QApplication::processEvents();
    // Only the first page shows at first.
    for (int kind = 1; kind <= 7; ++kind) EXPECT_EQ(pages[kind]->isVisible(), kind == 1) << kind;

    struct Step {
        int kind, parameter;
        int shown;  // 0: none
    } const steps[] = {{2, 1, 2}, {2, 0, 2}, {5, 1, 5}, {0, 0, 0}, {6, 9, 6}, {1, 4, 1}};
    // Kind 2 comes twice, so its second parameter has to arrive although the page does not change.
    // Kind 0 hides every page, and kind 6 then shows one again. The call made before any page
    // existed must not be replayed, or selectionParams would hold an extra 1.
    for (const Step& s : steps) {
        frame->ShowOptionsPage(s.kind, s.parameter);
        for (int kind = 1; kind <= 7; ++kind)
            EXPECT_EQ(pages[kind]->isVisible(), kind == s.shown) << s.kind << " page " << kind;
    }
    // The parameter reaches only the selection and shape pages.
    EXPECT_EQ(selectionParams, (QList<int>{1, 0}));
    EXPECT_EQ(shapeParams, (QList<int>{1}));
    // Page 1 has a setter and was shown with parameter 4, so the empty list shows that the choice
    // is made by kind and not by whether a setter exists.
    EXPECT_TRUE(layoutParams.isEmpty());

    // Pages sit at the top, centred, again after a resize.
    QWidget* area = panel->widget();
    area->resize(300, 400);
    QApplication::processEvents();
    // Integer division rounds down: 199 / 2 puts page 1 at x = 99, and 193 / 2 puts page 7 at 96.
    EXPECT_EQ(pages[1]->pos(), QPoint((300 - 101) / 2, 0));
    // Page 7 is hidden at this point, so hidden pages have to be placed too and are already
    // centred when they next appear.
    EXPECT_EQ(pages[7]->pos(), QPoint((300 - 107) / 2, 0));
}

}  // namespace
}  // namespace mirabel

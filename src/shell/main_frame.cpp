/*
 * Ties a command table to the menus, toolbars, document tabs and docking panels of one main
 * window. Handlers registered in the table decide which commands are shown; a change of handlers
 * queues one rebuild of both menu sets and the toolbars. Frames reported by a watched template
 * switch between the two sets through noDocument_, and each such change also refreshes the title
 * and the commands' state. Closing runs through closeEvent, which may be refused, and hands the
 * two colours over a single time.
 */
#include "shell/main_frame.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QDockWidget>
#include <QFileInfo>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QStatusTipEvent>
#include <QTabBar>
#include <QTimer>
#include <QToolBar>
#include <QUrl>

#include "controls/color_button.h"
#include "controls/progress_status_bar.h"
#include "platform/framework/child_frame.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "platform/framework/doc_template.h"
#include "platform/framework/document.h"
#include "platform/framework/message_box.h"
#include "shell/help_window.h"
#include "shell/menu_table.h"
#include "shell/options_panel.h"
#include "shell/shell_icons.h"

namespace mirabel {

namespace {

const char kIdleMessage[] = "Ready";

}  // namespace

// The table is used without a null check and must be valid from the start. The order of the steps
// matters: the toolbars and status bar must exist before RegisterFrameCommands makes toggles for
// them, and the handlersChanged connection comes after those registrations because the menus are
// then built directly.
CMainFrame::CMainFrame(CommandTable* commands, QWidget* parent)
    : QMainWindow(parent),
      commands_(commands),
      openWithDesktop_([](const QUrl& url) { return QDesktopServices::openUrl(url); }) {
    setObjectName(QStringLiteral("mainFrame"));
    qRegisterMetaType<CChildFrame*>();
    setWindowIcon(AppIcon());
    setDockOptions(QMainWindow::AnimatedDocks | QMainWindow::AllowTabbedDocks);

    mdi_ = new QMdiArea(this);
    mdi_->setViewMode(QMdiArea::TabbedView);
    mdi_->setDocumentMode(true);
    mdi_->setTabsClosable(true);
    mdi_->setTabsMovable(true);
    // Tabs as wide as their titles, not stretched across the window.
    if (auto* tabs = mdi_->findChild<QTabBar*>()) tabs->setExpanding(false);
    setCentralWidget(mdi_);

    // Prompts and tooltips of every command in the tables.
    for (int id : MainToolbarCommands()) commands_->SetPrompt(id, CommandPrompt(id));
    for (int id : DrawingToolbarCommands()) commands_->SetPrompt(id, CommandPrompt(id));
    for (const auto* defs : {&NoDocumentMenus(), &DocumentMenus()})
        for (const MenuDef& menu : *defs)
            for (const MenuItemDef& item : menu.items) {
                if (item.kind == MenuItemKind::Command)
                    commands_->SetPrompt(item.id, CommandPrompt(item.id));
                for (const MenuItemDef& child : item.children)
                    commands_->SetPrompt(child.id, CommandPrompt(child.id));
            }
    for (const Accelerator& accel : Accelerators()) {
        QAction* action = commands_->Action(accel.id);
        // Keys are appended to those the action already has, so a command listed with two
        // accelerators answers to both.
        QList<QKeySequence> keys = action->shortcuts();
        keys.append(accel.keys);
        action->setShortcuts(keys);
        action->setShortcutContext(Qt::WindowShortcut);
        addAction(action);  // accelerators work whether or not a menu shows the command
    }

    // Created in this order: menus (built below), toolbars with the colour buttons, panels as
    // they arrive, the status bar last.
    CreateToolbars();
    status_ = new CProgressStatusBar(this);
    setStatusBar(status_);
    status_->SetMessageText(QString::fromLatin1(kIdleMessage));

    RegisterFrameCommands();
    // Qt also sends this signal with a null window when no subwindow is active. The cast then
    // fails and the menu set stays as it is, but the title and the commands are still refreshed.
    connect(mdi_, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow* sub) {
        if (auto* frame = qobject_cast<CChildFrame*>(sub)) {
            if (noDocument_) {
                noDocument_ = false;
                ShowMenuSet();
            }
            emit childFrameActivated(frame);
        }
        UpdateTitle();
        commands_->UpdateAll();
    });
    // Handlers tend to arrive in groups, so the rebuild waits for the event loop: ten changes in a
    // row queue one timer and give one rebuild. If RebuildMenus runs directly in the meantime it
    // clears the flag, and the timer then finds nothing to do.
    connect(commands_, &CommandTable::handlersChanged, this, [this] {
        if (rebuildQueued_) return;
        rebuildQueued_ = true;
        QTimer::singleShot(0, this, [this] {
            if (rebuildQueued_) RebuildMenus();
        });
    });
    RebuildMenus();
    UpdateTitle();
    // Mouse gestures and keys in the view change what the commands may do (a selection made, an
    // action recorded) without running a command: the update rules run again after each.
    qApp->installEventFilter(this);
}

// The colours are read here because the colour buttons, being child widgets, are still alive at
// this point; they are destroyed after this body ends. StoreColorsOnce does nothing if closeEvent
// has already stored them.
CMainFrame::~CMainFrame() {
    StoreColorsOnce();
    // Frames still open go with the window; they must not call back into it while it is
    // being taken apart.
    mdi_->disconnect(this);
    for (QMdiSubWindow* sub : mdi_->subWindowList()) sub->disconnect(this);
}

CDocument* CMainFrame::ActiveDocument() const {
    CChildFrame* frame = ActiveFrame();
    return frame ? frame->document() : nullptr;
}

// Tries the area's active window, then its current one, then the activation history. Each
// candidate must be a CChildFrame and not the one in leaving_, so callers reacting to a frame's
// destruction get another frame or null.
CChildFrame* CMainFrame::ActiveFrame() const {
    auto usable = [this](QMdiSubWindow* sub) {
        auto* frame = qobject_cast<CChildFrame*>(sub);
        return frame && frame != leaving_ ? frame : nullptr;
    };
    if (CChildFrame* frame = usable(mdi_->activeSubWindow())) return frame;
    if (CChildFrame* frame = usable(mdi_->currentSubWindow())) return frame;
    // A frame added before the window was ever active (the picture of the start-up) is never
    // activated by the area; the one most recently activated, or else the newest, is the one
    // the user sees.
    const QList<QMdiSubWindow*> order = mdi_->subWindowList(QMdiArea::ActivationHistoryOrder);
    // The history lists the most recently activated window last, so it is walked from the back.
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (CChildFrame* frame = usable(*it)) return frame;
    return nullptr;
}

// Must be called for a template before it creates frames, since the connections to a frame and its
// document are made only when frameCreated arrives.
void CMainFrame::WatchTemplate(CDocTemplate* docTemplate) {
    docTemplate->SetMdiArea(mdi_);
    connect(docTemplate, &CDocTemplate::frameCreated, this, [this](CChildFrame* frame) {
        connect(frame, &CChildFrame::frameDestroying, this, [this](CChildFrame* dying) {
            // From here on the frame no longer counts as the active one.
            leaving_ = dying;
            emit childFrameDestroying(dying);
            // The pointer's position belonged to the picture that is going.
            status_->SetCoordinatesText(QString());
            // The last document is going: back to the menus without a document.
            const QList<QMdiSubWindow*> subs = mdi_->subWindowList();
            // The dying frame may still be in the area's list, so it is left out of the count.
            // With only that frame listed, othersLeft is false and the menus switch; with a second
            // child frame they stay.
            const bool othersLeft = std::any_of(
                subs.begin(), subs.end(),
                [dying](QMdiSubWindow* s) { return s != dying && qobject_cast<CChildFrame*>(s); });
            if (!othersLeft && !noDocument_) {
                noDocument_ = true;
                ShowMenuSet();
            }
            UpdateTitle();
            commands_->UpdateAll();
        });
        connect(frame, &QWidget::windowTitleChanged, this, &CMainFrame::UpdateTitle);
        if (CDocument* document = frame->document())
            connect(document, &CDocument::modifiedChanged, this, &CMainFrame::UpdateTitle);
        // The menus switch as soon as the frame is created, without waiting for an activation that
        // may not come.
        if (noDocument_) {
            noDocument_ = false;
            ShowMenuSet();
        }
    });
    // The frame is in the area now: it may be the one shown even though nothing activated it.
    connect(docTemplate, &CDocTemplate::documentOpened, this, [this] {
        UpdateTitle();
        commands_->UpdateAll();
    });
}

void CMainFrame::AddPanel(int toggleId, QDockWidget* panel, Qt::DockWidgetArea area) {
    panel->setParent(this);
    panel->setAllowedAreas(Qt::AllDockWidgetAreas);
    addDockWidget(area, panel);
    RegisterToggle(toggleId, panel);
}

void CMainFrame::InstallOptionsPage(int kind, QWidget* page,
                                    std::function<void(int)> setParameter) {
    // The panel is created on the first call only; later calls add their page to the same panel.
    // The kind is cast unchecked, so it must be a value of OptionsPage.
    if (!options_) {
        options_ = new COptionsPanelBar(this);
        AddPanel(cmd::kViewOptionsPanel, options_, Qt::RightDockWidgetArea);
    }
    options_->SetPage(static_cast<OptionsPage>(kind), page, std::move(setParameter));
}

void CMainFrame::ShowOptionsPage(int kind, int parameter) {
    if (options_) options_->ShowOptionsPage(static_cast<OptionsPage>(kind), parameter);
}

// FillMenu leaves out the recent-file section while no opener is set, so the menus must be rebuilt
// for it to appear or go.
void CMainFrame::SetOpenRecent(std::function<bool(const QString&)> open) {
    openRecent_ = std::move(open);
    RebuildMenus();
}

void CMainFrame::SetStoreColors(std::function<void(int, int)> store) {
    storeColors_ = std::move(store);
}

void CMainFrame::SetCanClose(std::function<bool()> canClose) { canClose_ = std::move(canClose); }

CHelpWindow* CMainFrame::helpWindow() const { return help_.data(); }

void CMainFrame::SetOpenWithDesktop(std::function<bool(const QUrl&)> open) {
    // An empty function is ignored, which keeps openWithDesktop_ callable; OpenHelp calls it
    // without a test.
    if (open) openWithDesktop_ = std::move(open);
}

// The desktop is tried on each call, and the program's own window is the fallback. True means that
// one of the two took the guide; each failure shows its message here, so callers need not report
// it.
bool CMainFrame::OpenHelp() {
    if (helpFile_.isEmpty() || !QFileInfo(helpFile_).isFile()) {
        AppMessageBox(QStringLiteral("Unable to open help file %1.").arg(helpFile_), QString(),
                      MessageIcon::Error, MessageButtons::Ok, this);
        return false;
    }
    if (openWithDesktop_(QUrl::fromLocalFile(helpFile_))) return true;
    // No program on this desktop opens the guide: show it in our own window.
    if (!help_) {
        help_ = new CHelpWindow(this);
        // Closing the window deletes it and the QPointer turns null, so the next request builds a
        // new one. While it is still open it is only raised, and the page being read stays.
        help_->setAttribute(Qt::WA_DeleteOnClose);
        help_->SetOpenExternal([this](const QUrl& url) { return openWithDesktop_(url); });
        if (!help_->Load(helpFile_)) {
            // Deleting the window also clears help_, so a later call starts afresh instead of
            // showing an empty window.
            delete help_.data();
            AppMessageBox(QStringLiteral("Unable to open help file %1.").arg(helpFile_), QString(),
                          MessageIcon::Error, MessageButtons::Ok, this);
            return false;
        }
    }
    help_->show();
    help_->raise();
    help_->activateWindow();
    return true;
}

void CMainFrame::CreateToolbars() {
    mainBar_ = new QToolBar(QStringLiteral("Main Toolbar"), this);
    mainBar_->setObjectName(QStringLiteral("mainToolbar"));
    mainBar_->setIconSize(QSize(24, 24));
    mainBar_->setAllowedAreas(Qt::AllToolBarAreas);
    addToolBar(Qt::TopToolBarArea, mainBar_);

    drawBar_ = new QToolBar(QStringLiteral("Drawing Toolbar"), this);
    drawBar_->setObjectName(QStringLiteral("drawingToolbar"));
    drawBar_->setIconSize(QSize(16, 16));
    drawBar_->setAllowedAreas(Qt::TopToolBarArea);
    // The break puts the drawing toolbar on a row of its own below the main one.
    addToolBarBreak(Qt::TopToolBarArea);
    addToolBar(Qt::TopToolBarArea, drawBar_);

    // Each colour button sits 10 pixels into a 110-pixel slot at the end of the toolbar.
    auto makeSlot = [this](CColorButton*& button, const QString& name, const QString& tip) {
        auto* holder = new QWidget(drawBar_);
        holder->setFixedSize(110, 24);
        button = new CColorButton(holder);
        button->setObjectName(name);
        button->setGeometry(10, 1, 100, 22);
        button->setStatusTip(tip);
        return holder;
    };
    // addWidget returns the action that stands for the slot in the toolbar. These actions are kept
    // so that RebuildMenus can tell the slots from command buttons and FillToolbar can insert in
    // front of them.
    colorSlots_.append(drawBar_->addWidget(
        makeSlot(fore_, QStringLiteral("foreColor"), QStringLiteral("Foreground color"))));
    colorSlots_.append(drawBar_->addWidget(
        makeSlot(back_, QStringLiteral("backColor"), QStringLiteral("Background color"))));
    back_->SetColorRef(0xFFFFFF);
}

void CMainFrame::RegisterToggle(int id, QWidget* bar) {
    // The handlers live in the command table and may outlast the bar. With a guarded pointer the
    // command then does nothing and shows no check mark.
    QPointer<QWidget> target(bar);
    commands_->Register(
        // isHidden, not isVisible: the check mark must be right before the window first shows.
        id,
        [target] {
            if (target) target->setVisible(target->isHidden());
        },
        [target](CommandUi& ui) { ui.SetCheck(target && !target->isHidden()); });
    QAction* action = commands_->Action(id);
    action->setCheckable(true);
}

void CMainFrame::RegisterFrameCommands() {
    RegisterToggle(cmd::kViewMainToolbar, mainBar_);
    RegisterToggle(cmd::kViewDrawingToolbar, drawBar_);
    RegisterToggle(cmd::kViewStatusBar, status_);
    // A bar hidden by other means (its context menu) keeps its check mark honest.
    for (QToolBar* bar : {mainBar_, drawBar_})
        connect(bar, &QToolBar::visibilityChanged, commands_, &CommandTable::UpdateAll);

    commands_->Register(cmd::kHelpTopics, [this] { OpenHelp(); });
    commands_->Register(cmd::kContextHelp, [this] { OpenHelp(); });

    // Close the active document's window, asking first when it has unsaved changes.
    commands_->Register(
        cmd::kFileClose,
        [this] {
            if (CChildFrame* frame = ActiveFrame()) frame->close();
        },
        [this](CommandUi& ui) { ui.Enable(ActiveFrame() != nullptr); });

    // One enabling rule serves the three window commands: they need at least one subwindow,
    // minimised or not.
    auto hasFrames = [this](CommandUi& ui) { ui.Enable(!mdi_->subWindowList().isEmpty()); };
    commands_->Register(
        cmd::kWindowCascade, [this] { mdi_->cascadeSubWindows(); }, hasFrames);
    commands_->Register(
        cmd::kWindowTile, [this] { mdi_->tileSubWindows(); }, hasFrames);
    commands_->Register(
        cmd::kWindowArrange, [this] { ArrangeIcons(); }, hasFrames);
}

void CMainFrame::ArrangeIcons() {
    // Minimised frames line up along the bottom edge of the area, left to right.
    int x = 0;
    // In a viewport 600 high, two minimised frames of 160 by 30 go to (0, 570) and (160, 570).
    // Other frames are skipped and take up no space in the row.
    for (QMdiSubWindow* sub : mdi_->subWindowList()) {
        if (!sub->isMinimized()) continue;
        const QSize size = sub->size();
        sub->move(x, mdi_->viewport()->height() - size.height());
        x += size.width();
    }
}

// The one test for menus and toolbars alike: a command without a handler is left out, not greyed.
bool CMainFrame::ShouldShow(int id) const { return commands_->HasHandler(id); }

// Adds the items in table order and calls itself for submenus. Commands without a handler are
// dropped, so separators are judged by what was really added.
void CMainFrame::FillMenu(QMenu* menu, const std::vector<MenuItemDef>& items) {
    auto lastIsSeparator = [menu] {
        const QList<QAction*> actions = menu->actions();
        return actions.isEmpty() || actions.last()->isSeparator();
    };
    for (const MenuItemDef& item : items) {
        switch (item.kind) {
            case MenuItemKind::Separator:
                // A separator is skipped at the top of a menu or right after another one. For A,
                // separator, a command without handler, separator, B, the result is A, one
                // separator, B.
                if (!lastIsSeparator()) menu->addSeparator();
                break;
            case MenuItemKind::Command: {
                if (!ShouldShow(item.id)) break;
                QAction* action = commands_->Action(item.id);
                QString text = QString::fromUtf8(item.text);
                const QString shortcut = QString::fromLatin1(item.shortcut);
                // Shortcut texts that are not accelerators are only shown.
                if (!shortcut.isEmpty() && action->shortcuts().isEmpty())
                    text += QLatin1Char('\t') + shortcut;
                // The text is built anew from the table each time, so a rebuild does not add the
                // tab and shortcut twice. Qt shows what follows the tab in the shortcut column.
                action->setText(text);
                if (action->icon().isNull()) action->setIcon(CommandIcon(item.id));
                menu->addAction(action);
                break;
            }
            case MenuItemKind::Submenu: {
                auto* sub = new QMenu(menu);
                FillMenu(sub, item.children);
                // A submenu is filled before it is attached, so one whose commands all lack
                // handlers can be dropped. As this happens at each level, a parent left with
                // nothing goes too.
                if (sub->actions().isEmpty()) {
                    delete sub;
                    break;
                }
                QString title = QString::fromUtf8(item.text);
                if (*item.shortcut) title += QLatin1Char('\t') + QString::fromLatin1(item.shortcut);
                sub->setTitle(title);
                menu->addMenu(sub);
                break;
            }
            case MenuItemKind::RecentFiles: {
                if (!openRecent_) break;
                // An invisible anchor: the entries go in front of it each time the menu opens.
                auto* marker = new QAction(menu);
                marker->setVisible(false);
                menu->addAction(marker);
                recentMarkers_.insert(menu, marker);
                // The list is refreshed on each opening because files may have been added or
                // removed since; the direct call below fills it for the first time.
                connect(menu, &QMenu::aboutToShow, this,
                        [this, menu] { RefreshRecentFiles(menu); });
                RefreshRecentFiles(menu);
                break;
            }
        }
    }
    // No separator at the end.
    while (!menu->actions().isEmpty() && menu->actions().last()->isSeparator())
        menu->removeAction(menu->actions().last());
}

// Replaces the entries added last time with ones for the current list, placed before the menu's
// marker. A menu without a marker is left alone.
void CMainFrame::RefreshRecentFiles(QMenu* menu) {
    QAction* marker = recentMarkers_.value(menu);
    if (!marker) return;
    for (QAction* old : recentActions_.take(menu)) {
        menu->removeAction(old);
        // Deletion waits for the event loop, so an action still delivering a signal is not
        // destroyed in the middle of it.
        old->deleteLater();
    }
    QList<QAction*> added;
    const QStringList& entries = recent_.entries();
    // An empty list shows a single disabled entry, which has no handler connected.
    if (entries.isEmpty()) {
        auto* none = new QAction(QStringLiteral("Recent File"), menu);
        none->setEnabled(false);
        none->setData(cmd::kFileMruFirst);
        added.append(none);
    }
    for (int i = 0; i < entries.size(); ++i) {
        const QString path = entries.at(i);
        auto* action = new QAction(RecentFileList::MenuText(i, path), menu);
        // The id follows the position: the third entry has i = 2 and carries kFileMruFirst + 2.
        action->setData(cmd::kFileMruFirst + i);
        action->setStatusTip(QStringLiteral("Open this document"));
        // The path is captured by value because Remove changes the list it came from. A file that
        // fails to open leaves the list, and its menu entry goes at the next refresh.
        connect(action, &QAction::triggered, this, [this, path] {
            if (openRecent_ && !openRecent_(path)) recent_.Remove(path);
            commands_->UpdateAll();
        });
        added.append(action);
    }
    menu->insertActions(marker, added);
    recentActions_.insert(menu, added);
}

QList<QMenu*> CMainFrame::BuildMenuSet(const std::vector<MenuDef>& defs) {
    QList<QMenu*> menus;
    for (const MenuDef& def : defs) {
        auto* menu = new QMenu(QString::fromUtf8(def.title), this);
        FillMenu(menu, def.items);
        // A menu with no usable command is deleted and does not reach the menu bar.
        if (menu->actions().isEmpty()) {
            delete menu;
            continue;
        }
        commands_->WatchMenu(menu);
        // findChildren searches all levels, so submenus inside submenus are watched as well.
        for (QMenu* sub : menu->findChildren<QMenu*>()) commands_->WatchMenu(sub);
        menus.append(menu);
    }
    return menus;
}

void CMainFrame::FillToolbar(QToolBar* bar, const std::vector<int>& ids) {
    for (int id : ids) {
        if (!ShouldShow(id)) continue;
        QAction* action = commands_->Action(id);
        if (action->icon().isNull()) action->setIcon(CommandIcon(id));
        if (action->text().isEmpty()) action->setText(action->toolTip());
        // insertAction with a null position appends. On the drawing toolbar the commands go before
        // the first colour slot, which keeps the colour buttons at the end.
        bar->insertAction(colorSlots_.isEmpty() || bar != drawBar_ ? nullptr : colorSlots_.first(),
                          action);
    }
}

// The menu bar and both maps are emptied before the menus are deleted, as the maps are keyed by
// menu pointers that would otherwise dangle. Markers and recent-file actions are children of their
// menus and go with them. Menus are filled before toolbars, so a command found in both already has
// its text when its button is added.
void CMainFrame::RebuildMenus() {
    rebuildQueued_ = false;
    menuBar()->clear();
    recentMarkers_.clear();
    recentActions_.clear();
    qDeleteAll(docMenus_);
    qDeleteAll(emptyMenus_);
    emptyMenus_ = BuildMenuSet(NoDocumentMenus());
    docMenus_ = BuildMenuSet(DocumentMenus());

    // Toolbars: command buttons are rebuilt; the colour slots stay.
    mainBar_->clear();
    for (QAction* action : drawBar_->actions())
        if (!colorSlots_.contains(action)) drawBar_->removeAction(action);
    FillToolbar(mainBar_, MainToolbarCommands());
    FillToolbar(drawBar_, DrawingToolbarCommands());
    ShowMenuSet();
    commands_->UpdateAll();
}

QList<QMenu*> CMainFrame::CurrentMenus() const { return noDocument_ ? emptyMenus_ : docMenus_; }

// Both sets are kept built, so a switch only changes what the menu bar holds; no menu is created
// or deleted.
void CMainFrame::ShowMenuSet() {
    menuBar()->clear();
    for (QMenu* menu : CurrentMenus()) menuBar()->addMenu(menu);
}

QString MainWindowCaption(const QString& documentTitle) {
    // The platform appends nothing (the program sets no display name, so that dialogs keep
    // their own titles); "[*]" is where Qt shows the modified marker.
    const QString app = AppTitle();
    if (documentTitle.isEmpty()) return app;
    return documentTitle + QStringLiteral("[*] \u2014 ") + app;
}

void CMainFrame::UpdateTitle() {
    CDocument* document = ActiveDocument();
    setWindowTitle(MainWindowCaption(document ? document->title() : QString()));
    // Set after the title because Qt shows the modified state through the "[*]" in it. Without a
    // document the caption has no such mark, and the state is false.
    setWindowModified(document && document->IsModified());
}

bool CMainFrame::event(QEvent* event) {
    if (event->type() == QEvent::StatusTip) {
        // Prompts go into our message pane, not over it.
        const QString tip = static_cast<QStatusTipEvent*>(event)->tip();
        // A tip can arrive while the constructor is still running, before the status bar exists.
        // Returning true keeps QMainWindow from showing the tip itself; an empty tip brings back
        // the idle text.
        if (status_)
            status_->SetMessageText(tip.isEmpty() ? QString::fromLatin1(kIdleMessage) : tip);
        return true;
    }
    return QMainWindow::event(event);
}

// Installed on the application, so it sees the events of every object in it. It runs before the
// target has handled the event, when the commands' state is still the old one; hence UpdateSoon
// here and not UpdateAll. The event itself is passed on.
bool CMainFrame::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
        case QEvent::MouseButtonRelease:
        case QEvent::KeyRelease:
        case QEvent::Drop:
            commands_->UpdateSoon();
            break;
        default:
            break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// Three steps, and the first two can keep the window open: the canClose_ callback, then the
// closing of each subwindow. The colours are stored only once the closing is certain, because
// StoreColorsOnce works a single time and a refused close would otherwise fix them too early.
void CMainFrame::closeEvent(QCloseEvent* event) {
    if (canClose_ && !canClose_()) {
        event->ignore();
        return;
    }
    mdi_->closeAllSubWindows();
    if (!mdi_->subWindowList().isEmpty()) {
        // A document asked to stay open.
        event->ignore();
        return;
    }
    StoreColorsOnce();
    QMainWindow::closeEvent(event);
}

// Shared by closeEvent and the destructor, so the colours are also stored when the window is
// destroyed without being closed. The flag is set even if no callback is installed, so one set
// afterwards is not called.
void CMainFrame::StoreColorsOnce() {
    if (colorsStored_) return;
    colorsStored_ = true;
    if (storeColors_) storeColors_(fore_->colorRef(), back_->colorRef());
}

}  // namespace mirabel

// The main window: a multi-document frame with the two menu bars (with and without a document),
// the main and drawing toolbars, the colour buttons, docking panels, document tabs and the
// progress status bar. Menus and toolbars come from the tables in menu_table.h and show only the
// commands that have a handler.
#pragma once

#include <QMainWindow>
#include <QPointer>

#include <functional>

#include "platform/framework/recent_files.h"

class QMdiArea;
class QMenu;
class QToolBar;
class QDockWidget;
class QUrl;

namespace mirabel {

class CChildFrame;
class CColorButton;
class CHelpWindow;
class COptionsPanelBar;
class CDocTemplate;
class CDocument;
class CProgressStatusBar;
class CommandTable;
struct MenuItemDef;
struct MenuDef;

// The main window's caption: the active document's title with the modified marker "[*]", then
// the program's name; the name alone without a document.
QString MainWindowCaption(const QString& documentTitle);

class CMainFrame : public QMainWindow {
    Q_OBJECT
public:
    explicit CMainFrame(CommandTable* commands, QWidget* parent = nullptr);
    ~CMainFrame() override;

    CommandTable* commands() const { return commands_; }
    QMdiArea* mdiArea() const { return mdi_; }
    CProgressStatusBar* progressStatusBar() const { return status_; }
    QToolBar* mainToolbar() const { return mainBar_; }
    QToolBar* drawingToolbar() const { return drawBar_; }
    CColorButton* foreColorButton() const { return fore_; }
    CColorButton* backColorButton() const { return back_; }
    RecentFileList& recentFiles() { return recent_; }

    // True while no document is open.
    bool NoDocument() const { return noDocument_; }
    CDocument* ActiveDocument() const;
    CChildFrame* ActiveFrame() const;

    // Follows the template's frames: menus switch with the first and last document, and the
    // frames' destroy and activate notices are passed on.
    void WatchTemplate(CDocTemplate* docTemplate);

    // A docking panel arriving with its contents; its View toggle gets a handler.
    void AddPanel(int toggleId, QDockWidget* panel, Qt::DockWidgetArea area);

    // The options panel, created (and docked on the right) with its first page.
    void InstallOptionsPage(int kind, QWidget* page, std::function<void(int)> setParameter = {});
    // Shows the page a tool asks for; does nothing before any page is installed.
    void ShowOptionsPage(int kind, int parameter);
    COptionsPanelBar* optionsPanel() const { return options_; }

    // Opening a recent file; the recent-file list shows only when this is set.
    void SetOpenRecent(std::function<bool(const QString& path)> open);
    // Called once, when the window closes, with the two colours.
    void SetStoreColors(std::function<void(int fore, int back)> store);
    // Asked before the window closes (save prompts); false keeps it open.
    void SetCanClose(std::function<bool()> canClose);

    // The user guide; Help Topics, F1 and the Help button open it with the desktop, or in the
    // program's own help window when the desktop cannot open it.
    void SetHelpFile(const QString& path) { helpFile_ = path; }
    const QString& helpFile() const { return helpFile_; }
    bool OpenHelp();
    CHelpWindow* helpWindow() const;
    // How a file or web address is handed to the desktop (tests replace it).
    void SetOpenWithDesktop(std::function<bool(const QUrl&)> open);

    // Rebuilds both menu bars and the toolbars from the tables and the registered handlers.
    void RebuildMenus();
    // The top-level menus of the set in use (for tests and the status texts).
    QList<QMenu*> CurrentMenus() const;
    QList<QMenu*> DocumentMenuSet() const { return docMenus_; }
    QList<QMenu*> NoDocumentMenuSet() const { return emptyMenus_; }

signals:
    // A child frame is being destroyed / was activated.
    void childFrameDestroying(mirabel::CChildFrame* frame);
    void childFrameActivated(mirabel::CChildFrame* frame);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateToolbars();
    void RegisterFrameCommands();
    void RegisterToggle(int id, QWidget* bar);
    QList<QMenu*> BuildMenuSet(const std::vector<MenuDef>& defs);
    void FillMenu(QMenu* menu, const std::vector<MenuItemDef>& items);
    void FillToolbar(QToolBar* bar, const std::vector<int>& ids);
    void RefreshRecentFiles(QMenu* menu);
    void ShowMenuSet();
    void StoreColorsOnce();
    void UpdateTitle();
    void ArrangeIcons();
    bool ShouldShow(int id) const;

    CommandTable* commands_;
    QMdiArea* mdi_ = nullptr;
    CProgressStatusBar* status_ = nullptr;
    QToolBar* mainBar_ = nullptr;
    QToolBar* drawBar_ = nullptr;
    CColorButton* fore_ = nullptr;
    CColorButton* back_ = nullptr;
    COptionsPanelBar* options_ = nullptr;
    QList<QAction*> colorSlots_;
    QList<QMenu*> docMenus_;
    QList<QMenu*> emptyMenus_;
    QHash<QMenu*, QAction*> recentMarkers_;
    QHash<QMenu*, QList<QAction*>> recentActions_;
    RecentFileList recent_;
    std::function<bool(const QString&)> openRecent_;
    std::function<void(int, int)> storeColors_;
    std::function<bool()> canClose_;
    QString helpFile_;
    QPointer<CHelpWindow> help_;
    std::function<bool(const QUrl&)> openWithDesktop_;
    // The frame being destroyed: it no longer counts as the active one.
    QPointer<CChildFrame> leaving_;
    bool noDocument_ = true;
    bool colorsStored_ = false;
    bool rebuildQueued_ = false;
};

}  // namespace mirabel

// The "Objects Panel" docking bar: the page on top and the list below it, taking the rest of
// the bar. One bar serves every document; it shows the active one and is empty and disabled
// while no document is open.
#pragma once

#include <QDockWidget>

namespace mirabel {

struct AppSettings;
class CMirabelDoc;
class CObjectPanelPage;
class CObjectsListView;
class CommandTable;

class CObjectsPanelBar : public QDockWidget {
    Q_OBJECT
public:
    // The commands table re-runs its rules after every change made in the panel; it may be
    // null.
    CObjectsPanelBar(AppSettings* settings, CommandTable* commands, QWidget* parent = nullptr);

    CObjectPanelPage* page() const { return page_; }
    CObjectsListView* list() const { return list_; }

    // A document's window became active.
    void DocumentActivated(CMirabelDoc* document);
    // The last document's window went: the list empties and the page is disabled.
    void DocumentsClosed();

private:
    CObjectPanelPage* page_;
    CObjectsListView* list_;
    CommandTable* commands_;
    bool noDocument_ = false;
};

}  // namespace mirabel

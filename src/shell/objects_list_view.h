// The list of the objects panel: one row per object of the shown document, top of the stack
// first, each with its thumbnail, eye, lock and properties boxes and its name (with position
// and size when details are shown). Selecting rows selects the objects; the boxes toggle
// visibility and lock or ask for the properties dialog, each change one undoable action.
#pragma once

#include <QListWidget>
#include <QPointer>

#include <vector>

#include "model/image_object.h"
#include "model/ref_object.h"

class QMenu;

namespace mirabel {

struct AppSettings;
class CMirabelDoc;

// The selected rows' count and common transparency: the value they share, -1 when they differ,
// -2 when nothing is selected.
struct SelectionSummary {
    int count = 0;
    int transparency = -2;
};

class CObjectsListView : public QListWidget {
    Q_OBJECT
public:
    explicit CObjectsListView(AppSettings* settings, QWidget* parent = nullptr);
    ~CObjectsListView() override;

    // Shows the document (none: an empty list) and refills.
    void SetDocument(CMirabelDoc* document);
    CMirabelDoc* document() const;

    // Rebuilds the rows from the picture; with "Visible only", hidden objects get no row and
    // lose their selected mark.
    void Refill();
    // Rows follow the objects' flags, marks and pixels; refills when the listed objects changed.
    void Refresh();
    void RefreshIfDocument(CMirabelDoc* document);
    void InvalidateIfDocument(CMirabelDoc* document);
    // Mirror a selection made in the view, without touching the document.
    void ClearListSelection();
    void SetItemSelection(CImageObject* object, bool selected);
    // Repaints the rows of the visible selected objects (their details follow a move).
    void RedrawSelectedVisibleRows();
    SelectionSummary Summary() const;
    // Sends the summary to the page (selectionSummaryChanged).
    void NotifySelectionSummary();

    int thumbnailSize() const;
    // The size option (0 .. 5): rows are measured again.
    void SetThumbnailSize(int k);

    // The transparency field's value for every selected object, as one action.
    void ApplyTransparency(int value);
    // The commands menu at a global position; it deletes itself when closed.
    QMenu* PopupCommandsMenu(const QPoint& globalPos);

    int rowCount() const { return static_cast<int>(rows_.size()); }
    CImageObject* ObjectAt(int row) const;
    int RowOf(const CImageObject* object) const;
    // The row's rectangle in viewport coordinates, at least as wide as the viewport.
    QRect RowRect(int row) const;

signals:
    void selectionSummaryChanged(int count, int transparency);
    // The properties box of a row was clicked.
    void propertiesRequested(mirabel::CImageObject* object);
    // Something the command rules look at changed (selection, flags, the stack).
    void objectsChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    bool viewportEvent(QEvent* event) override;

private:
    bool ShowAll() const;
    bool ShowDetails() const;
    std::vector<CImageObject*> ListedObjects() const;
    bool HandleBoxPress(const QPoint& pos);
    void ToggleVisibility(int row);
    void ToggleLock(int row);
    std::vector<int> SelectedRows() const;
    void SyncSelectionFromMarks();
    void OnSelectionChanged();
    void PaintRow(QPainter& painter, int row, const QRect& rect, bool selected) const;

    AppSettings* settings_;
    QPointer<CMirabelDoc> doc_;
    std::vector<QMetaObject::Connection> docConnections_;
    std::vector<RefPtr<CImageObject>> rows_;
    bool syncing_ = false;
    bool boxPress_ = false;
};

}  // namespace mirabel

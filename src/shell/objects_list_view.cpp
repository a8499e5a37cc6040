/*
 * Shows the document's objects as painted rows and carries the selection both ways between the
 * rows and the marks on the objects. rows_ holds a reference to each listed object at the index of
 * its list item, so the two must be filled together. Document signals come in through Refill,
 * Refresh or SyncSelectionFromMarks; the user's selection goes out through OnSelectionChanged, and
 * syncing_ keeps the first from setting off the second. Presses on the three boxes of a row are
 * handled before the base class sees them. Changes to visibility, lock and transparency are handed
 * to the document as actions that hold the old values.
 */
#include "shell/objects_list_view.h"

#include <QHelpEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QToolTip>

#include <algorithm>

#include "document/mirabel_doc.h"
#include "document/object_commands.h"
#include "platform/settings/settings.h"
#include "shell/object_row.h"
#include "shell/panel_icons.h"
#include "undo/object_actions.h"

namespace mirabel {

namespace {

int ClampSize(int k) { return std::clamp(k, 0, kThumbnailSizeOptions - 1); }

void SetMark(CImageObject& o, bool selected) {
    if (o.Buffer()) o.Buffer()->SetSelected(selected);
}

// The double frame of a box: the top-left lines darker than the face by (82, 85, 82), the
// bottom-right lines lighter by the same amounts, the inner frame one pixel inside.
void DrawBoxFrame(QPainter& p, QRect box, const QColor& face) {
    // Clamped because QColor turns invalid outside 0 .. 255: a face of 240 gives 158 for the dark
    // red and 255, not 322, for the light red.
    const QColor dark(std::max(face.red() - 82, 0), std::max(face.green() - 85, 0),
                      std::max(face.blue() - 82, 0));
    const QColor light(std::min(face.red() + 82, 255), std::min(face.green() + 85, 255),
                       std::min(face.blue() + 82, 255));
    for (int i = 0; i < 2; ++i) {
        const QRect r = box.adjusted(i, i, -i, -i);
        p.setPen(dark);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        p.setPen(light);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
    }
}

}  // namespace

CObjectsListView::CObjectsListView(AppSettings* settings, QWidget* parent)
    : QListWidget(parent), settings_(settings) {
    setObjectName(QStringLiteral("objectsList"));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setUniformItemSizes(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFrameShape(QFrame::StyledPanel);
    setDragEnabled(false);
    setMouseTracking(true);
    // This also fires when the code below changes the selection; syncing_ tells those cases apart.
    connect(this, &QListWidget::itemSelectionChanged, this, &CObjectsListView::OnSelectionChanged);
}

CObjectsListView::~CObjectsListView() {
    // Cut first, so that a document signal during teardown cannot reach members that are already
    // gone.
    for (const auto& c : docConnections_) disconnect(c);
}

CMirabelDoc* CObjectsListView::document() const { return doc_.data(); }

bool CObjectsListView::ShowAll() const { return !settings_ || settings_->ShowAllItems != 0; }
bool CObjectsListView::ShowDetails() const { return !settings_ || settings_->ShowDetails != 0; }

int CObjectsListView::thumbnailSize() const {
    return settings_ ? ClampSize(settings_->ThumbnailSizeOption) : 1;
}

// Each item carries its size hint from the last Refill, so a new size needs the rows built again.
void CObjectsListView::SetThumbnailSize(int k) {
    if (settings_) settings_->ThumbnailSizeOption = ClampSize(k);
    Refill();
}

// The old document's connections go first; otherwise it would go on refilling a list that shows
// another one. A null document is allowed and leaves the list empty.
void CObjectsListView::SetDocument(CMirabelDoc* document) {
    for (const auto& c : docConnections_) disconnect(c);
    docConnections_.clear();
    doc_ = document;
    if (document) {
        docConnections_.push_back(
            connect(document, &CMirabelDoc::objectsRefilled, this, &CObjectsListView::Refill));
        docConnections_.push_back(
            connect(document, &CMirabelDoc::objectsRefreshed, this, &CObjectsListView::Refresh));
        docConnections_.push_back(
            connect(document, &CMirabelDoc::objectSelectionChanged, this, [this] {
                SyncSelectionFromMarks();
                NotifySelectionSummary();
                emit objectsChanged();
            }));
        // A document destroyed while it is shown empties the list, which also drops the object
        // references in rows_.
        docConnections_.push_back(
            connect(document, &QObject::destroyed, this, [this] { SetDocument(nullptr); }));
    }
    Refill();
}

// Must keep the order and the filter of Refill, because Refresh compares this result with rows_ to
// decide whether the rows still hold.
std::vector<CImageObject*> CObjectsListView::ListedObjects() const {
    std::vector<CImageObject*> listed;
    if (!doc_) return listed;
    const bool all = ShowAll();
    for (auto it = doc_->objects.rbegin(); it != doc_->objects.rend(); ++it)
        if (all || (*it)->Visible()) listed.push_back(it->get());
    return listed;
}

// Rebuilds all rows, the last object of the document first: objects A, B, C give rows C, B, A. The
// guard covers clear(), which drops the list's selection; without it that change could be written
// to the objects and their marks lost before SyncSelectionFromMarks reads them. The scroll
// positions are saved before clear() and put back at the end.
void CObjectsListView::Refill() {
    const int keepV = verticalScrollBar()->value();
    const int keepH = horizontalScrollBar()->value();
    syncing_ = true;
    clear();
    rows_.clear();
    if (doc_) {
        const bool all = ShowAll();
        const int k = thumbnailSize();
        const QSize rowSize(RowExtent(k), RowHeight(k));
        for (auto it = doc_->objects.rbegin(); it != doc_->objects.rend(); ++it) {
            CImageObject* o = it->get();
            if (!all && !o->Visible()) {
                // An object that gets no row must not stay selected, since the user could neither
                // see nor clear that in the list.
                SetMark(*o, false);
                continue;
            }
            rows_.emplace_back(o);
            auto* row = new QListWidgetItem(
                QString::fromStdString(o->Buffer() ? o->Buffer()->Name() : std::string()));
            row->setSizeHint(rowSize);
            addItem(row);
        }
        SyncSelectionFromMarks();
    }
    syncing_ = false;
    verticalScrollBar()->setValue(keepV);
    horizontalScrollBar()->setValue(keepH);
    viewport()->update();
    NotifySelectionSummary();
    emit objectsChanged();
}

// Names, flags and thumbnails are read from the objects while painting, so when the same objects
// stand in the same order a repaint is enough, and the items and scroll position stay. An object
// added, removed, moved or newly filtered out leads to Refill.
void CObjectsListView::Refresh() {
    const std::vector<CImageObject*> listed = ListedObjects();
    const bool same =
        listed.size() == rows_.size() &&
        std::equal(listed.begin(), listed.end(), rows_.begin(),
                   [](CImageObject* a, const RefPtr<CImageObject>& b) { return a == b.get(); });
    if (!same) {
        Refill();
        return;
    }
    SyncSelectionFromMarks();
    viewport()->update();
    NotifySelectionSummary();
    emit objectsChanged();
}

void CObjectsListView::RefreshIfDocument(CMirabelDoc* document) {
    // The null test matters when no document is shown: null would then equal doc_.
    if (document && document == doc_) Refill();
}

void CObjectsListView::InvalidateIfDocument(CMirabelDoc* document) {
    if (document && document == doc_) viewport()->update();
}

// Each run of marked rows becomes one range, and all ranges are applied in a single select call.
// Marks 0 1 1 0 1 give rows 1 to 2 and row 4; the extra pass at row n closes a run that reaches
// the end. The former syncing_ is put back instead of false, because Refill calls this with the
// guard already set.
void CObjectsListView::SyncSelectionFromMarks() {
    const bool wasSyncing = syncing_;
    syncing_ = true;
    QItemSelection selection;
    int start = -1;
    const int n = rowCount();
    for (int row = 0; row <= n; ++row) {
        const bool on = row < n && rows_[row]->Selected();
        if (on && start < 0) start = row;
        if (!on && start >= 0) {
            selection.select(model()->index(start, 0), model()->index(row - 1, 0));
            start = -1;
        }
    }
    selectionModel()->select(selection, QItemSelectionModel::ClearAndSelect);
    syncing_ = wasSyncing;
}

// Only the rows lose their selection; under the guard, the marks on the objects stay as they are.
void CObjectsListView::ClearListSelection() {
    syncing_ = true;
    clearSelection();
    syncing_ = false;
    NotifySelectionSummary();
}

void CObjectsListView::SetItemSelection(CImageObject* object, bool selected) {
    const int row = RowOf(object);
    if (row < 0) return;
    syncing_ = true;
    selectionModel()->select(model()->index(row, 0), selected ? QItemSelectionModel::Select
                                                              : QItemSelectionModel::Deselect);
    syncing_ = false;
    NotifySelectionSummary();
}

void CObjectsListView::RedrawSelectedVisibleRows() {
    for (int row : SelectedRows())
        if (rows_[row]->Visible()) viewport()->update(RowRect(row));
}

std::vector<int> CObjectsListView::SelectedRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows()) rows.push_back(index.row());
    std::sort(rows.begin(), rows.end());
    return rows;
}

SelectionSummary CObjectsListView::Summary() const {
    SelectionSummary s;
    for (int row : SelectedRows()) {
        const int t = rows_[row]->Transparency();
        // -1 stands for mixed and stays once set: values 128, 64, 64 give 128, then -1, which no
        // later value matches.
        s.transparency = s.count == 0 ? t : (s.transparency == t ? t : -1);
        ++s.count;
    }
    return s;
}

void CObjectsListView::NotifySelectionSummary() {
    const SelectionSummary s = Summary();
    emit selectionSummaryChanged(s.count, s.transparency);
}

void CObjectsListView::OnSelectionChanged() {
    // With syncing_ set, the change came from code and must not be written back to the marks.
    if (syncing_) return;
    // Every row's object takes its row's selection.
    for (int row = 0; row < rowCount(); ++row) SetMark(*rows_[row], item(row)->isSelected());
    NotifySelectionSummary();
    if (doc_) doc_->RepaintView();
    emit objectsChanged();
}

CImageObject* CObjectsListView::ObjectAt(int row) const {
    return row >= 0 && row < rowCount() ? rows_[row].get() : nullptr;
}

int CObjectsListView::RowOf(const CImageObject* object) const {
    for (int row = 0; row < rowCount(); ++row)
        if (rows_[row].get() == object) return row;
    return -1;
}

// The width is stretched to the viewport edge so that highlight and frame fill the row. For k = 1,
// unscrolled, a row is 400 wide in a 400-pixel viewport but keeps its extent of 268 in a 200-pixel
// one.
QRect CObjectsListView::RowRect(int row) const {
    const QRect r = visualRect(model()->index(row, 0));
    if (!r.isValid()) return r;
    const int k = thumbnailSize();
    return QRect(r.left(), r.top(), std::max(RowExtent(k), viewport()->width() - r.left()),
                 RowHeight(k));
}

void CObjectsListView::paintEvent(QPaintEvent* event) {
    QPainter p(viewport());
    const QRect area = event->rect();
    // The base class does not paint here, so the background beside and below the rows has to be
    // filled as well.
    p.fillRect(area, palette().color(QPalette::Window));
    if (rows_.empty()) return;
    const QModelIndex first = indexAt(QPoint(0, area.top()));
    for (int row = first.isValid() ? first.row() : 0; row < rowCount(); ++row) {
        const QRect r = RowRect(row);
        if (r.top() > area.bottom()) break;
        if (!r.intersects(area)) continue;
        PaintRow(p, row, r, selectionModel()->isRowSelected(row, QModelIndex()));
    }
}

void CObjectsListView::PaintRow(QPainter& p, int row, const QRect& r, bool selected) const {
    const CImageObject& o = *rows_[row];
    const QPalette& pal = palette();
    const QColor face = pal.color(QPalette::Window);
    const int k = thumbnailSize();
    const RowGeometry g = RowGeometryFor(r, k);

    // Background and a raised frame.
    p.fillRect(r, selected ? pal.color(QPalette::Active, QPalette::Highlight) : face);
    p.setPen(pal.color(QPalette::Light));
    p.drawLine(r.topLeft(), r.topRight());
    p.drawLine(r.topLeft(), r.bottomLeft());
    p.setPen(pal.color(QPalette::Dark));
    p.drawLine(r.bottomLeft(), r.bottomRight());
    p.drawLine(r.topRight(), r.bottomRight());

    // The thumbnail, made anew, centred in its box with a black frame.
    const QImage thumb = RenderThumbnail(o, ThumbnailBox(k));
    if (!thumb.isNull()) {
        // A 48 x 24 thumbnail in a 48-pixel box is set 12 pixels down. The frame starts one pixel
        // up and left, and drawRect covers one pixel more than the given size, so the line
        // surrounds the image without covering it.
        const QPoint at(g.thumbnail.left() + (g.thumbnail.width() - thumb.width()) / 2,
                        g.thumbnail.top() + (g.thumbnail.height() - thumb.height()) / 2);
        p.drawImage(at, thumb);
        p.setPen(Qt::black);
        p.drawRect(QRect(at - QPoint(1, 1), thumb.size() + QSize(1, 1)));
    }

    // The three boxes.
    const std::pair<QRect, bool> boxes[] = {
        {g.eye, o.Visible()}, {g.lock, o.Locked()}, {g.properties, true}};
    const int icons[] = {static_cast<int>(PanelIcon::Eye), static_cast<int>(PanelIcon::Padlock),
                         static_cast<int>(PanelIcon::Properties)};
    // An off state leaves its box empty; properties is passed as true and so shows its icon every
    // time. The offset of 2 clears the double frame.
    for (int i = 0; i < 3; ++i) {
        p.fillRect(boxes[i].first, face);
        DrawBoxFrame(p, boxes[i].first, face);
        if (boxes[i].second)
            p.drawPixmap(boxes[i].first.topLeft() + QPoint(2, 2), PanelIconCell(icons[i]));
    }

    // The text, centred vertically in its area.
    p.setPen(selected ? pal.color(QPalette::Active, QPalette::HighlightedText)
                      : pal.color(QPalette::ButtonText));
    p.drawText(g.text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextDontClip,
               RowText(o, ShowDetails()));
}

// True means the press is used up. The 4-pixel gaps between the boxes, the thumbnail and the text
// give false and go on to normal selection.
bool CObjectsListView::HandleBoxPress(const QPoint& pos) {
    const QModelIndex index = indexAt(pos);
    if (!index.isValid() || !doc_) return false;
    const int row = index.row();
    const RowGeometry g = RowGeometryFor(RowRect(row), thumbnailSize());
    if (g.eye.contains(pos)) {
        ToggleVisibility(row);
    } else if (g.lock.contains(pos)) {
        ToggleLock(row);
    } else if (g.properties.contains(pos)) {
        emit propertiesRequested(rows_[row].get());
    } else {
        return false;
    }
    return true;
}

// A box press is kept from the base class, so the selection stays and ToggleVisibility and
// ToggleLock can act on all selected rows.
void CObjectsListView::mousePressEvent(QMouseEvent* event) {
    boxPress_ = event->button() == Qt::LeftButton && HandleBoxPress(event->position().toPoint());
    if (boxPress_) {
        event->accept();
        return;
    }
    QListWidget::mousePressEvent(event);
}

void CObjectsListView::mouseDoubleClickEvent(QMouseEvent* event) {
    // The second click of a double click on a box toggles again, as a click does.
    boxPress_ = event->button() == Qt::LeftButton && HandleBoxPress(event->position().toPoint());
    if (boxPress_) {
        event->accept();
        return;
    }
    QListWidget::mouseDoubleClickEvent(event);
}

void CObjectsListView::mouseMoveEvent(QMouseEvent* event) {
    // A press on a box is no selection gesture.
    if (boxPress_ && (event->buttons() & Qt::LeftButton)) return;
    QListWidget::mouseMoveEvent(event);
}

void CObjectsListView::mouseReleaseEvent(QMouseEvent* event) {
    // The base class saw no press for this release, so it does not get the release either.
    if (boxPress_) {
        boxPress_ = false;
        event->accept();
        return;
    }
    QListWidget::mouseReleaseEvent(event);
}

bool CObjectsListView::viewportEvent(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid()) {
            const RowGeometry g = RowGeometryFor(RowRect(index.row()), thumbnailSize());
            const std::pair<QRect, const char*> tips[] = {
                {g.eye, "Click here to show or hide the object"},
                {g.lock, "Click here to lock or unlock the object"},
                {g.properties, "click here to edit properties of the object"}};
            for (const auto& [box, text] : tips)
                if (box.contains(help->pos())) {
                    // Passing the box makes Qt hide the tip once the cursor leaves it.
                    QToolTip::showText(help->globalPos(), QString::fromLatin1(text), viewport(),
                                       box);
                    return true;
                }
        }
        QToolTip::hideText();
        event->ignore();
        return true;
    }
    return QListWidget::viewportEvent(event);
}

// The clicked row sets the new state for all targets: the whole selection when the row is part of
// it, otherwise that row alone. With a visible row clicked and a hidden one also selected, both
// end up hidden.
void CObjectsListView::ToggleVisibility(int row) {
    CImageObject* clicked = rows_[row].get();
    const bool visible = !clicked->Visible();
    const bool covering = selectionModel()->isRowSelected(row, QModelIndex());
    const std::vector<int> targets = covering ? SelectedRows() : std::vector<int>{row};
    auto action = std::make_unique<CShowHideAction>(covering);
    bool rowsLeave = false;
    for (int t : targets) {
        CImageObject* o = rows_[t].get();
        // Recorded before the change, while the object still has its old state.
        action->RecordFlag(o, o->Visible());
        o->SetVisible(visible);
        doc_->InvalidateCanvasRect(o->GetRect());
        if (!ShowAll() && !visible) {
            // The row goes; its object is no longer selected.
            SetMark(*o, false);
            rowsLeave = true;
        } else {
            viewport()->update(RowRect(t));
        }
    }
    doc_->RecordAction(std::move(action));
    // Refill empties rows_, which targets index into, so it waits until the loop is done. It sends
    // the summary and objectsChanged itself, which is why only the other branch does so.
    if (rowsLeave) {
        Refill();
    } else {
        NotifySelectionSummary();
        emit objectsChanged();
    }
}

// Picks its targets and their common new state as ToggleVisibility does. No row leaves the list
// and no transparency changes, so neither a refill nor a new summary is needed.
void CObjectsListView::ToggleLock(int row) {
    CImageObject* clicked = rows_[row].get();
    const bool locked = !clicked->Locked();
    const bool covering = selectionModel()->isRowSelected(row, QModelIndex());
    const std::vector<int> targets = covering ? SelectedRows() : std::vector<int>{row};
    auto action = std::make_unique<CLockAction>(covering);
    for (int t : targets) {
        CImageObject* o = rows_[t].get();
        action->RecordFlag(o, o->Locked());
        o->SetLocked(locked);
        viewport()->update(RowRect(t));
    }
    doc_->RecordAction(std::move(action));
    emit objectsChanged();
}

void CObjectsListView::ApplyTransparency(int value) {
    if (!doc_ || value < 0 || value > 255) return;
    auto action = std::make_unique<COpacityAction>();
    bool changed = false;
    for (int row : SelectedRows()) {
        CImageObject* o = rows_[row].get();
        action->RecordFlag(o, o->Transparency());
        // Compared before the new value is set. Applying 128 to objects at 128 and 64 sets changed
        // at the second, and the action holds both old values; with nothing selected it stays
        // false.
        changed = changed || o->Transparency() != value;
        o->SetTransparency(static_cast<std::uint8_t>(value));
    }
    // A value every selected object already has changes nothing and records nothing.
    if (!changed) return;
    doc_->RecordAction(std::move(action));
    doc_->RepaintView();
    viewport()->update();
    NotifySelectionSummary();
    emit objectsChanged();
}

// popup() returns at once, so the menu lives on the heap and is deleted when it closes; the
// returned pointer must not be used after that.
QMenu* CObjectsListView::PopupCommandsMenu(const QPoint& globalPos) {
    auto* menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("objectCommandsMenu"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction* details = menu->addAction(QStringLiteral("Show details"));
    details->setCheckable(true);
    details->setChecked(ShowDetails());
    connect(details, &QAction::triggered, this, [this] {
        if (settings_) settings_->ShowDetails = settings_->ShowDetails ? 0 : 1;
        viewport()->update();
    });
    // Each command keeps its own copy: if the document goes while the menu is open, the pointer
    // turns null and the command is skipped.
    QPointer<CMirabelDoc> doc = doc_;
    auto run = [this, doc](bool (*command)(CMirabelDoc&)) {
        return [this, doc, command] {
            if (doc) command(*doc);
            emit objectsChanged();
        };
    };
    // The first two entries depend on the number of listed rows, not of selected ones; the third
    // asks the document how many objects are visible.
    if (rowCount() >= 1)
        connect(menu->addAction(QStringLiteral("Trim object(s)")), &QAction::triggered, this,
                run(&TrimObjects));
    if (rowCount() >= 2)
        connect(menu->addAction(QStringLiteral("Combine as single object")), &QAction::triggered,
                this, run(&CombineObjects));
    if (doc_ && doc_->CountVisible() > 1)
        connect(menu->addAction(QStringLiteral("Make frame as single object")), &QAction::triggered,
                this, run(&MakeImageSingleObject));
    menu->popup(globalPos);
    return menu;
}

}  // namespace mirabel

/*
 * Lays out, paints and scrolls the picture, and routes input to the current tool. ComputeLayout
 * sets the picture rectangle and scroll ranges, and the coordinate conversions, painting and
 * pointer queries read that state, so a change of zoom, canvas or window size must pass through
 * UpdateScrollSizes first. A paint goes through RenderClip, which builds face, bevel, picture and
 * selection outline in one reused image before the tool adds its overlay. Mouse events are
 * converted to client, view and canvas points, and the pointer shape is asked for again
 * afterwards. The document is held weakly, so methods that need it test it first.
 */
#include "view/mirabel_view.h"

#include "view/selection_figure.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>

#include "document/doc_ui.h"
#include "model/composite.h"
#include "model/naming.h"
#include "platform/settings/settings.h"
#include "undo/undo_action.h"
#include "view/pointer_cursors.h"
#include "view/view_geometry.h"

namespace mirabel {

// Shifts each channel by a fixed step, 85 for green and 82 for red and blue, and stops at 0 and
// 255. A face of (240, 240, 240) gives dark (158, 155, 158) and light (255, 255, 255).
BevelColors BevelFromFace(QRgb face) {
    const int r = qRed(face), g = qGreen(face), b = qBlue(face);
    return {face, qRgb(std::max(r - 82, 0), std::max(g - 85, 0), std::max(b - 82, 0)),
            qRgb(std::min(r + 82, 255), std::min(g + 85, 255), std::min(b + 82, 255))};
}

CMirabelView::CMirabelView(CMirabelDoc* document, QWidget* parent)
    : QAbstractScrollArea(parent), doc_(document) {
    setFrameShape(QFrame::NoFrame);
    // Without tracking, Qt reports moves only while a button is down, and the status text and
    // pointer shape would not follow a free pointer.
    viewport()->setMouseTracking(true);
    // Qt does not erase the viewport before a paint, so RenderClip has to give every pixel of the
    // clip box a value.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    viewport()->setAutoFillBackground(false);
    horizontalScrollBar()->setSingleStep(16);
    verticalScrollBar()->setSingleStep(16);
    // The document learns of the view before the first layout; with a null document
    // UpdateScrollSizes leaves the rectangle and the extent empty.
    if (doc_) doc_->AttachView(this);
    UpdateScrollSizes();
}

CMirabelView::~CMirabelView() {
    // The document may have gone first, which leaves doc_ null, or may have been given another
    // view since; in that case the link is not this view's to clear.
    if (doc_ && doc_->view() == this) doc_->AttachView(nullptr);
}

QPoint CMirabelView::scrollPosition() const {
    return {horizontalScrollBar()->value(), verticalScrollBar()->value()};
}

void CMirabelView::SetZoom(int zoom) {
    // 0 and -1 are not zoom steps, because the reducing values start at -2. Both become actual
    // size before the range is applied.
    if (zoom == 0 || zoom == -1) zoom = 1;
    zoom = std::clamp(zoom, kMinZoom, kMaxZoom);
    if (zoom == zoom_) return;
    zoom_ = zoom;
    // The outline figure is drawn in window pixels of one zoom; the selection code builds it
    // again for the new one.
    RebuildFigure();
    UpdateScrollSizes();
    viewport()->update();
    // Sent last, so that a listener reading the view finds the layout of the new zoom.
    emit zoomChanged(zoom_);
}

void CMirabelView::ZoomIn() { SetZoom(ZoomInStep(zoom_)); }
void CMirabelView::ZoomOut() { SetZoom(ZoomOutStep(zoom_)); }

void CMirabelView::SetTool(ToolMode mode, std::unique_ptr<CViewTool> tool) {
    // The old tool is told while mode_ and tool_ still describe it, so it can finish its gesture
    // through the view as the current tool.
    if (tool_) tool_->OnDeactivate(*this);
    // The old tool may be the one whose handler asked for the change: it lives on until the
    // next change.
    retired_ = std::move(tool_);
    mode_ = mode;
    tool_ = std::move(tool);
    if (tool_) tool_->OnActivate(*this);
    // A null tool asks for the default request, whose page is None.
    if (optionsPage_) optionsPage_(tool_ ? tool_->optionsPage() : OptionsPageRequest{});
    // The new tool chooses the pointer at once from the real cursor position, since no mouse event
    // need follow a tool change.
    UpdatePointer(viewport()->mapFromGlobal(QCursor::pos()));
    emit toolChanged();
}

QPoint CMirabelView::ViewToPicture(QPoint v) const {
    // The namespace prefix is required: inside the class the member of the same name hides the
    // free function.
    return {int(mirabel::ViewToPicture(v.x(), pictureRect_.x(), zoom_)),
            int(mirabel::ViewToPicture(v.y(), pictureRect_.y(), zoom_))};
}

QPoint CMirabelView::PictureToView(QPoint p) const {
    return {int(mirabel::PictureToView(p.x(), pictureRect_.x(), zoom_)),
            int(mirabel::PictureToView(p.y(), pictureRect_.y(), zoom_))};
}

QPoint CMirabelView::ClampToPicture(QPoint v) const {
    return {int(mirabel::ClampToPicture(v.x(), pictureRect_.x(), pictureRect_.width())),
            int(mirabel::ClampToPicture(v.y(), pictureRect_.y(), pictureRect_.height()))};
}

// The canvas point is not clamped here, so during a drag it can lie outside the canvas. A tool
// that needs a point inside has ClampViewPoint.
ToolEvent CMirabelView::MakeEvent(QPoint client, Qt::MouseButtons buttons,
                                  Qt::KeyboardModifiers mods) const {
    const QPoint v = ClientToView(client);
    const QPoint p = ViewToPicture(v);
    return {{client.x(), client.y()}, {v.x(), v.y()}, {p.x(), p.y()}, buttons, mods};
}

// One layout pass for the current viewport size. Lengths are computed in 64 bits and narrowed only
// when stored in Qt's types.
void CMirabelView::ComputeLayout() {
    const std::int64_t w = doc_ ? doc_->canvasWidth : 0, h = doc_ ? doc_->canvasHeight : 0;
    const std::int64_t zw = ZoomedLength(w, zoom_), zh = ZoomedLength(h, zoom_);
    const QSize client = viewport()->size();
    const AxisLayout ax = LayoutAxis(zw, client.width());
    const AxisLayout ay = LayoutAxis(zh, client.height());
    extent_ = QSize(int(ax.extent), int(ay.extent));
    // Stored before the scroll ranges change: a smaller range can move a bar's value, which calls
    // scrollContentsBy, and that already reads this rectangle.
    pictureRect_ = QRect(int(ax.start), int(ay.start), int(zw), int(zh));
    setHorizontalScrollBarPolicy(ax.forceScrollBar ? Qt::ScrollBarAlwaysOn
                                                   : Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(ay.forceScrollBar ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
    // The range is what does not fit: an extent of 1000 in a 600-pixel client scrolls from 0 to
    // 400. The client size was read before the policies above were set, so a bar that has just
    // appeared or gone is accounted for only in the next pass.
    horizontalScrollBar()->setRange(0, std::max(0, extent_.width() - client.width()));
    horizontalScrollBar()->setPageStep(client.width());
    verticalScrollBar()->setRange(0, std::max(0, extent_.height() - client.height()));
    verticalScrollBar()->setPageStep(client.height());
}

void CMirabelView::UpdateScrollSizes() {
    if (!doc_) return;
    ComputeLayout();
    // A bar forced on one axis takes room from the other, so the second pass may find that the
    // other axis now needs a bar as well.
    ComputeLayout();
}

// The new size is laid out before the outline is checked, because the check compares the visible
// part with the area the figure was built for.
void CMirabelView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    UpdateScrollSizes();
    KeepFigureInView();
}

// The deltas are not needed: painting reads the scroll bars directly, and the whole viewport is
// drawn again instead of its pixels being shifted.
void CMirabelView::scrollContentsBy(int, int) {
    KeepFigureInView();
    viewport()->update();
}

const QImage& CMirabelView::RenderClip(const QRect& clip) const {
    // A buffer still shared with a copy held by a caller is replaced, since writing to it would
    // first make Qt duplicate its pixels.
    if (offscreen_.size() != clip.size() || !offscreen_.isDetached()) {
        offscreen_ = QImage(clip.size(), QImage::Format_RGB32);
        // The new image has undefined contents. A default key has an empty clip, so it cannot
        // equal the key of the non-empty clip tested below, and the frame is drawn in full.
        frameKey_ = FrameKey();
    }
    QImage& image = offscreen_;
    if (clip.isEmpty()) return image;
    const BevelColors colors = BevelFromFace(palette().color(QPalette::Button).rgb());

    // The picture rectangle in client coordinates, and the part of it inside the clip box.
    const QRect pic = pictureRect_.translated(-scrollPosition());
    const QRect part = doc_ ? pic.intersected(clip) : QRect();
    // Face and bevel depend only on where the picture lies in the clip box: a repaint of the same
    // box with the picture in the same place (a tool drawing, an object changing) keeps them.
    // A selection figure may reach past the picture, so a frame with one is always redrawn.
    const FrameKey key{clip, pic, colors.face, doc_ != nullptr};
    // The dark and light colours follow from the face colour, so the face alone stands for all
    // three in the key.
    const bool frameKept = key == frameKey_ && !figureImage_;
    // While a figure is shown an empty key is stored, so the first frame after it disappears is
    // redrawn too and wipes its pixels outside the picture.
    frameKey_ = figureImage_ ? FrameKey() : key;
    if (!frameKept && part.isEmpty()) {
        image.fill(colors.face);
    } else if (!frameKept) {
        // The face colour everywhere the picture does not cover.
        const QRect local = part.translated(-clip.topLeft());
        for (int y = 0; y < image.height(); ++y) {
            auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
            // Rows beside the picture are filled only to its left and right. With a 200-pixel-wide
            // clip and local at (50, 10) sized 100 x 30, rows 10 to 39 get pixels 0 to 49 and 150
            // to 199, and the other rows are filled whole. QRect's bottom() is inclusive, hence
            // the greater-than test.
            if (y < local.top() || y > local.bottom()) {
                std::fill(row, row + image.width(), colors.face);
            } else {
                std::fill(row, row + local.left(), colors.face);
                std::fill(row + local.left() + local.width(), row + image.width(), colors.face);
            }
        }
    }
    if (!frameKept) {
        QPainter p(&image);
        p.translate(-clip.topLeft());
        // Sunken two-pixel bevel: outer and inner rings, dark top-left, light bottom-right.
        for (int ring = 2; ring >= 1; --ring) {
            // For a picture covering x 10 to 109, ring 1 runs from 9 to 110 and ring 2 from 8 to
            // 111, so neither touches a picture pixel.
            const int l = pic.x() - ring, t = pic.y() - ring;
            const int r = pic.x() + pic.width() + ring - 1, b = pic.y() + pic.height() + ring - 1;
            p.setPen(QColor(colors.dark));
            p.drawLine(l, t, r, t);
            p.drawLine(l, t, l, b);
            p.setPen(QColor(colors.light));
            // Drawn after the dark lines, so the shared bottom-left and top-right corner pixels
            // end up light.
            p.drawLine(l, b, r, b);
            p.drawLine(r, t, r, b);
        }
    }
    if (!doc_) return image;

    if (!part.isEmpty()) {
        // Straight into the window's image: the part of its rows that the picture covers.
        const QPoint at = part.topLeft() - clip.topLeft();
        // The row step is counted in 32-bit pixels, not bytes, which is why bytesPerLine is
        // divided by 4.
        const PixelRows rows{reinterpret_cast<std::uint32_t*>(image.scanLine(at.y())) + at.x(),
                             image.bytesPerLine() / 4, part.width(), part.height()};
        // The offset is measured from the picture's corner: with the picture starting at client x
        // -300 and the clip at 0, drawing begins 300 window pixels into it.
        RenderPictureArea(*doc_, zoom_, {part.x() - pic.x(), part.y() - pic.y()}, floating_, rows);
    }

    // The selected area's outline: figure pixels where the mask is black.
    if (figureImage_ && figureMask_) {
        const ConstDib32View fig = ConstView32(figureImage_.get());
        const ConstDib32View mask = ConstView32(figureMask_.get());
        const Point shown = selectionFigurePosition();
        // The smaller of the two sizes is used, so neither the figure nor the mask is read past
        // its edge.
        const QRect at(pic.x() + shown.x, pic.y() + shown.y, std::min(fig.width, mask.width),
                       std::min(fig.height, mask.height));
        // Cut to the clip box and not to the picture, so an outline may run over the bevel and the
        // face around it.
        const QRect drawn = at.intersected(clip);
        for (int y = drawn.y(); y < drawn.y() + drawn.height(); ++y) {
            auto* out = reinterpret_cast<std::uint32_t*>(image.scanLine(y - clip.y()));
            const std::uint32_t* f = fig.Row(y - at.y());
            const std::uint32_t* m = mask.Row(y - at.y());
            // Only the mask's low 24 bits are tested, so its top byte has no effect. Copied pixels
            // get a full top byte, as the RGB32 format expects.
            for (int x = drawn.x(); x < drawn.x() + drawn.width(); ++x)
                if ((m[x - at.x()] & 0xFFFFFF) == 0)
                    out[x - clip.x()] = f[x - at.x()] | 0xFF000000u;
        }
    }
    return image;
}

void CMirabelView::paintEvent(QPaintEvent* event) {
    const QRect clip = event->rect();
    if (clip.isEmpty()) return;
    const QImage& image = RenderClip(clip);
    QPainter painter(viewport());
    painter.drawImage(clip.topLeft(), image);
    // The overlay is painted on the viewport and not into the buffer, so the face and bevel kept
    // for the next paint hold nothing of it.
    if (tool_) tool_->PaintOverlay(*this, painter);
}

QRect CMirabelView::CanvasToClientRect(const Rect& r) const {
    auto toView = [this](std::int64_t p, int origin) {
        return mirabel::PictureToView(p, origin, zoom_);
    };
    const QPoint s = scrollPosition();
    const std::int64_t l = toView(r.left, pictureRect_.x()) - s.x() - 1;
    const std::int64_t t = toView(r.top, pictureRect_.y()) - s.y() - 1;
    const std::int64_t rr = toView(r.right, pictureRect_.x()) - s.x() + 1;
    const std::int64_t b = toView(r.bottom, pictureRect_.y()) - s.y() + 1;
    // Keep the rectangle within what a widget can address.
    auto fit = [](std::int64_t v) { return int(std::clamp<std::int64_t>(v, -(1 << 24), 1 << 24)); };
    // The edges are exclusive while this QRect constructor takes an inclusive corner, hence the
    // minus one. Edges at client x 25 and 45 grow to 24 and 46, and the rectangle covers 24 to 45.
    return QRect(QPoint(fit(l), fit(t)), QPoint(fit(rr) - 1, fit(b) - 1));
}

void CMirabelView::RepaintAll() { viewport()->update(); }

void CMirabelView::InvalidateCanvasRect(const Rect& canvasRect) {
    // Without this test an empty rectangle would still be grown on each side and repaint a thin
    // strip.
    if (canvasRect.IsEmpty()) return;
    viewport()->update(CanvasToClientRect(canvasRect));
}

void CMirabelView::CanvasSizeChanged() {
    UpdateScrollSizes();
    viewport()->update();
}

// Takes ownership of the new area, which may be null for none, and hands the previous one to the
// caller. Passing the returned area back in restores it, though the figure is built anew and its
// offset starts from zero.
std::unique_ptr<SelectionRegion> CMirabelView::ExchangeSelectedArea(
    std::unique_ptr<SelectionRegion> area) {
    std::swap(area_, area);
    // The outline figure belongs to the area it was built from.
    figureOffset_ = {};
    RebuildFigure();
    viewport()->update();
    return area;
}

void CMirabelView::OffsetSelectedArea(std::int32_t dx, std::int32_t dy) {
    if (area_) area_->Offset(dx, dy);
    // The move is now part of the area itself; an offset left over from dragging the figure would
    // be added a second time.
    figureOffset_ = {};
    RebuildFigure();
    viewport()->update();
}

// Destroys the area instead of returning it as ExchangeSelectedArea does. With no figure image
// left, RenderClip can keep the frame between paints again.
void CMirabelView::ClearSelectionState() {
    area_.reset();
    figureImage_.reset();
    figureMask_.reset();
    viewport()->update();
}

// Takes ownership in either case: without a document the action is destroyed on return.
void CMirabelView::RecordAction(std::unique_ptr<CUndoAction> action) {
    if (doc_) doc_->RecordAction(std::move(action));
}

ToolColors CMirabelView::colors() const { return colors_ ? colors_() : ToolColors{}; }

AppSettings* CMirabelView::settings() { return doc_ ? doc_->context().settings : nullptr; }

UiServices* CMirabelView::ui() { return doc_ ? doc_->context().ui : nullptr; }

void CMirabelView::ObjectSelectionChanged() {
    if (!doc_) return;
    doc_->ObjectSelectionChanged();
    doc_->RefreshObjectsPanel();
}

void CMirabelView::ObjectRowsChanged() {
    if (doc_) doc_->RefreshObjectsPanel();
}

// The panel's rows are refilled before they are refreshed. ObjectRowsChanged does only the second
// step, for changes that leave the list itself as it was.
void CMirabelView::ObjectListChanged() {
    if (!doc_) return;
    doc_->RefillObjectsPanel();
    doc_->RefreshObjectsPanel();
}

// Returns an empty name when there is no document or no namer.
std::string CMirabelView::NextObjectName() {
    ObjectNamer* namer = doc_ ? doc_->context().namer : nullptr;
    return namer ? namer->NextObjectName() : std::string();
}

// The old figure is dropped first, so with neither a builder nor an area no outline remains. A
// builder takes precedence over the area and can supply its result through SetSelectionFigure.
void CMirabelView::RebuildFigure() {
    figureImage_.reset();
    figureMask_.reset();
    if (figureBuilder_) {
        figureBuilder_(*this);
    } else if (area_) {
        const QSize s = viewport()->size();
        // One window size is added on every side: an 800 x 600 window at the picture's corner
        // gives a box from (-800, -600) sized 2400 x 1800.
        figureClip_ = VisibleFigureRect().adjusted(-s.width(), -s.height(), s.width(), s.height());
        // Rect has exclusive right and bottom edges, while QRect's right() and bottom() are
        // inclusive, so the edges come from position plus size, added in 64 bits.
        const Rect clip{figureClip_.left(), figureClip_.top(),
                        std::int64_t{figureClip_.left()} + figureClip_.width(),
                        std::int64_t{figureClip_.top()} + figureClip_.height()};
        SelectionFigure figure = CreateFigureDIB(*area_, zoom_, 0xFFFFFF, 255, clip);
        figureImage_ = std::move(figure.image);
        figureMask_ = std::move(figure.mask);
        figurePosition_ = figure.origin;
    }
}

void CMirabelView::RecordSelectionAction(std::unique_ptr<CUndoAction> action) {
    if (doc_) doc_->RecordSelectionAction(std::move(action));
}

Point CMirabelView::ClampViewPoint(Point view) const {
    const QPoint p = ClampToPicture({view.x, view.y});
    return {p.x(), p.y()};
}

Point CMirabelView::ViewPointToPicture(Point view) const {
    const QPoint p = ViewToPicture({view.x, view.y});
    return {p.x(), p.y()};
}

Point CMirabelView::ViewPointToClient(Point view) const {
    const QPoint p = ViewToClient({view.x, view.y});
    return {p.x(), p.y()};
}

// Moves only the drawn outline, without building it again. The area stays where it was, and so
// does the hit test in PointerAt, until OffsetSelectedArea is called.
void CMirabelView::SetSelectionFigureOffset(Point offset) {
    figureOffset_ = offset;
    viewport()->update();
}

// The window expressed relative to the picture's corner, the same space the figure is placed in.
// It starts at negative values when the picture is centred: unscrolled, with the picture at x 150,
// the left edge is -150.
QRect CMirabelView::VisibleFigureRect() const {
    return QRect(scrollPosition() - pictureRect_.topLeft(), viewport()->size());
}

void CMirabelView::KeepFigureInView() {
    // A builder's figure is left alone, because figureClip_ describes only figures made from the
    // area. In an 800-pixel-wide window a sideways scroll of up to 800 pixels from where the
    // figure was built reuses it, and 801 builds it again.
    if (area_ && !figureBuilder_ && !figureClip_.contains(VisibleFigureRect())) RebuildFigure();
}

// Takes ownership of both images; the outline is drawn only if neither is null. The current offset
// still applies on top of position.
void CMirabelView::SetSelectionFigure(DibPtr image, DibPtr mask, Point position) {
    figureImage_ = std::move(image);
    figureMask_ = std::move(mask);
    figurePosition_ = position;
    viewport()->update();
}

PointerShape CMirabelView::PointerAt(QPoint client) const {
    if (!tool_) return PointerShape::Arrow;
    const QPoint v = ClientToView(client);
    const QPoint p = ViewToPicture(v);
    PointerQuery q;
    q.client = {client.x(), client.y()};
    q.picture = {p.x(), p.y()};
    // Tested in view coordinates because the conversion truncates toward zero: at zoom 4 a point 3
    // pixels left of the picture also converts to canvas x 0.
    q.overPicture = pictureRect_.contains(v);
    q.overSelectedArea = area_ && area_->Contains(q.picture);
    return tool_->Pointer(q);
}

void CMirabelView::UpdatePointer(QPoint client) {
    viewport()->setCursor(CursorFor(PointerAt(client)));
}

void CMirabelView::AutoScroll(QPoint client) {
    if (!doc_) return;
    const QSize size = viewport()->size();
    const QPoint tl = ViewToClient(PictureToView({0, 0}));
    const QPoint br = ViewToClient(PictureToView({doc_->canvasWidth - 1, doc_->canvasHeight - 1}));
    // Both axes are worked out from this one position before either bar moves, since setValue runs
    // scrollContentsBy and changes what scrollPosition returns.
    const QPoint s = scrollPosition();
    const auto nx = AutoScrollAxis(s.x(), client.x(), size.width(), tl.x(), br.x());
    const auto ny = AutoScrollAxis(s.y(), client.y(), size.height(), tl.y(), br.y());
    if (nx != s.x()) horizontalScrollBar()->setValue(int(nx));
    if (ny != s.y()) verticalScrollBar()->setValue(int(ny));
    if (nx != s.x() || ny != s.y()) viewport()->update();
}

void CMirabelView::ShowStatus(QPoint client) {
    if (!coordinates_) return;
    // Not clamped, so the text can show coordinates beyond the canvas when the pointer is off the
    // picture.
    const QPoint p = ViewToPicture(ClientToView(client));
    coordinates_(QString::asprintf(" x=%d y=%d", p.x(), p.y()));
}

// Every event goes to the current tool as it comes; the tool decides what it means in its mode.
void CMirabelView::mousePressEvent(QMouseEvent* event) {
    const QPoint client = event->position().toPoint();
    const ToolEvent e = MakeEvent(client, event->buttons(), event->modifiers());
    if (tool_) {
        if (event->button() == Qt::LeftButton)
            tool_->OnMouseDown(*this, e);
        else if (event->button() == Qt::RightButton)
            tool_->OnRightDown(*this, e);
    }
    // tool_ is read afresh here, so if the handler changed the tool, the new one decides the
    // shape.
    UpdatePointer(client);
}

void CMirabelView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint client = event->position().toPoint();
    if (tool_) tool_->OnMouseMove(*this, MakeEvent(client, event->buttons(), event->modifiers()));
    // The tool is tested again because its move handler may have switched to no tool. Scrolling
    // comes after the handler, which therefore sees the point as it was before the scroll.
    if ((event->buttons() & Qt::LeftButton) && tool_ && tool_->autoScrolls()) AutoScroll(client);
    // After any scroll, so the text names the canvas point now under the pointer.
    ShowStatus(client);
    UpdatePointer(client);
}

void CMirabelView::mouseReleaseEvent(QMouseEvent* event) {
    const QPoint client = event->position().toPoint();
    // On a release Qt's buttons() no longer contains the button that went up, so the handler is
    // chosen by button() instead.
    const ToolEvent e = MakeEvent(client, event->buttons(), event->modifiers());
    if (tool_) {
        if (event->button() == Qt::LeftButton)
            tool_->OnMouseUp(*this, e);
        else if (event->button() == Qt::RightButton)
            tool_->OnRightUp(*this, e);
    }
    UpdatePointer(client);
}

// Qt sends this event in place of the second press, so on a left double-click the tool gets
// OnDoubleClick where a second OnMouseDown would otherwise come.
void CMirabelView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint client = event->position().toPoint();
    const ToolEvent e = MakeEvent(client, event->buttons(), event->modifiers());
    if (tool_) {
        if (event->button() == Qt::LeftButton)
            tool_->OnDoubleClick(*this, e);
        else if (event->button() == Qt::RightButton)  // the second press of a right double-click
            tool_->OnRightDown(*this, e);
    }
    UpdatePointer(client);
}

void CMirabelView::keyPressEvent(QKeyEvent* event) {
    const ToolKey key{event->key(), event->modifiers(), event->isAutoRepeat()};
    if (tool_ && tool_->OnKeyDown(*this, key)) {
        event->accept();
        // Key events carry no position, so the cursor is asked for its own; the key may have
        // changed what the tool wants to show there.
        UpdatePointer(viewport()->mapFromGlobal(QCursor::pos()));
        return;
    }
    // Keys the tool does not take go to the base class, which scrolls with the arrow and page
    // keys.
    QAbstractScrollArea::keyPressEvent(event);
}

void CMirabelView::keyReleaseEvent(QKeyEvent* event) {
    // A held key can produce repeated releases as well as presses; the auto-repeat flag lets the
    // tool tell them from the real one.
    const ToolKey key{event->key(), event->modifiers(), event->isAutoRepeat()};
    if (tool_ && tool_->OnKeyUp(*this, key)) {
        event->accept();
        return;
    }
    QAbstractScrollArea::keyReleaseEvent(event);
}

void CMirabelView::changeEvent(QEvent* event) {
    // A deactivated window gets no button-up: whatever gesture is pending ends here.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() && tool_) {
        // The event type is the same for gaining and losing activation, so the isActiveWindow test
        // keeps a gesture from being cancelled when the window becomes active.
        tool_->OnCancel(*this);
    }
    QAbstractScrollArea::changeEvent(event);
}

bool CMirabelView::viewportEvent(QEvent* event) {
    // Leave is watched here because it is delivered to the viewport, and the base class passes the
    // viewport's events through this method.
    if (event->type() == QEvent::Leave && tool_) {
        tool_->OnLeave(*this);
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void CMirabelView::wheelEvent(QWheelEvent* event) {
    if (!(event->modifiers() & Qt::ControlModifier)) {
        QAbstractScrollArea::wheelEvent(event);
        return;
    }
    // Only the sign counts: deltas of 120 and 240 both move one zoom step. A zero vertical delta
    // changes nothing, yet the event is still accepted and does not scroll.
    const int steps = event->angleDelta().y();
    if (steps > 0)
        ZoomIn();
    else if (steps < 0)
        ZoomOut();
    event->accept();
}

}  // namespace mirabel

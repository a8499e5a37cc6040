// The picture view: the document's canvas at one of fifteen zoom steps in a scrollable window,
// centred when the window is larger than the zoomed picture, inside a sunken bevel. It paints
// only what needs painting, through one off-screen image, hands every input event to the current
// tool (which it serves as the tool's context) and reports the pointer's canvas position on the
// status bar.
#pragma once

#include <QAbstractScrollArea>
#include <QImage>
#include <QPointer>
#include <QRect>

#include <functional>
#include <memory>

#include "dib/dib.h"
#include "document/mirabel_doc.h"
#include "view/picture_render.h"
#include "view/pointer_shape.h"
#include "view/view_tool.h"

class QPrinter;

namespace mirabel {

class CMirabelView : public QAbstractScrollArea, public PictureViewLink, public ToolContext {
    Q_OBJECT
public:
    explicit CMirabelView(CMirabelDoc* document, QWidget* parent = nullptr);
    ~CMirabelView() override;

    CMirabelDoc* document() const { return doc_; }

    // Zoom values 1..8 magnify, -2..-8 reduce.
    int zoom() const override { return zoom_; }
    void SetZoom(int zoom);
    void ZoomIn();
    void ZoomOut();

    // The mode and the tool that receives the input in it, set together: the previous tool ends
    // its gesture, the new one starts and its options page is shown. A null tool leaves the mode
    // without a gesture (the arrow pointer, no auto-scroll).
    void SetTool(ToolMode mode, std::unique_ptr<CViewTool> tool);
    ToolMode mode() const { return mode_; }
    CViewTool* tool() const { return tool_.get(); }

    // Where the options page a new tool asks for is shown.
    void SetOptionsPageSink(std::function<void(OptionsPageRequest)> sink) {
        optionsPage_ = std::move(sink);
    }
    // Where the tools read the foreground and background colours.
    void SetColorSource(std::function<ToolColors()> source) { colors_ = std::move(source); }
    // Where the colour picker's new colours and its samples go.
    void SetColorSink(std::function<void(bool, std::uint32_t)> sink) {
        colorSink_ = std::move(sink);
    }
    void SetSampleSink(std::function<void(std::uint32_t)> sink) { sampleSink_ = std::move(sink); }

    // Where the status text " x=%d y=%d" goes.
    void SetCoordinatesSink(std::function<void(const QString&)> sink) {
        coordinates_ = std::move(sink);
    }

    // The picture rectangle in view coordinates (right and bottom exclusive).
    QRect pictureRect() const { return pictureRect_; }
    QPoint scrollPosition() const;
    // Conversions between the three coordinate spaces (a tool gets its events converted);
    // divisions truncate toward zero.
    QPoint ClientToView(QPoint p) const { return p + scrollPosition(); }
    QPoint ViewToClient(QPoint p) const { return p - scrollPosition(); }
    QPoint ViewToPicture(QPoint v) const;
    QPoint PictureToView(QPoint p) const;
    QPoint ClampToPicture(QPoint v) const;
    ToolEvent MakeEvent(QPoint client, Qt::MouseButtons buttons, Qt::KeyboardModifiers mods) const;

    // Scroll extent and picture rectangle, computed twice (a forced scroll bar shrinks the
    // client area the second pass sees).
    void UpdateScrollSizes();
    QSize scrollExtent() const { return extent_; }

    // The window's drawing of one client rectangle, as the paint event copies it to the screen.
    // The image is the view's off-screen buffer, reused by the next call.
    const QImage& RenderClip(const QRect& clip) const;
    // The picture's drawing for printing: the canvas at actual size on white.
    QImage RenderForPrint() const;
    void PrintTo(QPrinter* printer) const;
    void OnFilePrint();
    void OnFilePrintPreview();

    // The selected area, and the outline figure drawn through its mask (black = figure).
    const SelectionRegion* selectedArea() const override { return area_.get(); }
    void SetSelectionFigure(DibPtr image, DibPtr mask, Point position) override;
    // Builds the figure for the current zoom, after every zoom change.
    void SetFigureBuilder(std::function<void(CMirabelView&)> build) {
        figureBuilder_ = std::move(build);
    }
    // Where the figure is drawn, relative to the picture rectangle's corner.
    Point selectionFigurePosition() const {
        return {figurePosition_.x + figureOffset_.x, figurePosition_.y + figureOffset_.y};
    }
    void SetSelectionFigureOffset(Point offset) override;
    void SetFloatingImage(const FloatingImage& floating) override { floating_ = floating; }
    const FloatingImage& floatingImage() const override { return floating_; }

    // The pointer the view shows at a client point.
    PointerShape PointerAt(QPoint client) const;

    // PictureViewLink and ToolContext.
    void RepaintAll() override;
    void InvalidateCanvasRect(const Rect& canvasRect) override;
    void CanvasSizeChanged() override;
    std::unique_ptr<SelectionRegion> ExchangeSelectedArea(
        std::unique_ptr<SelectionRegion> area) override;
    void OffsetSelectedArea(std::int32_t dx, std::int32_t dy) override;
    void ClearSelectionState() override;

    // ToolContext.
    CPicture* picture() override { return doc_.data(); }
    void RecordAction(std::unique_ptr<CUndoAction> action) override;
    void RecordSelectionAction(std::unique_ptr<CUndoAction> action) override;
    Point ClampViewPoint(Point view) const override;
    Point ViewPointToPicture(Point view) const override;
    Point ViewPointToClient(Point view) const override;
    ToolColors colors() const override;
    void SetToolColor(bool foreground, std::uint32_t colorRef) override {
        if (colorSink_) colorSink_(foreground, colorRef);
    }
    void ShowSampledColor(std::uint32_t pixel) override {
        if (sampleSink_) sampleSink_(pixel);
    }
    AppSettings* settings() override;
    UiServices* ui() override;
    void ObjectSelectionChanged() override;
    void ObjectRowsChanged() override;
    void ObjectListChanged() override;
    std::string NextObjectName() override;
    void ChangeTool(ToolMode mode, std::unique_ptr<CViewTool> tool) override {
        SetTool(mode, std::move(tool));
    }
    QWidget* dialogParent() override { return this; }

    // The client rectangle a canvas rectangle occupies at the current zoom, grown by one pixel.
    QRect CanvasToClientRect(const Rect& canvasRect) const;

signals:
    void zoomChanged(int zoom);
    // A new mode and tool became current (the tool commands' marks follow it).
    void toolChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    // Ctrl with the wheel steps the zoom, as in other editors; the wheel alone scrolls.
    void wheelEvent(QWheelEvent* event) override;

private:
    void ComputeLayout();
    // The figure for the current area and zoom (none without an area), over the window's part
    // of the picture and a window's size around it; a scroll past that builds it again.
    void RebuildFigure();
    QRect VisibleFigureRect() const;
    void KeepFigureInView();
    void AutoScroll(QPoint client);
    void ShowStatus(QPoint client);
    void UpdatePointer(QPoint client);

    QPointer<CMirabelDoc> doc_;
    int zoom_ = 1;
    ToolMode mode_ = ToolMode::Default;
    std::unique_ptr<CViewTool> tool_;
    std::unique_ptr<CViewTool> retired_;
    std::function<void(OptionsPageRequest)> optionsPage_;
    std::function<ToolColors()> colors_;
    std::function<void(bool, std::uint32_t)> colorSink_;
    std::function<void(std::uint32_t)> sampleSink_;
    QRect pictureRect_;
    QSize extent_;
    std::unique_ptr<SelectionRegion> area_;
    DibPtr figureImage_;
    DibPtr figureMask_;
    Point figurePosition_;
    Point figureOffset_;
    QRect figureClip_;
    FloatingImage floating_;
    std::function<void(const QString&)> coordinates_;
    std::function<void(CMirabelView&)> figureBuilder_;
    // Off-screen buffers kept between paints so that a repaint allocates nothing.
    mutable QImage offscreen_;
    struct FrameKey {
        QRect clip, picture;
        QRgb face = 0;
        bool withPicture = false;
        bool operator==(const FrameKey&) const = default;
    };
    mutable FrameKey frameKey_;
};

// The face colour and the bevel's dark and light colours derived from it.
struct BevelColors {
    QRgb face, dark, light;
};
BevelColors BevelFromFace(QRgb face);

}  // namespace mirabel

// The picture view widget: layout and scroll bars, conversions, zoom commands, painting of any
// part of the window, status text, pointer shapes, invalidation and auto-scroll.
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMouseEvent>
#include <QPrinter>
#include <QScrollBar>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include "model/composite.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "support/doc_test_support.h"
#include "support/objects.h"
#include "view/mirabel_view.h"
#include "view/view_commands.h"

namespace mirabel {
namespace {

// The colour keeps red in its lowest byte: 0x0000FF is painted as red and 0xFF0000 as blue. The
// position is in canvas pixels and may be negative.
RefPtr<CImageObject> Filled(int w, int h, std::uint32_t color, std::uint8_t alpha, Point at,
                            bool selected = false) {
    return test::MakeObject(CreateFilledDib(w, h, color, alpha),
                            {.x = at.x, .y = at.y, .visible = true, .selected = selected});
}

class ViewTest : public ::testing::Test {
protected:
    // Declared before doc, which is constructed from its context and must be destroyed first.
    testing::DocEnvironment env;
    CMirabelDoc doc{env.context};

    // A shown view whose client area is exactly w x h while no scroll bar shows.
    std::unique_ptr<CMirabelView> MakeView(int canvasW, int canvasH, int w = 400, int h = 300) {
        // The canvas size is set before the view exists, so its first layout already uses it.
        doc.canvasWidth = canvasW;
        doc.canvasHeight = canvasH;
        auto view = std::make_unique<CMirabelView>(&doc);
        view->resize(w, h);
        view->show();
        // Lets the pending show and resize events arrive; the scroll sizes are then computed from
        // the real client area.
        QApplication::processEvents();
        view->UpdateScrollSizes();
        return view;
    }
    // Sends the event straight to the viewport and returns once it is handled. The point may lie
    // outside the client area, as it does during a drag with the button held.
    void Move(CMirabelView& view, QPoint client, Qt::MouseButtons buttons = Qt::NoButton) {
        QMouseEvent move(QEvent::MouseMove, QPointF(client),
                         view.viewport()->mapToGlobal(QPointF(client)), Qt::NoButton, buttons,
                         Qt::NoModifier);
        QApplication::sendEvent(view.viewport(), &move);
    }
};

TEST_F(ViewTest, TinyCanvasIsCentredWithoutScrollBars) {
    auto view = MakeView(1, 1);
    view->SetZoom(8);
    // The picture is 8 pixels wide plus a 2 pixel border on each side, 12 in all. (400 - 12) / 2 +
    // 2 = 196, and in height (300 - 12) / 2 + 2 = 146.
    EXPECT_EQ(view->pictureRect(), QRect(196, 146, 8, 8));
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    // The extent is never smaller than the window here, although the content needs only 12 pixels
    // each way.
    EXPECT_EQ(view->scrollExtent(), QSize(400, 300));
}

TEST_F(ViewTest, ContentAsWideAsTheWindowForcesTheScrollBar) {
    auto view = MakeView(396, 10);
    // 396 + 4 is exactly the client width of 400. Equality is enough to switch the bar on, even
    // though nothing is cut off.
    EXPECT_EQ(view->horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOn);
    EXPECT_EQ(view->verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view->pictureRect().left(), 2);
    EXPECT_EQ(view->scrollExtent().width(), 400);
    // The second pass saw the client area without the bar's height.
    const int client = view->viewport()->height();
    EXPECT_LT(client, 300);
    // 14 is the canvas height of 10 plus both borders. Centring uses the height that is left once
    // the horizontal bar has taken its share.
    EXPECT_EQ(view->pictureRect().top(), (client - 14) / 2 + 2);

    // Changes the canvas of the shared document, so the first view is not checked again after
    // this.
    auto big = MakeView(1000, 800);
    EXPECT_EQ(big->scrollExtent(), QSize(1004, 804));
    // The largest scroll value is the extent less the visible part, which brings the far border
    // exactly to the window's edge.
    EXPECT_EQ(big->horizontalScrollBar()->maximum(), 1004 - big->viewport()->width());
}

TEST_F(ViewTest, ConversionsTruncateTowardZero) {
    auto view = MakeView(100, 100);
    struct Case {
        int zoom, viewOffset, picture;
    };
    // A positive zoom magnifies and a negative one reduces, so -2 means half size. At -2 an offset
    // of 5 becomes 5 * 2 = 10; at 3 it becomes 5 / 3 = 1. At zoom 2 an offset of -1 gives 0, not
    // -1, so a point just outside the picture can map to its first pixel.
    const Case cases[] = {{-2, 5, 10}, {3, 5, 1}, {2, -1, 0}, {-2, -1, -2}, {1, 7, 7}, {8, 17, 2}};
    for (const Case& c : cases) {
        view->SetZoom(c.zoom);
        const QPoint o = view->pictureRect().topLeft();
        const QPoint p = view->ViewToPicture(o + QPoint(c.viewOffset, c.viewOffset));
        EXPECT_EQ(p, QPoint(c.picture, c.picture)) << "zoom " << c.zoom;
        // The way back multiplies when magnified and divides when reduced: canvas 4 lies at 12 for
        // zoom 3 and at 2 for zoom -2.
        EXPECT_EQ(view->PictureToView({4, 4}).x() - o.x(), c.zoom > 0 ? 4 * c.zoom : 4 / -c.zoom);
    }
    view->SetZoom(2);
    const QPoint o = view->pictureRect().topLeft();
    // The far edge itself is allowed: 500 is cut to 100 * 2 = 200, not to 199.
    EXPECT_EQ(view->ClampToPicture(o + QPoint(-9, 500)), o + QPoint(0, 200));
}

TEST_F(ViewTest, ZoomCommandsStepEnableAndCheck) {
    auto view = MakeView(50, 40);
    CMirabelView* active = view.get();
    CommandTable commands;
    // The lambda captures active by reference, so setting it to null later makes the same commands
    // see no view.
    RegisterViewCommands(commands, [&] { return active; });
    commands.UpdateAll();
    // The zoom is already 1, so the command would change nothing and is disabled.
    EXPECT_FALSE(commands.Action(cmd::kViewActualSize)->isEnabled());
    commands.Execute(cmd::kToolZoomOut);
    // The steps run from -2 straight to 1 and back. The values 0 and -1 are not used.
    EXPECT_EQ(view->zoom(), -2);
    EXPECT_TRUE(commands.Action(cmd::kZoomOut2)->isChecked());
    EXPECT_TRUE(commands.Action(cmd::kToolActualSize)->isEnabled());
    commands.Execute(cmd::kToolZoomIn);
    EXPECT_EQ(view->zoom(), 1);
    // The identifiers are consecutive and start at 2x, so an offset of 6 means 2 + 6 = 8. The
    // reducing commands count the same way, down to -8.
    commands.Execute(cmd::kZoomIn2 + 6);  // 8x
    EXPECT_EQ(view->zoom(), 8);
    // 8 is the last step, so stepping in is disabled; at -8 the same holds for stepping out.
    EXPECT_FALSE(commands.Action(cmd::kToolZoomIn)->isEnabled());
    EXPECT_TRUE(commands.Action(cmd::kZoomIn2 + 6)->isChecked());
    EXPECT_FALSE(commands.Action(cmd::kZoomIn2)->isChecked());
    commands.Execute(cmd::kZoomOut2 + 6);  // 1/8x
    EXPECT_EQ(view->zoom(), -8);
    EXPECT_FALSE(commands.Action(cmd::kToolZoomOut)->isEnabled());
    // The reduced size is cut to whole pixels: 50 / 8 gives 6.
    EXPECT_EQ(view->pictureRect().width(), 50 / 8);
    commands.Execute(cmd::kViewActualSize);
    EXPECT_EQ(view->zoom(), 1);
    active = nullptr;
    // The states change only when the table is updated, so the call is needed after active becomes
    // null.
    commands.UpdateAll();
    EXPECT_FALSE(commands.Action(cmd::kZoomIn2)->isEnabled());
}

TEST_F(ViewTest, CtrlWheelStepsTheZoomAndThePlainWheelScrolls) {
    auto view = MakeView(1000, 1000);
    auto wheel = [&](int delta, Qt::KeyboardModifiers mods) {
        // The first QPoint is the pixel delta, left empty; the movement is given as an angle
        // delta, where 120 is one notch of a usual wheel.
        QWheelEvent e(QPointF(10, 10), view->viewport()->mapToGlobal(QPointF(10, 10)), QPoint(),
                      QPoint(0, delta), Qt::NoButton, mods, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view->viewport(), &e);
    };
    wheel(120, Qt::ControlModifier);
    EXPECT_EQ(view->zoom(), 2);
    wheel(-120, Qt::ControlModifier);
    wheel(-120, Qt::ControlModifier);
    // The three notches go 1 to 2, back to 1 and on to -2.
    EXPECT_EQ(view->zoom(), -2);
    // The notches with Ctrl must be used up by the zoom and not scroll as well.
    EXPECT_EQ(view->verticalScrollBar()->value(), 0);
    wheel(-120, Qt::NoModifier);
    EXPECT_EQ(view->zoom(), -2);
    EXPECT_GT(view->verticalScrollBar()->value(), 0);
}

TEST_F(ViewTest, AnyPartPaintsTheSamePixelsAsTheWholeWindow) {
    // The three objects cover an opaque area, a half transparent selected one that overlaps it,
    // and one that sticks out over the left and bottom edges of the canvas.
    doc.objects.AddTail(Filled(60, 40, 0x0000FF, 255, {5, 5}).get());
    doc.objects.AddTail(Filled(30, 50, 0x00FF00, 128, {40, 20}, true).get());
    doc.objects.AddTail(Filled(20, 20, 0xFF0000, 255, {-10, 70}).get());
    auto view = MakeView(90, 80);
    for (int zoom : {1, 3, -2}) {
        view->SetZoom(zoom);
        const QRect all(QPoint(0, 0), view->viewport()->size());
        const QImage full = view->RenderClip(all);
        const QRect pic = view->pictureRect();
        // The parts straddle the border, lie inside the picture, cross its far corner and touch
        // only the window background. The inner one starts at 13, 7: at zoom 3 that is in the
        // middle of a magnified pixel, and it is inside a checkerboard square too, so wrong
        // rounding or phase would show.
        for (const QRect& part :
             {QRect(pic.x() - 3, pic.y() - 3, 17, 9), QRect(pic.x() + 13, pic.y() + 7, 31, 23),
              QRect(pic.right() - 5, pic.bottom() - 5, 12, 12), QRect(0, 0, 5, 5)}) {
            EXPECT_EQ(view->RenderClip(part), full.copy(part))
                << "zoom " << zoom << " at " << part.x() << "," << part.y();
        }
    }
}

TEST_F(ViewTest, RepaintAfterAZoomOrScrollChangeMatchesAFreshView) {
    doc.objects.AddTail(Filled(300, 200, 0x0000FF, 200, {0, 0}).get());
    auto view = MakeView(300, 200);
    // The picture fits at both zooms without scroll bars, so this rectangle stays the whole window
    // after the zoom change.
    const QRect all(QPoint(0, 0), view->viewport()->size());
    (void)view->RenderClip(all);  // leaves the frame of zoom 1 in the buffer
    view->SetZoom(-2);
    const QImage after = view->RenderClip(all);
    // A view that never drew anything else.
    auto fresh = std::make_unique<CMirabelView>(&doc);
    // Set before the view is shown, so this view never paints a frame at zoom 1.
    fresh->SetZoom(-2);
    fresh->resize(400, 300);
    fresh->show();
    QApplication::processEvents();
    EXPECT_EQ(after, fresh->RenderClip(all));
    EXPECT_EQ(view->pictureRect(), fresh->pictureRect());
    // The second view shared the document. It is destroyed before the first one is attached again,
    // so the document ends the test with a living view.
    fresh.reset();
    doc.AttachView(view.get());
}

TEST_F(ViewTest, CheckerboardSquaresAreEightWindowPixelsFromTheCanvasCorner) {
    // Alpha 0 lets the checkerboard show through everywhere, whatever the colour.
    doc.objects.AddTail(Filled(64, 64, 0, 0, {0, 0}).get());  // fully transparent
    auto view = MakeView(64, 64);
    for (int zoom : {1, 4, -2}) {
        view->SetZoom(zoom);
        // The squares are measured from the picture's corner in window pixels, so the same
        // expected values hold at each zoom.
        const QPoint o = view->pictureRect().topLeft();
        const QImage img = view->RenderClip(QRect(o, QSize(24, 24)));
        const QRgb white = qRgb(255, 255, 255), grey = qRgb(212, 212, 212);
        struct Probe {
            int x, y;
            QRgb want;
        };
        // A square is white when x / 8 + y / 8 is even. For 16, 9 the sum is 2 + 1 = 3, so it is
        // grey; for 23, 23 it is 2 + 2 = 4, so it is white.
        for (Probe p : {Probe{0, 0, white},
                        {7, 7, white},
                        {8, 0, grey},
                        {0, 8, grey},
                        {8, 8, white},
                        {16, 9, grey},
                        {23, 23, white}}) {
            if (p.x >= view->pictureRect().width()) continue;
            EXPECT_EQ(img.pixel(p.x, p.y), p.want)
                << "zoom " << zoom << " at " << p.x << "," << p.y;
        }
        // A part starting inside a square keeps the phase.
        const QImage part = view->RenderClip(QRect(o + QPoint(5, 6), QSize(6, 6)));
        EXPECT_EQ(part.pixel(2, 1), white);  // (7, 7)
        EXPECT_EQ(part.pixel(3, 1), grey);   // (8, 7)
    }
}

TEST(BevelTest, DarkAndLightFollowTheFaceColour) {
    struct Case {
        QRgb face, dark, light;
    };
    // Red and blue shift by 82 and green by 85, each held within 0 to 255. In the second case 50 -
    // 82 stops at 0 and 200 + 82 stops at 255, while green gives 100 - 85 = 15 and 100 + 85 = 185.
    const Case cases[] = {{qRgb(240, 240, 240), qRgb(158, 155, 158), qRgb(255, 255, 255)},
                          {qRgb(200, 100, 50), qRgb(118, 15, 0), qRgb(255, 185, 132)}};
    for (const Case& c : cases) {
        const BevelColors b = BevelFromFace(c.face);
        EXPECT_EQ(b.dark, c.dark);
        EXPECT_EQ(b.light, c.light);
    }
}

TEST_F(ViewTest, SunkenBevelAroundThePicture) {
    auto view = MakeView(10, 10);
    // Takes the face colour from the view's own palette, so the test does not depend on the
    // desktop theme.
    const BevelColors c = BevelFromFace(view->palette().color(QPalette::Button).rgb());
    const QRect pic = view->pictureRect();
    const QImage img = view->RenderClip(QRect(QPoint(0, 0), view->viewport()->size()));
    // r and b are the first column and row past the picture. QRect::right() and bottom() would
    // give the last ones inside it.
    const int l = pic.x(), t = pic.y(), r = pic.x() + pic.width(), b = pic.y() + pic.height();
    // The border is 2 pixels wide: dark at l - 2 and l - 1, light from r to r + 1 and from b to b
    // + 1. One pixel further out the plain face colour begins.
    EXPECT_EQ(img.pixel(l - 2, t - 2), c.dark);
    EXPECT_EQ(img.pixel(l - 1, t + 3), c.dark);
    EXPECT_EQ(img.pixel(r + 1, b + 1), c.light);
    EXPECT_EQ(img.pixel(l + 3, b), c.light);
    EXPECT_EQ(img.pixel(l - 3, t - 3), c.face);
    EXPECT_EQ(img.pixel(r + 2, t + 2), c.face);
}

TEST_F(ViewTest, StatusTextShowsCanvasPixelsUnclipped) {
    auto view = MakeView(100, 100);
    QStringList shown;
    view->SetCoordinatesSink([&](const QString& s) { shown << s; });
    view->SetZoom(2);
    const QPoint o = view->pictureRect().topLeft();
    Move(*view, o + QPoint(7, 20));
    Move(*view, o - QPoint(10, 6));
    // Each move reports exactly one text. The test stops here on a wrong count, since the next
    // lines index the list.
    ASSERT_EQ(shown.size(), 2);
    // At zoom 2 the offsets 7 and 20 give 3 and 10. The second point lies outside the picture, and
    // its negative coordinates are shown as they are: -10 / 2 = -5 and -6 / 2 = -3.
    EXPECT_EQ(shown[0], QStringLiteral(" x=3 y=10"));
    EXPECT_EQ(shown[1], QStringLiteral(" x=-5 y=-3"));
}

TEST_F(ViewTest, ChangedObjectInvalidatesItsZoomedRectangleGrownByOne) {
    auto view = MakeView(100, 100);
    view->SetZoom(2);
    const QPoint o = view->pictureRect().topLeft();
    // Doubling 1, 1, 3, 2 gives 2, 2, 6, 4, and growing by one gives 1, 1, 7, 5. The right and
    // bottom edges are exclusive, but QRect built from two points includes the second, hence 6, 4.
    EXPECT_EQ(view->CanvasToClientRect({1, 1, 3, 2}), QRect(o + QPoint(1, 1), o + QPoint(6, 4)));
    view->SetZoom(-2);
    const QPoint o2 = view->pictureRect().topLeft();
    // Halving 4, 0, 10, 6 gives 2, 0, 5, 3 and growing gives 1, -1, 6, 4. The result may reach
    // outside the picture; here its top is at -1.
    EXPECT_EQ(view->CanvasToClientRect({4, 0, 10, 6}),
              QRect(o2 + QPoint(1, -1), o2 + QPoint(5, 3)));
}

TEST_F(ViewTest, SelectionFigureShowsWhereItsMaskIsBlack) {
    doc.objects.AddTail(Filled(20, 20, 0x00FF00, 255, {0, 0}).get());
    auto view = MakeView(20, 20);
    DibPtr figure = CreateFilledDib(2, 1, 0x0000FF, 255);
    // The mask starts all white, which hides the figure. Only the left pixel is then made black,
    // so the right one must show the green object beneath.
    DibPtr mask = CreateFilledDib(2, 1, 0xFFFFFF, 255);
    View32(mask.get()).Row(0)[0] = 0xFF000000;  // black: the figure shows
    view->SetSelectionFigure(std::move(figure), std::move(mask), {3, 4});
    const QPoint at = view->pictureRect().topLeft() + QPoint(3, 4);
    const QImage img = view->RenderClip(QRect(at, QSize(2, 1)));
    EXPECT_EQ(img.pixel(0, 0), qRgb(255, 0, 0));
    EXPECT_EQ(img.pixel(1, 0), qRgb(0, 255, 0));

    // A zoom change asks for the figure at the new zoom.
    int builds = 0;
    // Setting the builder does not run it; the count below shows a single call, made by the zoom
    // change.
    view->SetFigureBuilder([&](CMirabelView& v) {
        ++builds;
        // The mask is black here, so the one blue pixel of the new figure shows.
        v.SetSelectionFigure(CreateFilledDib(1, 1, 0xFF0000, 255), CreateFilledDib(1, 1, 0, 255),
                             {0, 0});
    });
    view->SetZoom(2);
    EXPECT_EQ(builds, 1);
    const QImage zoomed = view->RenderClip(QRect(view->pictureRect().topLeft(), QSize(5, 5)));
    EXPECT_EQ(zoomed.pixel(0, 0), qRgb(0, 0, 255));
    // This is the window offset where the old figure stood, so a leftover would show as red.
    EXPECT_EQ(zoomed.pixel(3, 4), qRgb(0, 255, 0));  // the old figure is gone

    // Opening a file drops the selected area and its figure.
    view->ExchangeSelectedArea(
        std::make_unique<SelectionRegion>(SelectionRegion::FromRect({0, 0, 5, 5})));
    ASSERT_NE(view->selectedArea(), nullptr);
    // Deletes its files when it goes out of scope, so it must live until the document has been
    // opened.
    QTemporaryDir dir;
    ASSERT_TRUE(
        doc.OnOpenDocument(testing::WriteImageFile(dir, QStringLiteral("p.png"), 4, 4, Qt::red)));
    EXPECT_EQ(view->selectedArea(), nullptr);
}

// Scrolls while its gesture says so, as the default mode does while it drags objects.
class ScrollingTool : public CViewTool {
public:
    // Public, so that the test can start and stop the gesture while the view owns the tool.
    bool scrolls = false;
    bool autoScrolls() const override { return scrolls; }
};

TEST_F(ViewTest, AutoScrollWhileDraggingObjectsPastTheEdge) {
    auto view = MakeView(1000, 1000);
    auto owned = std::make_unique<ScrollingTool>();
    // Kept because ownership moves to the view; valid as long as this tool stays set.
    ScrollingTool* tool = owned.get();
    view->SetTool(ToolMode::Default, std::move(owned));
    const int w = view->viewport()->width();
    Move(*view, QPoint(w + 40, 10), Qt::LeftButton);
    EXPECT_EQ(view->horizontalScrollBar()->value(), 0);  // not dragging: nothing scrolls
    tool->scrolls = true;
    Move(*view, QPoint(w + 40, 10), Qt::LeftButton);
    // The view scrolls by as far as the pointer is past the edge, here 40 pixels for one move.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 40);
    Move(*view, QPoint(-15, 10), Qt::LeftButton);
    // 15 pixels past the left edge takes the value back from 40 to 25.
    EXPECT_EQ(view->horizontalScrollBar()->value(), 25);
    // The view coordinates follow the scroll position.
    EXPECT_EQ(view->ClientToView(QPoint(0, 0)), QPoint(25, 0));
}

TEST_F(ViewTest, PrintsTheCanvasAtActualSizeOnWhite) {
    // The red object covers x from 1 to 4 and y from 1 to 3, so 4, 3 is its last pixel and 5, 4
    // lies just outside.
    doc.objects.AddTail(Filled(4, 3, 0x0000FF, 255, {1, 1}).get());
    doc.objects.AddTail(Filled(2, 2, 0x00FF00, 0, {0, 0}).get());  // transparent: white shows
    auto view = MakeView(6, 5);
    view->SetZoom(4);  // printing ignores the zoom
    const QImage print = view->RenderForPrint();
    // One canvas pixel stays one image pixel; the zoom of 4 set above would give 24 by 20.
    ASSERT_EQ(print.size(), QSize(6, 5));
    EXPECT_EQ(print.pixel(0, 0), qRgb(255, 255, 255));
    EXPECT_EQ(print.pixel(1, 1), qRgb(255, 0, 0));
    EXPECT_EQ(print.pixel(4, 3), qRgb(255, 0, 0));
    EXPECT_EQ(print.pixel(5, 4), qRgb(255, 255, 255));

    QTemporaryDir dir;
    QPrinter printer;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(dir.filePath(QStringLiteral("page.pdf")));
    view->PrintTo(&printer);
    // Only checks that a page was written; the pixels are covered by RenderForPrint above.
    EXPECT_GT(QFileInfo(dir.filePath(QStringLiteral("page.pdf"))).size(), 0);
}

// Records what the view hands it.
class RecordingTool : public CViewTool {
public:
    // Each mouse call adds an entry to both vectors, so their indexes match. An overlay adds to
    // calls alone, and after one the indexes no longer agree.
    std::vector<std::string> calls;
    std::vector<ToolEvent> events;
    void OnMouseDown(ToolContext&, const ToolEvent& e) override { Note("down", e); }
    void OnMouseMove(ToolContext&, const ToolEvent& e) override { Note("move", e); }
    void OnMouseUp(ToolContext&, const ToolEvent& e) override { Note("up", e); }
    void OnDoubleClick(ToolContext&, const ToolEvent& e) override { Note("double", e); }
    void OnRightDown(ToolContext&, const ToolEvent& e) override { Note("right", e); }
    void PaintOverlay(ToolContext&, QPainter&) override { calls.push_back("band"); }

private:
    void Note(const char* what, const ToolEvent& e) {
        calls.push_back(what);
        events.push_back(e);
    }
};

TEST_F(ViewTest, TheCurrentToolReceivesTheMouseInAllThreeSpaces) {
    auto view = MakeView(1000, 1000);
    view->SetZoom(2);
    // With a scrolled view the client and view coordinates differ, so mixing them up would be
    // noticed.
    view->verticalScrollBar()->setValue(30);
    auto owned = std::make_unique<RecordingTool>();
    RecordingTool* tool = owned.get();
    view->SetTool(ToolMode::Default, std::move(owned));
    auto send = [&](QEvent::Type type, Qt::MouseButton button, QPoint at) {
        // As in real Qt events, a release no longer lists its button among those held down, while
        // a press does.
        QMouseEvent e(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                      Qt::ShiftModifier);
        QApplication::sendEvent(view->viewport(), &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton, QPoint(12, 40));
    send(QEvent::MouseMove, Qt::NoButton, QPoint(14, 41));
    send(QEvent::MouseButtonRelease, Qt::LeftButton, QPoint(14, 41));
    // Whatever the mode, the tool gets the right button and the double-click as they come.
    send(QEvent::MouseButtonPress, Qt::RightButton, QPoint(5, 5));
    send(QEvent::MouseButtonDblClick, Qt::LeftButton, QPoint(5, 5));
    EXPECT_EQ(tool->calls, (std::vector<std::string>{"down", "move", "up", "right", "double"}));
    // Refers into the events vector, so no further mouse event may be sent while it is in use.
    const ToolEvent& down = tool->events[0];
    EXPECT_EQ(down.client, (Point{12, 40}));
    // Adds the scroll value of 30 to the client height 40; x is not scrolled and stays 12.
    EXPECT_EQ(down.view, (Point{12, 70}));
    EXPECT_EQ(down.picture, (Point{5, 34}));  // (12 - 2) / 2, (70 - 2) / 2
    EXPECT_EQ(down.modifiers, Qt::ShiftModifier);

    // The tool draws its overlay over every fresh repaint.
    tool->calls.clear();
    // Unlike update(), repaint() paints before it returns, so the overlay call can be checked at
    // once.
    view->viewport()->repaint();
    EXPECT_EQ(tool->calls, (std::vector<std::string>{"band"}));
}

// A hot spot is the pixel of the pointer image that marks the mouse position. A wrong value would
// make clicks land beside the drawn tip.
TEST(PointerShapeTest, HotSpots) {
    using S = PointerShape;
    EXPECT_EQ(PointerHotSpot(S::Eraser), (Point{6, 22}));
    EXPECT_EQ(PointerHotSpot(S::Dropper), (Point{8, 23}));
    EXPECT_EQ(PointerHotSpot(S::LassoSelect), (Point{7, 7}));
}

}  // namespace
}  // namespace mirabel

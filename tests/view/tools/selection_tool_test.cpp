// The rectangle and ellipse selection tools driven with the mouse, the Shift and Ctrl rules,
// moving the selected area in whole picture pixels, the rubber band drawn by inversion, the
// outline figure at every zoom, and Select All, Unselect All and Invert with their undo labels.
#include <QApplication>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include "model/composite.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "support/doc_test_support.h"
#include "view/mirabel_view.h"
#include "view/selection_figure.h"
#include "view/tools/ellipse_select_tool.h"
#include "view/tools/rect_select_tool.h"
#include "view/tools/selection_commands.h"

namespace mirabel {
namespace {

// The edges are half-open: the left and top pixels belong to the region, the right and bottom ones
// do not. R(4, 6, 10, 9) is 6 pixels wide and 3 high.
SelectionRegion R(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    return SelectionRegion::FromRect({l, t, r, b});
}

// Holds a grey 100 x 80 picture in a shown view with the rectangle tool active, so that a test can
// send mouse events at once. Drag takes canvas points, turns them into client points with At and
// hands them to DragClient; Area and the document's undo label and step count then show what the
// gesture did.
class SelectionToolTest : public ::testing::Test {
protected:
    // The declaration order matters: doc is built from env.context, and the view takes a pointer
    // to doc. Members are destroyed in reverse, so the view goes before the document and the
    // environment goes last.
    testing::DocEnvironment env;
    CMirabelDoc doc{env.context};
    std::unique_ptr<CMirabelView> view;
    CommandTable commands;

    void SetUp() override {
        auto buffer = MakeRef<CPixelBuffer>();
        // The three colour bytes are equal, so the expected pixel value does not depend on the
        // order of red and blue.
        buffer->SetDib(CreateFilledDib(100, 80, 0x808080, 255));
        auto object = MakeRef<CImageObject>();
        object->SetBuffer(buffer.get());
        object->SetVisible(true);
        doc.objects.AddTail(object.get());
        doc.canvasWidth = 100;
        doc.canvasHeight = 80;
        view = std::make_unique<CMirabelView>(&doc);
        view->resize(600, 500);
        view->show();
        // The show and resize events are handled first, so that the scroll sizes are worked out
        // for the real window size. At depends on the picture position that results.
        QApplication::processEvents();
        view->UpdateScrollSizes();
        Use(ToolMode::RectSelect);
        // The lambda looks up the view whenever it is called instead of storing the pointer, so
        // the commands act on whatever view the fixture holds at that time.
        RegisterSelectionCommands(commands, [this] { return view.get(); });
    }
    // Installs a new tool object at each call, so no gesture state carries over. Any mode other
    // than RectSelect gets the ellipse tool, so pass only the two selection modes.
    void Use(ToolMode mode) {
        if (mode == ToolMode::RectSelect)
            view->SetTool(mode, std::make_unique<RectSelectTool>());
        else
            view->SetTool(mode, std::make_unique<EllipseSelectTool>());
    }
    // The client point of a canvas pixel's top-left corner at the current zoom.
    QPoint At(Point p) const {
        // A positive zoom multiplies and a negative one divides. Canvas point (30, 30) lies 120
        // client pixels from the picture's corner at zoom 4 and 15 at zoom -2. Zoom 0 must not
        // occur, since it would reach the division.
        const int z = view->zoom();
        const QPoint o = view->pictureRect().topLeft();
        return z >= 1 ? o + QPoint(p.x * z, p.y * z) : o + QPoint(p.x / -z, p.y / -z);
    }
    QWidget* port() const { return view->viewport(); }
    // Takes client points, so a drag may end outside the picture. The stop halfway makes the tool
    // see an intermediate position before the last one. The modifiers go with the press and the
    // release only, not with the moves.
    void DragClient(QPoint from, QPoint to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mousePress(port(), Qt::LeftButton, mods, from);
        QTest::mouseMove(port(), (from + to) / 2);
        QTest::mouseMove(port(), to);
        QTest::mouseRelease(port(), Qt::LeftButton, mods, to);
    }
    void Drag(Point from, Point to, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        DragClient(At(from), At(to), mods);
    }
    // Returns an empty region both for no area and for an area without pixels. A test that must
    // tell these apart checks selectedArea() for null as well.
    SelectionRegion Area() const {
        return view->selectedArea() ? *view->selectedArea() : SelectionRegion();
    }
    // The action's enabled state is refreshed by Update, so reading it without that call could
    // give the state of an earlier moment. The id must be a registered command, because the action
    // is dereferenced.
    bool Enabled(int id) {
        commands.Update(id);
        return commands.Action(id)->isEnabled();
    }
};

TEST_F(SelectionToolTest, RectangleDragSelectsItsPixelsAsOneUndoStep) {
    Drag({10, 20}, {30, 25});
    ASSERT_NE(view->selectedArea(), nullptr);
    // The end point is exclusive: the drag from (10, 20) to (30, 25) takes columns 10 to 29 and
    // rows 20 to 24.
    EXPECT_EQ(Area(), R(10, 20, 30, 25));
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Rectangular Selection"));
    EXPECT_FALSE(doc.IsModified());  // selection changes leave the modified flag alone
    // Dragged backwards the rectangle is the same; the pointer is clamped to the picture.
    Drag({30, 25}, {10, 20});
    // The press at (30, 25) is just outside the existing area because its right and bottom edges
    // are exclusive. It therefore draws a new rectangle instead of moving the old one.
    EXPECT_EQ(Area(), R(10, 20, 30, 25));
    DragClient(At({90, 70}), At({0, 0}) + QPoint(800, 800));
    EXPECT_EQ(Area(), R(90, 70, 100, 80));

    doc.OnEditUndo();
    EXPECT_EQ(Area(), R(10, 20, 30, 25));
    doc.OnEditRedo();
    EXPECT_EQ(Area(), R(90, 70, 100, 80));

    // A click without movement changes nothing; a drag along one line clears the area.
    const std::size_t steps = doc.history().UndoCount();
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, At({5, 5}));
    EXPECT_EQ(Area(), R(90, 70, 100, 80));
    EXPECT_EQ(doc.history().UndoCount(), steps);
    // Both ends have y = 5, so the rectangle is 35 wide and 0 high. It holds no pixel, yet the
    // gesture counts as a selection: the area becomes null and one undo step is added.
    Drag({5, 5}, {40, 5});
    EXPECT_EQ(view->selectedArea(), nullptr);
    EXPECT_EQ(doc.history().UndoCount(), steps + 1);
    doc.OnEditUndo();
    EXPECT_EQ(Area(), R(90, 70, 100, 80));
}

TEST_F(SelectionToolTest, EllipseSelectsTheInscribedEllipse) {
    Use(ToolMode::EllipseSelect);
    Drag({10, 10}, {50, 30});
    // QRect takes a width and a height, so the drag from (10, 10) to (50, 30) becomes a box of 40
    // x 20. Its corner lies outside the ellipse and its centre (30, 20) inside.
    EXPECT_EQ(Area(), SelectionRegion(QRegion(QRect(10, 10, 40, 20), QRegion::Ellipse)));
    EXPECT_FALSE(Area().Contains({10, 10}));
    EXPECT_TRUE(Area().Contains({30, 20}));
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Elliptic Selection"));
}

TEST_F(SelectionToolTest, ShiftAndCtrlCombineTheNewShapeWithTheArea) {
    struct Case {
        const char* name;
        ToolMode mode;
        Qt::KeyboardModifiers mods;
        SelectionRegion expected;
    };
    const SelectionRegion old = R(10, 10, 30, 30);
    const SelectionRegion shape = R(20, 10, 50, 30);
    // The old area spans columns 10 to 29 and the new shape 20 to 49, in the same rows. Ctrl
    // leaves 30 to 49. With both keys the union is 10 to 49, and taking away the old area leaves
    // 30 to 49 again, so the result equals that of Ctrl alone.
    const Case cases[] = {
        {"plain", ToolMode::RectSelect, Qt::NoModifier, shape},
        {"Shift: union", ToolMode::RectSelect, Qt::ShiftModifier, old.United(shape)},
        {"Ctrl: new pixels only", ToolMode::RectSelect, Qt::ControlModifier, R(30, 10, 50, 30)},
        {"both: union, then minus the old area", ToolMode::RectSelect,
         Qt::ShiftModifier | Qt::ControlModifier, R(30, 10, 50, 30)},
        {"ellipse with Shift", ToolMode::EllipseSelect, Qt::ShiftModifier,
         old.United(SelectionRegion(QRegion(QRect(20, 10, 30, 20), QRegion::Ellipse)))},
    };
    for (const Case& c : cases) {
        // Each case starts from the old area again, because the drag before it replaced the area
        // with its own result.
        view->ExchangeSelectedArea(std::make_unique<SelectionRegion>(old));
        Use(c.mode);
        // The press lies outside the old area, so that it draws instead of moving.
        Drag({50, 30}, {20, 10}, c.mods);
        EXPECT_EQ(Area(), c.expected) << c.name;
    }
    // Shift beside the old area selects both.
    view->ExchangeSelectedArea(std::make_unique<SelectionRegion>(old));
    Use(ToolMode::RectSelect);
    Drag({40, 10}, {60, 30}, Qt::ShiftModifier);
    // The two rectangles do not touch: columns 30 to 39 stay unselected between them.
    EXPECT_EQ(Area(), old.United(R(40, 10, 60, 30)));
}

TEST_F(SelectionToolTest, MovingTheAreaGoesInWholePicturePixels) {
    struct Case {
        int zoom;
        QPoint drag;  // view pixels
        Point moved;  // picture pixels
    };
    // At zoom 4 the drag is divided by 4 and truncated toward zero: 3 gives 0, 9 gives 2, -9 gives
    // -2 and 5 gives 1. At zoom -2 one view pixel stands for two picture pixels, so (3, 1) moves
    // the area by (6, 2).
    const Case cases[] = {
        {4, {3, 3}, {0, 0}},   {4, {9, 0}, {2, 0}},  {4, {-9, 5}, {-2, 1}},
        {1, {7, -3}, {7, -3}}, {-2, {3, 1}, {6, 2}},
    };
    for (const Case& c : cases) {
        view->SetZoom(c.zoom);
        view->UpdateScrollSizes();
        view->ExchangeSelectedArea(std::make_unique<SelectionRegion>(R(20, 20, 40, 40)));
        const std::size_t steps = doc.history().UndoCount();
        // Taken before the press, since the displacement during the drag is measured from the
        // resting position of the outline.
        const Point figureStart = view->selectionFigurePosition();
        const QPoint from = At({30, 30});
        QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, from);
        EXPECT_EQ(view->PointerAt(from), PointerShape::MoveSelection);
        QTest::mouseMove(port(), from + c.drag);
        // While dragging, the outline is displaced by whole zoomed pixels.
        const int z = c.zoom;
        // At zoom 4 a drag of 9 shows the outline 8 pixels away, two whole picture pixels, so it
        // sits where the release will put it. At zoom 1 and below, any view pixel is already a
        // whole number of picture pixels and the drag is used as it is.
        const QPoint shown = z > 1 ? QPoint(c.drag.x() / z * z, c.drag.y() / z * z) : c.drag;
        EXPECT_EQ(view->selectionFigurePosition(),
                  (Point{figureStart.x + shown.x(), figureStart.y + shown.y()}))
            << "zoom " << z;
        QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, from + c.drag);
        SelectionRegion expected = R(20, 20, 40, 40);
        expected.Offset(c.moved.x, c.moved.y);
        EXPECT_EQ(Area(), expected) << "zoom " << z << " drag " << c.drag.x();
        const bool moved = c.moved.x != 0 || c.moved.y != 0;
        // A drag that rounds to no movement, such as (3, 3) at zoom 4, must not leave an empty
        // undo step.
        EXPECT_EQ(doc.history().UndoCount(), steps + (moved ? 1 : 0));
        // The outline stays on the (moved) area.
        EXPECT_EQ(view->selectionFigurePosition(),
                  CreateFigureDIB(expected, z, 0xFFFFFF, 255).origin);
        if (moved) {
            EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Move Selection"));
            // Unlike drawing a selection, moving the area sets the modified flag.
            EXPECT_TRUE(doc.IsModified());
            doc.OnEditUndo();
            EXPECT_EQ(Area(), R(20, 20, 40, 40));
        }
    }
}

TEST_F(SelectionToolTest, PointersFollowTheAreaAndTheMode) {
    view->ExchangeSelectedArea(std::make_unique<SelectionRegion>(R(20, 20, 40, 40)));
    EXPECT_EQ(view->PointerAt(At({25, 25})), PointerShape::MoveSelection);
    // Outside the area the pointer shape comes from the active tool, so it changes with the mode
    // below.
    EXPECT_EQ(view->PointerAt(At({5, 5})), PointerShape::RectSelect);
    Use(ToolMode::EllipseSelect);
    EXPECT_EQ(view->PointerAt(At({5, 5})), PointerShape::EllipseSelect);
    EXPECT_EQ(view->tool()->optionsPage().page, OptionsPage::Selection);
    EXPECT_EQ(view->tool()->optionsPage().parameter, 0);  // no similarity field
}

TEST_F(SelectionToolTest, TheRubberBandInvertsTheScreenAndGoesAway) {
    view->SetZoom(2);
    view->UpdateScrollSizes();
    const QPoint from = At({10, 10}), to = At({30, 20});
    // The reference image must be grabbed before the press, while no band is on the screen.
    const QImage before = port()->grab().toImage();
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, from);
    QTest::mouseMove(port(), to);
    // Grabbed with the button still down, because the band exists only during the drag.
    const QImage band = port()->grab().toImage();
    auto inverted = [](QRgb c) { return qRgb(255 - qRed(c), 255 - qGreen(c), 255 - qBlue(c)); };
    // At zoom 2 the band is 40 x 20 screen pixels, starting at the press point. The samples are
    // its four corners and one more point on the top edge; the right and bottom edges lie one
    // pixel before the pointer.
    for (const QPoint p : {from, QPoint(to.x() - 1, from.y()), QPoint(from.x(), to.y() - 1),
                           QPoint(to.x() - 1, to.y() - 1), QPoint(from.x() + 7, from.y())})
        EXPECT_EQ(band.pixel(p) & 0xFFFFFF, inverted(before.pixel(p)) & 0xFFFFFF)
            << p.x() << "," << p.y();
    const QPoint inside = (from + to) / 2;
    EXPECT_EQ(band.pixel(inside), before.pixel(inside));
    EXPECT_EQ(band.pixel(to), before.pixel(to));  // the band ends before the pointer
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, to);
    // Afterwards the screen shows the picture and the outline figure, no band.
    const QImage after = port()->grab().toImage();
    EXPECT_EQ(after.pixel(inside), before.pixel(inside));
    EXPECT_EQ(after.copy(QRect(0, 0, 10, 10)), before.copy(QRect(0, 0, 10, 10)));
}

TEST(SelectionFigureTest, TheOutlineAtEveryZoom) {
    struct Case {
        int zoom;
        QRect box;  // window pixels relative to the picture's corner
    };
    const SelectionRegion area = R(4, 6, 10, 9);
    // At negative zooms the start is rounded down and the end up, so that partly covered window
    // pixels count. At -4 the columns 4 to 10 become 1 to 2.5 and end at 3, and the rows 6 to 9
    // become 1.5 to 2.25 and run from 1 to 3: a box of 2 x 2.
    const Case cases[] = {{1, QRect(4, 6, 6, 3)},
                          {3, QRect(12, 18, 18, 9)},
                          {-2, QRect(2, 3, 3, 2)},
                          {-4, QRect(1, 1, 2, 2)}};
    for (const Case& c : cases) {
        const SelectionFigure f = CreateFigureDIB(area, c.zoom, 0xFFFFFF, 255);
        ASSERT_NE(f.image, nullptr) << c.zoom;
        EXPECT_EQ(f.origin, (Point{c.box.x(), c.box.y()})) << c.zoom;
        const ConstDib32View mask = ConstView32(f.mask.get());
        const ConstDib32View image = ConstView32(f.image.get());
        ASSERT_EQ(mask.width, c.box.width()) << c.zoom;
        ASSERT_EQ(mask.height, c.box.height()) << c.zoom;
        // The border shows (black in the mask), the inside does not.
        int shown = 0, light = 0;
        for (int y = 0; y < mask.height; ++y)
            for (int x = 0; x < mask.width; ++x) {
                // In a box two pixels wide or high, as at zooms -2 and -4, all pixels are border
                // and there is no inside to check.
                const bool border = x == 0 || y == 0 || x == mask.width - 1 || y == mask.height - 1;
                EXPECT_EQ((mask.Row(y)[x] & 0xFFFFFF) == 0, border)
                    << c.zoom << " at " << x << "," << y;
                shown += border;
                // Counts the border pixels that have the light colour passed to CreateFigureDIB;
                // the rest belong to the dark dashes.
                light += border && (image.Row(y)[x] & 0xFFFFFF) == 0xFFFFFF;
            }
        // Dashed: both colours occur along a long enough outline.
        if (shown > 8) {
            // The borders have 14 and 50 pixels at zooms 1 and 3, but only 6 and 4 at -2 and -4,
            // too short to be sure of both dash colours. Hence the limit of 8.
            EXPECT_GT(light, 0) << c.zoom;
            EXPECT_LT(light, shown) << c.zoom;
        }
    }
    // An empty region gives no image at all, so a caller must check for null before drawing.
    EXPECT_EQ(CreateFigureDIB(SelectionRegion(), 1, 0xFFFFFF, 255).image, nullptr);
}

TEST_F(SelectionToolTest, TheViewDrawsTheFigureOfItsAreaAtEveryZoom) {
    commands.Execute(cmd::kEditSelectAll);
    for (int zoom : {1, 4, -2}) {
        view->SetZoom(zoom);
        view->UpdateScrollSizes();
        const QPoint corner = view->pictureRect().topLeft();
        const QImage img = view->RenderClip(QRect(corner, QSize(8, 8)));
        // The offset of 20 window pixels stays inside the picture at all three zooms; at -2 the
        // picture is only 50 x 40.
        const QImage inside = view->RenderClip(QRect(corner + QPoint(20, 20), QSize(1, 1)));
        // The canvas corner belongs to the outline; the middle shows the grey object.
        const QRgb c = img.pixel(0, 0) & 0xFFFFFF;
        // Either dash colour is accepted, because the test does not fix where the dash pattern
        // starts.
        EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << zoom;
        EXPECT_EQ(inside.pixel(0, 0) & 0xFFFFFF, 0x808080u) << zoom;
    }
}

TEST_F(SelectionToolTest, SelectAllInvertAndUnselectAll) {
    struct Step {
        int command;
        bool hasArea;
        SelectionRegion area;
        const char* undo;
    };
    EXPECT_TRUE(Enabled(cmd::kEditSelectAll));
    EXPECT_FALSE(Enabled(cmd::kEditUnselectAll));
    EXPECT_FALSE(Enabled(cmd::kEditInvert));
    // The steps build on each other and must run in this order: each command works on the area the
    // one before it left.
    const Step steps[] = {
        {cmd::kEditSelectAll, true, R(0, 0, 100, 80), "Undo Select All"},
        // The whole canvas inverted: an area without pixels, still an area.
        {cmd::kEditInvert, true, SelectionRegion(), "Undo Invert"},
        {cmd::kEditInvert, true, R(0, 0, 100, 80), "Undo Invert"},
        {cmd::kEditUnselectAll, false, SelectionRegion(), "Undo Unselect All"},
    };
    for (const Step& s : steps) {
        commands.Execute(s.command);
        ASSERT_EQ(view->selectedArea() != nullptr, s.hasArea) << s.undo;
        if (s.hasArea) {
            EXPECT_EQ(Area(), s.area) << s.undo;
        }
        EXPECT_EQ(doc.UndoMenuText(), QString::fromUtf8(s.undo));
        // After the first Invert the area has no pixels, but both commands stay enabled: what
        // counts is that an area exists, not what it holds.
        EXPECT_EQ(Enabled(cmd::kEditUnselectAll), s.hasArea);
        EXPECT_EQ(Enabled(cmd::kEditInvert), s.hasArea);
    }
    EXPECT_FALSE(doc.IsModified());
    // Inverting an area that reaches past the canvas keeps only canvas pixels.
    SelectionRegion outside = R(90, 70, 120, 100);
    view->ExchangeSelectedArea(std::make_unique<SelectionRegion>(outside));
    commands.Execute(cmd::kEditInvert);
    // Only the part within the canvas, columns 90 to 99 and rows 70 to 79, is taken out; the part
    // beyond it does not turn up in the result.
    EXPECT_EQ(Area(), R(0, 0, 100, 80).Subtracted(R(90, 70, 100, 80)));

    // Undo after Select All restores the previous area exactly, Redo selects all again.
    view->ExchangeSelectedArea(std::make_unique<SelectionRegion>(R(3, 4, 5, 6)));
    commands.Execute(cmd::kEditSelectAll);
    doc.OnEditUndo();
    EXPECT_EQ(Area(), R(3, 4, 5, 6));
    doc.OnEditRedo();
    EXPECT_EQ(Area(), R(0, 0, 100, 80));
}

}  // namespace
}  // namespace mirabel

namespace mirabel {
namespace {

// A large area at a high zoom: the figure covers what the window shows, and follows a scroll.
TEST(SelectionFigureInViewTest, LargeAreaAtHighZoomFollowsTheScroll) {
    testing::DocEnvironment env;
    CMirabelDoc doc{env.context};
    doc.canvasWidth = 2000;
    doc.canvasHeight = 2000;
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(CreateFilledDib(2000, 2000, 0x996633, 255));
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetVisible(true);
    doc.objects.AddTail(object.get());
    CMirabelView view(&doc);
    view.resize(400, 300);
    view.show();
    QApplication::processEvents();
    view.SetZoom(8);  // 16000 x 16000 window pixels
    view.UpdateScrollSizes();
    view.ExchangeSelectedArea(
        std::make_unique<SelectionRegion>(SelectionRegion::FromRect({0, 0, 2000, 2000})));
    // RenderClip gets window coordinates, so the scroll position is subtracted from the picture's
    // corner.
    const QPoint corner = view.pictureRect().topLeft() - view.scrollPosition();
    QImage img = view.RenderClip(QRect(corner, QSize(2, 2)));
    EXPECT_TRUE((img.pixel(0, 0) & 0xFFFFFF) == 0 || (img.pixel(0, 0) & 0xFFFFFF) == 0xFFFFFF);
    // Scrolled to the far corner: the outline is there too.
    view.horizontalScrollBar()->setValue(view.horizontalScrollBar()->maximum());
    // The last picture pixel starts 15992 window pixels from the picture's corner, far outside a
    // window of 400 x 300, so both bars must be at their maximum before it can be rendered.
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum());
    QApplication::processEvents();
    // At zoom 8 a picture pixel covers 8 x 8 window pixels. Adding 7 to the corner of pixel (1999,
    // 1999) reaches the very last window pixel, where the outline runs.
    const QPoint last = view.ViewToClient(view.PictureToView({1999, 1999})) + QPoint(7, 7);
    img = view.RenderClip(QRect(last, QSize(1, 1)));
    const QRgb c = img.pixel(0, 0) & 0xFFFFFF;
    EXPECT_TRUE(c == 0 || c == 0xFFFFFF) << std::hex << c;
    // Inside, away from the edge, the object shows.
    const QImage inside = view.RenderClip(QRect(last - QPoint(40, 40), QSize(1, 1)));
    // The sample lies 40 window pixels, or five picture pixels, in from the corner. The fill
    // colour 0x996633 has red in its low byte while QRgb has blue there, so it reads back as
    // 0x336699.
    EXPECT_EQ(inside.pixel(0, 0) & 0xFFFFFF, 0x336699u);
}

}  // namespace
}  // namespace mirabel

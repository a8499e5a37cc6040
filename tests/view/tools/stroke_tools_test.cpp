// The pencil and the eraser driven with the mouse: the refusals, the floating image while
// drawing and its merge as one step, growing an object and undoing it, painting only where the
// object has alpha, the click dot, the straight line, partial erasing, and the cut at the
// selected area's edge.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "model/composite.h"
#include "support/doc_test_support.h"
#include "view/mirabel_view.h"
#include "view/tools/eraser_tool.h"
#include "view/tools/pencil_tool.h"

namespace mirabel {
namespace {

// Builds a visible object filled with white at one alpha value, with its top left corner at the
// given canvas point. An alpha of 0 gives a fully transparent object whose colour is still white.
RefPtr<CImageObject> Object(int w, int h, Point at, std::uint8_t alpha = 255) {
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(CreateFilledDib(w, h, 0xFFFFFF, alpha));
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetPosition(at.x, at.y);
    object->SetVisible(true);
    return object;
}

std::uint32_t PixelAt(const CImageObject& o, Point canvas) {
    // The object's position is taken off to turn a canvas point into a row and column of its
    // buffer: with the photo at (20, 20), canvas (30, 30) reads row 10, column 10. The position is
    // read on each call, so the same canvas point still works after an object has grown. The point
    // must lie inside the object.
    return ConstView32(o.Buffer()->Dib()).Row(canvas.y - o.Y())[canvas.x - o.X()];
}

class StrokeToolsTest : public ::testing::Test {
protected:
    // The order of the members matters: the document is built from the environment's context and
    // the view from the document, and destruction runs the other way round.
    testing::DocEnvironment env;
    CMirabelDoc doc{env.context};
    std::unique_ptr<CMirabelView> view;
    RefPtr<CImageObject> photo;  // opaque white 40 x 40 at (20, 20)

    void SetUp() override {
        doc.canvasWidth = 100;
        doc.canvasHeight = 80;
        photo = Object(40, 40, {20, 20});
        doc.objects.AddTail(photo.get());
        view = std::make_unique<CMirabelView>(&doc);
        view->resize(500, 400);
        view->show();
        QApplication::processEvents();
        // The scroll sizes are worked out after the show event has been handled, because At()
        // depends on where the picture lies in the shown window.
        view->UpdateScrollSizes();
        // These colours keep red in the lowest byte, while pixels read back as alpha, red, green,
        // blue. A stroke in the first colour, 0x0000FF, is therefore expected as 0xFFFF0000.
        view->SetColorSource([] { return ToolColors{0x0000FF, 0x00FF00}; });  // red, green
        // Hard pens unless a test asks for softening.
        env.settings.LineSmoothDegree = 0;
        env.settings.EraseSmoothDegree = 0;
    }
    // Each call installs a new tool, so no stroke state carries over from an earlier one. Every
    // mode other than Pencil gets the eraser.
    void Use(ToolMode mode) {
        // The cast gives both branches a common type, since pointers to two different tool classes
        // cannot meet in one conditional expression.
        view->SetTool(mode, mode == ToolMode::Pencil
                                ? std::unique_ptr<CViewTool>(std::make_unique<PencilTool>())
                                : std::make_unique<EraserTool>());
    }
    // Turns a canvas point into a viewport pixel. At zoom 4 the point (22, 22) lies 88 pixels
    // right of and below the picture's corner. The multiplication holds for zooms of 1 and up;
    // negative zooms stand for reductions.
    QPoint At(Point p) const {
        const int z = view->zoom();
        return view->ViewToClient(view->pictureRect().topLeft() + QPoint(p.x * z, p.y * z));
    }
    QWidget* port() const { return view->viewport(); }
    // Presses at the first point, moves through the others and releases at the last, which thus
    // gets both a move and the release. The path needs at least one point.
    void Drag(std::initializer_list<Point> path) {
        auto it = path.begin();
        QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At(*it));
        for (++it; it != path.end(); ++it) QTest::mouseMove(port(), At(*it));
        QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, At(*(path.end() - 1)));
    }
    // The rectangle is given as left, top, right, bottom in canvas points, and the view takes over
    // the region made from it.
    void SetArea(const Rect& r) {
        view->ExchangeSelectedArea(std::make_unique<SelectionRegion>(SelectionRegion::FromRect(r)));
    }
};

TEST_F(StrokeToolsTest, BothToolsRefuseAPictureWithoutVisibleObjects) {
    struct Case {
        ToolMode mode;
        const char* message;
    };
    photo->SetVisible(false);
    for (const Case c :
         {Case{ToolMode::Pencil, kPencilRefusal}, Case{ToolMode::Erase, kEraserRefusal}}) {
        // Cleared for each tool, so the count of one below also shows that the move and release
        // after a refused press add no second message.
        env.ui.messages.clear();
        Use(c.mode);
        Drag({{30, 30}, {35, 35}});
        ASSERT_EQ(env.ui.messages.size(), 1u);
        EXPECT_EQ(env.ui.messages[0].text, c.message);
        EXPECT_EQ(doc.history().UndoCount(), 0u);
        EXPECT_EQ(view->floatingImage().image, nullptr);
    }
    // A result of 0 means the text starts with these words, including the two blanks after the A.
    EXPECT_EQ(std::string(kPencilRefusal).find("A  object"), 0u);
    EXPECT_EQ(PixelAt(*photo, {30, 30}), 0xFFFFFFFFu);
}

TEST_F(StrokeToolsTest, PencilShowsAFloatingImageAndMergesItAsOneStep) {
    // A value other than opaque lets the test see that the floating image takes over its target's
    // transparency, while the merged pixel below still has full alpha.
    photo->SetTransparency(60);
    Use(ToolMode::Pencil);
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At({25, 30}));
    // A press alone shows nothing; the floating image appears once the pointer has moved.
    EXPECT_EQ(view->floatingImage().image, nullptr);
    QTest::mouseMove(port(), At({30, 30}));
    QTest::mouseMove(port(), At({40, 30}));
    // Copied during the drag, because the release takes the floating image away.
    const FloatingImage floating = view->floatingImage();
    ASSERT_NE(floating.image, nullptr);
    EXPECT_EQ(floating.target, photo.get());
    EXPECT_EQ(floating.transparency, 60);
    EXPECT_EQ(floating.position, (Point{0, 0}));  // the canvas is the working area
    EXPECT_EQ(PixelAt(*photo, {35, 30}), 0xFFFFFFFFu) << "the object waits for the merge";
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, At({40, 30}));
    EXPECT_EQ(view->floatingImage().image, nullptr);
    EXPECT_EQ(PixelAt(*photo, {35, 30}), 0xFFFF0000u);  // red, opaque
    EXPECT_EQ(PixelAt(*photo, {35, 40}), 0xFFFFFFFFu);
    EXPECT_EQ(photo->GetRect(), (Rect{20, 20, 60, 60}));
    ASSERT_EQ(doc.history().UndoCount(), 1u);
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo paint line"));
    EXPECT_TRUE(doc.IsModified());
    doc.OnEditUndo();
    EXPECT_EQ(PixelAt(*photo, {35, 30}), 0xFFFFFFFFu);
}

TEST_F(StrokeToolsTest, DrawingBesideAnObjectGrowsItAndUndoRestoresIt) {
    env.settings.PaintLineWidth = 4;
    Use(ToolMode::Pencil);
    // With a width of 4 the pen reaches 2 points to each side, so the path covers x 68 to 82 and y
    // 8 to 32. Joined with the photo's box of 20 to 60, that gives the rectangle checked below.
    Drag({{70, 10}, {80, 10}, {80, 30}});
    const Rect grown = photo->GetRect();
    EXPECT_EQ(grown.left, 20);
    EXPECT_EQ(grown.top, 8);  // half the width above y 10
    EXPECT_EQ(grown.right, 82);
    EXPECT_EQ(grown.bottom, 60);
    EXPECT_EQ(PixelAt(*photo, {75, 10}), 0xFFFF0000u);
    EXPECT_EQ(AlphaOf(PixelAt(*photo, {65, 40})), 0) << "the new area is transparent";
    // The top edge moved from 20 to 8, so the old pixels now sit lower in the buffer but must keep
    // their place on the canvas.
    EXPECT_EQ(PixelAt(*photo, {30, 30}), 0xFFFFFFFFu);
    doc.OnEditUndo();
    EXPECT_EQ(photo->GetRect(), (Rect{20, 20, 60, 60}));
    doc.OnEditRedo();
    EXPECT_EQ(photo->GetRect(), grown);
}

TEST_F(StrokeToolsTest, WithoutTransparentPaintingATransparentObjectStaysAsItIs) {
    env.settings.AllowPaintTransparence = 0;
    // Added last, this object is in front, and the whole drag below stays inside its box.
    auto glass = Object(30, 30, {60, 40}, 0);
    doc.objects.AddTail(glass.get());
    Use(ToolMode::Pencil);
    Drag({{65, 45}, {80, 60}});
    EXPECT_EQ(glass->GetRect(), (Rect{60, 40, 90, 70}));
    // Every pixel stays fully transparent.
    for (int y = 40; y < 70; ++y)
        for (int x = 60; x < 90; ++x)
            ASSERT_EQ(AlphaOf(PixelAt(*glass, {x, y})), 0) << x << "," << y;
    // The stroke counts as a step even though it left every pixel's alpha at 0.
    EXPECT_EQ(doc.history().UndoCount(), 1u);
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo paint line"));
    EXPECT_TRUE(glass->Selected()) << "the target becomes the selected object";
}

TEST_F(StrokeToolsTest, ARoundPenClickLeavesADotOfThePensWidth) {
    // Odd and even widths round differently: 30 - width / 2 puts the top edge at 30, 28 and 26 for
    // widths 1, 5 and 8.
    for (int width : {1, 5, 8}) {
        env.settings.PaintLineWidth = width;
        auto blank = Object(10, 10, {80, 60}, 0);
        doc.objects.AddTail(blank.get());
        Use(ToolMode::Pencil);
        QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, At({85, 30}));
        // The blank object is not under the point: the front object there is none, so the
        // frontmost visible object, blank, takes the dot and grows to hold it.
        const Rect r = blank->GetRect();
        EXPECT_EQ(r.Width(), 10) << width;
        int across = 0;
        // Each fully opaque pixel in the click's row adds 1, so the sum is the dot's width.
        for (int x = 80; x < 90; ++x) across += AlphaOf(PixelAt(*blank, {x, 30})) == 255;
        EXPECT_EQ(across, width);
        EXPECT_EQ(r.top, 30 - width / 2) << "the dot is as tall as it is wide";
        // The list is reset so that the next width's blank object is again the only one in front
        // of the photo. The fixture's own reference keeps the photo alive meanwhile.
        doc.objects.RemoveAll();
        doc.objects.AddTail(photo.get());
    }
}

TEST_F(StrokeToolsTest, StraightLinesPaintOnlyOnTheButtonUp) {
    env.settings.PaintBeeline = 1;
    env.settings.PaintLineWidth = 2;
    Use(ToolMode::Pencil);
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At({25, 25}));
    QTest::mouseMove(port(), At({50, 50}));
    EXPECT_EQ(view->floatingImage().image, nullptr);
    // The end point swings from the diagonal to a level line. Of the two pixels checked later,
    // (40, 25) lies on the final line and (37, 37) on the abandoned diagonal.
    QTest::mouseMove(port(), At({50, 25}));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, At({50, 25}));
    EXPECT_EQ(PixelAt(*photo, {40, 25}), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*photo, {37, 37}), 0xFFFFFFFFu) << "the rubber line left no paint";
    EXPECT_EQ(doc.history().UndoCount(), 1u);
}

TEST_F(StrokeToolsTest, ErasingHalfTwiceThenUndo) {
    // Each pass takes 128 off the alpha: 255 becomes 127, and the second pass stops at 0 instead
    // of going below it.
    env.settings.EraseTransparence = 128;
    env.settings.EraseLineWidth = 6;
    Use(ToolMode::Erase);
    Drag({{25, 30}, {30, 30}, {50, 30}});
    EXPECT_EQ(AlphaOf(PixelAt(*photo, {40, 30})), 127);
    EXPECT_EQ(AlphaOf(PixelAt(*photo, {40, 40})), 255);
    EXPECT_EQ(PixelAt(*photo, {40, 30}) & 0xFFFFFF, 0xFFFFFFu) << "colour untouched";
    Drag({{25, 30}, {30, 30}, {50, 30}});
    EXPECT_EQ(AlphaOf(PixelAt(*photo, {40, 30})), 0);
    ASSERT_EQ(doc.history().UndoCount(), 2u);
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo erase"));
    // The steps come back one at a time, so the alpha returns through 127 before it reaches 255.
    doc.OnEditUndo();
    EXPECT_EQ(AlphaOf(PixelAt(*photo, {40, 30})), 127);
    doc.OnEditUndo();
    EXPECT_EQ(AlphaOf(PixelAt(*photo, {40, 30})), 255);
}

TEST_F(StrokeToolsTest, EraserClicksAndStraightLines) {
    env.settings.EraseLineWidth = 4;
    Use(ToolMode::Erase);
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, At({30, 30}));
    EXPECT_EQ(AlphaOf(PixelAt(*photo, {30, 30})), 0);
    EXPECT_EQ(doc.history().UndoCount(), 1u);
    // A click far from the object's box masks nothing and records nothing.
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, At({90, 5}));
    EXPECT_EQ(doc.history().UndoCount(), 1u);
    // A straight line ends at the last point seen while moving.
    env.settings.EraseBeeline = 1;
    // Row 50 is well away from the dot erased at (30, 30), so the alpha is still 255 until the
    // button comes up.
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At({25, 50}));
    QTest::mouseMove(port(), At({45, 50}));
    EXPECT_EQ(AlphaOf(PixelAt(*photo, {35, 50})), 255);
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, At({45, 50}));
    EXPECT_EQ(AlphaOf(PixelAt(*photo, {35, 50})), 0);
    EXPECT_EQ(doc.history().UndoCount(), 2u);
}

TEST_F(StrokeToolsTest, StrokesStopExactlyAtTheSelectedAreasEdge) {
    struct Case {
        ToolMode mode;
        int smooth;
    };
    for (const Case c : {Case{ToolMode::Pencil, 0}, Case{ToolMode::Pencil, 100},
                         Case{ToolMode::Erase, 0}, Case{ToolMode::Erase, 100}}) {
        // The start is the opposite of what the tool does, opaque for the eraser and transparent
        // for the pencil, so alpha alone shows which pixels were touched. A new buffer also
        // removes the previous case's stroke.
        photo->Buffer()->SetDib(
            CreateFilledDib(40, 40, 0xFFFFFF, c.mode == ToolMode::Erase ? 255 : 0));
        env.settings.LineSmoothDegree = env.settings.EraseSmoothDegree = c.smooth;
        // The right edge is not part of the area: columns 30 to 44 may change, while 29 and 45
        // must not.
        SetArea({30, 20, 45, 60});
        Use(c.mode);
        // The stroke starts left of the area and ends right of it, so it crosses both edges.
        Drag({{22, 35}, {30, 35}, {58, 35}});
        const std::uint8_t untouched = c.mode == ToolMode::Erase ? 255 : 0;
        for (int x = 20; x < 60; ++x) {
            const std::uint8_t a = AlphaOf(PixelAt(*photo, {x, 35}));
            if (x >= 30 && x < 45) {
                // Only a difference is asked for, because a softened pen may leave partial alpha.
                EXPECT_NE(a, untouched) << int(c.mode) << "/" << c.smooth << " at " << x;
            } else {
                EXPECT_EQ(a, untouched) << int(c.mode) << "/" << c.smooth << " at " << x;
            }
        }
    }
}

TEST_F(StrokeToolsTest, ZoomedStrokesLandOnThePicturePoints) {
    // Set before the drag, since At() reads the zoom and the picture's place for every point.
    view->SetZoom(4);
    env.settings.PaintLineWidth = 2;
    Use(ToolMode::Pencil);
    Drag({{22, 22}, {24, 22}, {30, 22}});
    EXPECT_EQ(PixelAt(*photo, {26, 22}), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*photo, {26, 26}), 0xFFFFFFFFu);
}

}  // namespace
}  // namespace mirabel

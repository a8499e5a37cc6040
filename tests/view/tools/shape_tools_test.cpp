// The rectangle, ellipse and polygon tools driven with the mouse: the dragged shape becomes the
// only selected object on top with the shape settings, colours and transparency, in one undo
// step with its label; a click without movement adds nothing; drags are not kept inside the
// picture and work at any zoom; the polygon closes by a double-click on more than two
// vertices.
#include <QApplication>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include "effects/shape_colour.h"
#include "model/composite.h"
#include "support/doc_test_support.h"
#include "view/mirabel_view.h"
#include "view/tools/drag_shape_tool.h"
#include "view/tools/polygon_shape_tool.h"

namespace mirabel {
namespace {

constexpr std::uint32_t kFore = 0x3020D0;  // 0x00BBGGRR
constexpr std::uint32_t kBack = 0x10F040;

std::uint32_t Argb(std::uint32_t bgr, int alpha) {
    return static_cast<std::uint32_t>(alpha) << 24 | (bgr & 0xFF) << 16 | (bgr & 0xFF00) |
           (bgr >> 16 & 0xFF);
}

class ShapeToolsTest : public ::testing::Test {
protected:
    testing::DocEnvironment env;
    CMirabelDoc doc{env.context};
    std::unique_ptr<CMirabelView> view;
    CImageObject* background = nullptr;

    void SetUp() override {
        auto buffer = MakeRef<CPixelBuffer>();
        buffer->SetDib(CreateFilledDib(200, 150, 0xFFFFFF, 255));
        buffer->SetName("Back");
        buffer->SetSelected(true);
        auto object = MakeRef<CImageObject>();
        object->SetBuffer(buffer.get());
        object->SetVisible(true);
        doc.objects.AddTail(object.get());
        background = object.get();
        doc.canvasWidth = 200;
        doc.canvasHeight = 150;
        view = std::make_unique<CMirabelView>(&doc);
        view->SetColorSource([] { return ToolColors{kFore, kBack}; });
        view->resize(500, 400);
        view->show();
        QApplication::processEvents();
        view->UpdateScrollSizes();
    }
    template <class Tool, class... Args>
    Tool* Use(ToolMode mode, Args... args) {
        auto owned = std::make_unique<Tool>(args...);
        Tool* tool = owned.get();
        view->SetTool(mode, std::move(owned));
        return tool;
    }
    QPoint At(Point p) const { return view->pictureRect().topLeft() + QPoint(p.x, p.y); }
    QWidget* port() const { return view->viewport(); }
    void Drag(Point from, Point to, DragShapeTool* tool = nullptr) {
        QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At(from));
        QTest::mouseMove(port(), At({(from.x + to.x) / 2, (from.y + to.y) / 2}));
        QTest::mouseMove(port(), At(to));
        if (tool) {
            EXPECT_TRUE(tool->bandShown());
        }
        QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, At(to));
        if (tool) {
            EXPECT_FALSE(tool->bandShown());
        }
    }
    void Click(Point p) { QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, At(p)); }
    void DoubleClick(Point p) {
        QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, At(p));
        QTest::mouseDClick(port(), Qt::LeftButton, Qt::NoModifier, At(p));
        QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, At(p));
    }
    CImageObject* Top() const { return doc.objects.At(doc.objects.Count() - 1); }
    std::uint32_t TopPixel(int x, int y) const {
        return ConstView32(Top()->Buffer()->Dib()).Row(y)[x];
    }
    Size TopSize() const {
        const auto v = ConstView32(Top()->Buffer()->Dib());
        return {v.width, v.height};
    }
};

TEST_F(ShapeToolsTest, RectangleDragAddsTheShapeOnTopInOneStep) {
    env.settings.ShapeOpacity = 40;
    env.settings.PaintShapeWidth = 4;
    auto* tool = Use<DragShapeTool>(ToolMode::RectangleShape, ShapeKind::Rectangle);
    EXPECT_EQ(view->PointerAt(At({20, 20})), PointerShape::CrossHair);
    const std::size_t before = doc.objects.Count();
    QSignalSpy refilled(&doc, &CMirabelDoc::objectsRefilled);
    // Dragged from the bottom-right to the top-left: the rectangle is normalised.
    Drag({70, 60}, {10, 20}, tool);
    ASSERT_EQ(doc.objects.Count(), before + 1);
    CImageObject* shape = Top();
    EXPECT_EQ(shape->Position(), (Point{10, 20}));
    EXPECT_EQ(TopSize(), (Size{60, 40}));
    EXPECT_TRUE(shape->Visible());
    EXPECT_TRUE(shape->Selected());
    EXPECT_FALSE(background->Selected());
    EXPECT_EQ(shape->Transparency(), 40);
    EXPECT_EQ(shape->Buffer()->Name(), "Obj - 1");
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo paint rectangle"));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(refilled.count(), 1);  // the objects panel rebuilds its rows
    // Solid colours: the outline in the foreground colour, the interior in the background
    // colour, soft along the image's border.
    EXPECT_EQ(TopPixel(30, 1), Argb(kFore, 255));
    EXPECT_EQ(TopPixel(30, 20), Argb(kBack, 255));
    EXPECT_EQ(TopPixel(30, 0), Argb(kFore, 191));
    EXPECT_EQ(TopPixel(0, 0), Argb(kFore, 143));

    doc.OnEditUndo();
    EXPECT_EQ(doc.objects.Count(), before);
    EXPECT_TRUE(background->Selected());
    doc.OnEditRedo();
    EXPECT_EQ(Top(), shape);
}

TEST_F(ShapeToolsTest, AClickOrALineAddsNothing) {
    auto* tool = Use<DragShapeTool>(ToolMode::RectangleShape, ShapeKind::Rectangle);
    const std::size_t steps = doc.history().UndoCount();
    Click({50, 50});
    Drag({20, 30}, {90, 30}, tool);  // no height
    Use<DragShapeTool>(ToolMode::EllipseShape, ShapeKind::Ellipse);
    Click({50, 50});
    EXPECT_EQ(doc.objects.Count(), 1u);
    EXPECT_EQ(doc.history().UndoCount(), steps);
}

TEST_F(ShapeToolsTest, EllipseAndRoundedCornersFollowTheSettings) {
    env.settings.RoundRadius = 50;
    env.settings.PaintShapeWidth = 4;
    auto* rect = Use<DragShapeTool>(ToolMode::RectangleShape, ShapeKind::Rectangle);
    EXPECT_EQ(rect->optionsPage().page, OptionsPage::Shape);
    EXPECT_EQ(rect->optionsPage().parameter, 1);
    // RoundRadius 50 on 100 x 60: a corner of 60, the short sides are half circles.
    Drag({10, 10}, {110, 70});
    EXPECT_EQ(TopSize(), (Size{100, 60}));
    EXPECT_EQ(TopPixel(0, 0) >> 24, 0u);
    EXPECT_EQ(TopPixel(50, 1), Argb(kFore, 255));
    EXPECT_EQ(TopPixel(1, 30), Argb(kFore, 255));
    EXPECT_EQ(TopPixel(4, 4) >> 24, 0u);  // outside the rounded corner
    EXPECT_EQ(TopPixel(50, 30), Argb(kBack, 255));

    auto* ellipse = Use<DragShapeTool>(ToolMode::EllipseShape, ShapeKind::Ellipse);
    EXPECT_EQ(ellipse->optionsPage().parameter, 0);
    env.settings.FillInsideShape = 0;
    Drag({20, 20}, {120, 80});
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo paint ellipse"));
    EXPECT_EQ(TopSize(), (Size{100, 60}));
    EXPECT_EQ(TopPixel(50, 30) >> 24, 0u);  // no interior
    EXPECT_EQ(TopPixel(50, 1), Argb(kFore, 255));
    EXPECT_EQ(TopPixel(2, 2) >> 24, 0u);
    // The ellipse is symmetric.
    for (int y = 0; y < 60; ++y)
        for (int x = 0; x < 100; ++x) ASSERT_EQ(TopPixel(x, y), TopPixel(99 - x, 59 - y));
}

TEST_F(ShapeToolsTest, GradientAndDragsBeyondThePictureAndZoom) {
    env.settings.FillShapeMode = 1;  // left to right
    env.settings.PaintShapeWidth = 6;
    Use<DragShapeTool>(ToolMode::RectangleShape, ShapeKind::Rectangle);
    // The press lies left of the picture; the point is not moved into it.
    ASSERT_GT(view->pictureRect().left(), 20);
    Drag({-20, 10}, {80, 50});
    EXPECT_EQ(Top()->Position(), (Point{-20, 10}));
    EXPECT_EQ(TopSize(), (Size{100, 40}));
    for (int x : {1, 50, 98}) {
        const std::uint32_t expected = GradientColor(kFore, kBack, 100, 40, 0, x, 20);
        EXPECT_EQ(TopPixel(x, 20), Argb(expected, 255)) << x;
    }
    // At twice the size, view pixels are halved into picture pixels.
    view->SetZoom(2);
    QApplication::processEvents();
    env.settings.FillShapeMode = 0;
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier,
                      view->pictureRect().topLeft() - view->scrollPosition() + QPoint(20, 20));
    QTest::mouseMove(port(),
                     view->pictureRect().topLeft() - view->scrollPosition() + QPoint(100, 80));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier,
                        view->pictureRect().topLeft() - view->scrollPosition() + QPoint(100, 80));
    EXPECT_EQ(Top()->Position(), (Point{10, 10}));
    EXPECT_EQ(TopSize(), (Size{40, 30}));
}

TEST_F(ShapeToolsTest, PolygonOfClicksAndFreehandClosedByADoubleClick) {
    env.settings.PaintShapeWidth = 1;
    auto* tool = Use<PolygonShapeTool>(ToolMode::PolygonShape);
    EXPECT_EQ(view->PointerAt(At({20, 20})), PointerShape::CrossHair);
    Click({10, 10});
    QTest::mouseMove(port(), At({60, 12}));  // the rubber line follows, no vertex
    EXPECT_EQ(tool->vertices().size(), 1u);
    // A freehand stretch along the top.
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At({100, 10}));
    for (int x = 101; x <= 120; ++x) QTest::mouseMove(port(), At({x, 10}));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, At({120, 10}));
    EXPECT_EQ(tool->vertices().size(), 22u);
    EXPECT_EQ(doc.objects.Count(), 1u);
    DoubleClick({120, 80});
    ASSERT_EQ(doc.objects.Count(), 2u);
    EXPECT_TRUE(tool->vertices().empty());
    EXPECT_FALSE(tool->closed());
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo paint polygon"));
    // Vertices 10..120 and 10..80 with a one-pixel outline through their pixels.
    EXPECT_EQ(Top()->Position(), (Point{10, 10}));
    EXPECT_EQ(TopSize(), (Size{111, 71}));
    EXPECT_EQ(TopPixel(50, 3), Argb(kBack, 255));    // inside, below the top edge
    EXPECT_EQ(TopPixel(105, 30), Argb(kBack, 255));  // interior
    EXPECT_EQ(TopPixel(5, 60) >> 24, 0u);            // below the diagonal edge: outside

    // Two vertices cannot close; a third one can.
    const std::size_t steps = doc.history().UndoCount();
    Click({5, 5});
    DoubleClick({50, 50});
    EXPECT_EQ(tool->vertices().size(), 2u);
    EXPECT_EQ(doc.history().UndoCount(), steps);
    DoubleClick({5, 50});
    EXPECT_EQ(doc.objects.Count(), 3u);
    // Switching tools drops an unfinished chain.
    Click({30, 30});
    Use<DragShapeTool>(ToolMode::RectangleShape, ShapeKind::Rectangle);
    EXPECT_EQ(doc.objects.Count(), 3u);
}

}  // namespace
}  // namespace mirabel

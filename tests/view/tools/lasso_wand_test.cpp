// The lasso and the magic wand driven with the mouse: click and freehand vertices, closing by a
// double-click (never with two vertices), the lasso's own Shift and Ctrl rule; the wand's
// tolerance, the split at alpha 128, connected and global variants, clicks outside the canvas
// and inside the area.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "model/composite.h"
#include "support/doc_test_support.h"
#include "view/mirabel_view.h"
#include "view/tools/lasso_select_tool.h"
#include "view/tools/magic_wand_tool.h"
#include "view/tools/wand_fill.h"

#include <random>

namespace mirabel {
namespace {

// Right and bottom are exclusive: R(0, 0, 20, 40) covers columns 0 to 19.
SelectionRegion R(std::int64_t l, std::int64_t t, std::int64_t r, std::int64_t b) {
    return SelectionRegion::FromRect({l, t, r, b});
}
// True when no pixel belongs to just one of the two regions, however each was put together.
bool SamePixels(const SelectionRegion& a, const SelectionRegion& b) { return a.Xored(b).IsEmpty(); }

class LassoWandTest : public ::testing::Test {
protected:
    // The order of these members matters: doc is built from env.context and view from doc, and
    // destruction runs in reverse, so the view goes before the document it points to.
    testing::DocEnvironment env;
    CMirabelDoc doc{env.context};
    std::unique_ptr<CMirabelView> view;
    // Borrowed: the view holds the tool, and UseLasso sets this pointer anew with each tool it
    // installs.
    LassoSelectTool* lasso = nullptr;

    // 60 x 40: red opaque x < 20 with a red patch inside the green x 20..39 at (25..28,
    // 30..33); transparent blue x >= 40, split by an opaque green column at x = 50, with a
    // half-transparent red patch at (45..48, 5..8).
    void SetUp() override {
        DibPtr dib = CreateFilledDib(60, 40, 0, 255);
        const Dib32View v = View32(dib.get());
        for (int y = 0; y < 40; ++y)
            for (int x = 0; x < 60; ++x) {
                // Pixels are 0xAARRGGBB. The later tests override the earlier ones, so the column
                // and the patches are painted over these three bands. The blue band has alpha 0
                // but keeps its colour value.
                std::uint32_t px = x < 20 ? 0xFFFF0000 : x < 40 ? 0xFF00C000 : 0x000000FF;
                if (x == 50) px = 0xFF00C000;
                if (x >= 25 && x < 28 && y >= 30 && y < 33) px = 0xFFFF0000;
                // Alpha 0x64 is 100, below the split at 128, so the wand has to count this patch
                // as transparent in spite of its visible red.
                if (x >= 45 && x < 48 && y >= 5 && y < 8) px = 0x64FF0000;
                v.Row(y)[x] = px;
            }
        auto buffer = MakeRef<CPixelBuffer>();
        buffer->SetDib(std::move(dib));
        auto object = MakeRef<CImageObject>();
        object->SetBuffer(buffer.get());
        object->SetVisible(true);
        doc.objects.AddTail(object.get());
        doc.canvasWidth = 60;
        doc.canvasHeight = 40;
        view = std::make_unique<CMirabelView>(&doc);
        view->resize(400, 300);
        view->show();
        // Delivers the pending show and resize events, so that the scroll sizes are worked out
        // from the real size of the viewport.
        QApplication::processEvents();
        view->UpdateScrollSizes();
    }
    void UseLasso() {
        auto owned = std::make_unique<LassoSelectTool>();
        // Taken before the move, which leaves owned empty.
        lasso = owned.get();
        view->SetTool(ToolMode::LassoSelect, std::move(owned));
    }
    void UseWand() { view->SetTool(ToolMode::MagicWand, std::make_unique<MagicWandTool>()); }
    // Holds at zoom 1 only, where a canvas pixel is one client pixel. The point may lie off the
    // canvas, as (70, 10) does in the wand tests.
    QPoint At(Point p) const { return view->pictureRect().topLeft() + QPoint(p.x, p.y); }
    QWidget* port() const { return view->viewport(); }
    // Turns a missing area into an empty region so that it can be compared; tests that care about
    // the difference look at selectedArea() itself.
    SelectionRegion Area() const {
        return view->selectedArea() ? *view->selectedArea() : SelectionRegion();
    }
    void Click(Point p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(port(), Qt::LeftButton, mods, At(p));
    }
    // What a window system delivers for a double-click: press, release, double-click, release.
    void DoubleClick(Point p, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        QTest::mouseClick(port(), Qt::LeftButton, mods, At(p));
        QTest::mouseDClick(port(), Qt::LeftButton, mods, At(p));
        QTest::mouseRelease(port(), Qt::LeftButton, mods, At(p));
    }
};

TEST_F(LassoWandTest, LassoOfClickedVerticesClosedByADoubleClick) {
    UseLasso();
    Click({10, 10});
    QTest::mouseMove(port(), At({30, 12}));  // the rubber line follows, no vertex
    Click({40, 10});
    Click({40, 30});
    // One vertex for each click; no area exists until the lasso is closed.
    EXPECT_EQ(lasso->vertices().size(), 3u);
    EXPECT_EQ(view->selectedArea(), nullptr);
    // The first press of the double-click sets the fourth vertex, and the double-click event then
    // closes the lasso without adding the point a second time.
    DoubleClick({10, 30});
    EXPECT_TRUE(
        SamePixels(Area(), SelectionRegion::FromPolygon({{10, 10}, {40, 10}, {40, 30}, {10, 30}})));
    EXPECT_TRUE(lasso->vertices().empty());
    EXPECT_FALSE(lasso->closed());
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Lasso Selection"));
}

TEST_F(LassoWandTest, FreehandLassoAndTwoVerticesThatCannotClose) {
    UseLasso();
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At({10, 10}));
    for (int x = 11; x <= 50; ++x) QTest::mouseMove(port(), At({x, 10}));
    QTest::mouseMove(port(), At({50, 35}));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, At({50, 35}));
    // One vertex from the press, 40 from the moves to x = 11..50 and one from the move to (50,
    // 35). The release at that same point adds none.
    EXPECT_EQ(lasso->vertices().size(), 42u);
    DoubleClick({10, 35});
    ASSERT_NE(view->selectedArea(), nullptr);
    // The freehand vertices lie along the top edge: the polygon is the quadrilateral.
    EXPECT_TRUE(
        SamePixels(Area(), SelectionRegion::FromPolygon({{10, 10}, {50, 10}, {50, 35}, {10, 35}})));

    // Two vertices: the double-click does not close; the lasso waits for more.
    view->ExchangeSelectedArea(nullptr);
    // The lasso closed above has left its own undo step, so the check below compares with this
    // count and not with zero.
    const std::size_t steps = doc.history().UndoCount();
    Click({5, 5});
    DoubleClick({20, 20});
    EXPECT_EQ(lasso->vertices().size(), 2u);
    EXPECT_FALSE(lasso->closed());
    EXPECT_EQ(view->selectedArea(), nullptr);
    EXPECT_EQ(doc.history().UndoCount(), steps);
    // A third vertex makes it closable.
    DoubleClick({5, 20});
    EXPECT_NE(view->selectedArea(), nullptr);
}

TEST_F(LassoWandTest, LassoShiftWinsOverCtrl) {
    struct Case {
        Qt::KeyboardModifiers mods;
        SelectionRegion expected;
    };
    // The old area covers columns 0 to 19 and the shape starts at column 10, so they overlap. Ctrl
    // keeps the part of the new shape outside the old area, from column 20 on; it does not cut the
    // shape out of the old area.
    const SelectionRegion old = R(0, 0, 20, 20);
    const SelectionRegion shape =
        SelectionRegion::FromPolygon({{10, 0}, {40, 0}, {40, 20}, {10, 20}});
    const Case cases[] = {
        {Qt::ShiftModifier, old.United(shape)},
        {Qt::ControlModifier, shape.Subtracted(old)},
        {Qt::ShiftModifier | Qt::ControlModifier, old.United(shape)},
    };
    for (const Case& c : cases) {
        // Every case starts from the same old area and a fresh tool, so no result carries over
        // into the next.
        view->ExchangeSelectedArea(std::make_unique<SelectionRegion>(old));
        UseLasso();
        // The first vertex lies outside the old area, so that it draws instead of moving.
        Click({40, 0}, c.mods);
        Click({40, 20}, c.mods);
        Click({10, 20}, c.mods);
        // This point is inside the old area, but with a lasso under way the press still sets a
        // vertex and does not start a move.
        DoubleClick({10, 0}, c.mods);
        EXPECT_TRUE(SamePixels(Area(), c.expected)) << int(c.mods);
    }
}

TEST_F(LassoWandTest, WandToleranceAlphaSplitAndConnectivity) {
    struct Case {
        const char* name;
        Point seed;
        int similarity;
        bool connected;
        SelectionRegion expected;
    };
    // Everything below alpha 128, including the half-transparent red patch. The opaque column at x
    // = 50 is left out and cuts the rest in two, which is why the connected case stops at column
    // 49.
    const SelectionRegion transparent = R(40, 0, 50, 40).United(R(51, 0, 60, 40));
    const SelectionRegion patch = R(25, 30, 28, 33);
    // At similarity 255 any colour matches, so only the alpha split and connectivity limit the
    // result: from (5, 5) the connected area ends at column 39, and the global one also takes
    // column 50. At 0 the global search adds the opaque red patch, but not the red one with alpha
    // 100.
    const Case cases[] = {
        {"transparent, 255, anywhere: every pixel below alpha 128",
         {42, 20},
         255,
         false,
         transparent},
        {"transparent, 255, connected", {42, 20}, 255, true, R(40, 0, 50, 40)},
        {"opaque red, 255, connected: never a transparent pixel",
         {5, 5},
         255,
         true,
         R(0, 0, 40, 40)},
        {"opaque red, 255, anywhere", {5, 5}, 255, false, R(0, 0, 40, 40).United(R(50, 0, 51, 40))},
        {"opaque red, 0, connected", {5, 5}, 0, true, R(0, 0, 20, 40)},
        {"opaque red, 0, anywhere", {5, 5}, 0, false, R(0, 0, 20, 40).United(patch)},
        {"green, 64: the red patch inside stays out",
         {30, 5},
         0x40,
         true,
         R(20, 0, 40, 40).Subtracted(patch)},
    };
    UseWand();
    EXPECT_EQ(view->tool()->optionsPage().parameter, 1);  // the similarity field is offered
    for (const Case& c : cases) {
        // Without this, a seed inside the previous case's area would move that area instead of
        // picking: (42, 20) of the second case lies in the result of the first.
        view->ExchangeSelectedArea(nullptr);
        // The tool was installed before the loop, so the cases also show that it follows settings
        // changed between clicks.
        env.settings.Similarity = c.similarity;
        env.settings.ConnectedPixelsMagicWand = c.connected ? 1 : 0;
        Click(c.seed);
        EXPECT_TRUE(SamePixels(Area(), c.expected)) << c.name;
    }
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Magic Wand Selection"));
    // Shift adds the next click's pixels.
    env.settings.Similarity = 0;
    env.settings.ConnectedPixelsMagicWand = 1;
    view->ExchangeSelectedArea(nullptr);
    Click({5, 5});
    Click({26, 31}, Qt::ShiftModifier);
    EXPECT_TRUE(SamePixels(Area(), R(0, 0, 20, 40).United(patch)));
}

TEST_F(LassoWandTest, WandOutsideTheCanvasAndInsideTheArea) {
    UseWand();
    // Outside the canvas without an area: nothing.
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, At({70, 10}));
    // A click that changes nothing must not leave an empty undo step.
    EXPECT_EQ(doc.history().UndoCount(), 0u);
    // With an area: it is cleared, and Undo brings it back.
    view->ExchangeSelectedArea(std::make_unique<SelectionRegion>(R(0, 0, 10, 10)));
    QTest::mouseClick(port(), Qt::LeftButton, Qt::NoModifier, At({70, 10}));
    EXPECT_EQ(view->selectedArea(), nullptr);
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Magic Wand Selection"));
    doc.OnEditUndo();
    EXPECT_EQ(Area(), R(0, 0, 10, 10));
    // A press inside the area moves it instead of picking.
    EXPECT_EQ(view->PointerAt(At({5, 5})), PointerShape::MoveSelection);
    EXPECT_EQ(view->PointerAt(At({30, 5})), PointerShape::MagicWand);
    QTest::mousePress(port(), Qt::LeftButton, Qt::NoModifier, At({5, 5}));
    QTest::mouseMove(port(), At({8, 9}));
    QTest::mouseRelease(port(), Qt::LeftButton, Qt::NoModifier, At({8, 9}));
    // The drag from (5, 5) to (8, 9) shifts the area by (3, 4) and keeps its size.
    EXPECT_EQ(Area(), R(3, 4, 13, 14));
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo Move Selection"));
}

}  // namespace
}  // namespace mirabel

namespace mirabel {
namespace {

// The wand on a stack merged a row at a time selects what a plain pixel-by-pixel walk over the
// whole merge selects, connected and anywhere, on random images of few colours (many regions).
TEST(WandRegionOnPicture, SamePixelsAsAWalkOverTheMerge) {
    std::mt19937 rng(3);
    // The first two colours differ by 1, 2 and 3 in their channels, so small tolerances decide
    // whether they match. The third repeats the first colour with alpha exactly 128, the lowest
    // value on the opaque side.
    const std::uint32_t palette[] = {0xFF102030, 0xFF112233, 0x80102030, 0xFFF0F0F0, 0x00000000};
    const auto randomImage = [&](int w, int h) {
        DibPtr d = CreateDib(w, h, 32, 0);
        const Dib32View v = View32(d.get());
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) v.Row(y)[x] = palette[rng() % 5];
        return d;
    };
    for (int round = 0; round < 6; ++round) {
        CPicture picture;
        std::vector<RefPtr<CImageObject>> keep;
        for (int i = 0; i < 3; ++i) {
            auto* buffer = new CPixelBuffer;
            buffer->SetDib(randomImage(20 + int(rng() % 30), 20 + int(rng() % 30)));
            RefPtr<CImageObject> o(new CImageObject);
            o->SetBuffer(buffer);
            // The third object is hidden in odd rounds, and its pixels must then have no effect on
            // the result.
            o->SetVisible(i != 2 || round % 2 == 0);
            o->SetTransparency(std::uint8_t(rng() % 3 * 60));
            // Offsets run from -10 to 9 and sides from 20 to 49, so objects can stick out of the
            // 37 x 29 canvas or leave parts of it uncovered.
            o->SetPosition(int(rng() % 20) - 10, int(rng() % 20) - 10);
            picture.objects.AddTail(o.get());
            keep.push_back(o);
        }
        const int w = 37, h = 29;
        const DibPtr flat = picture.Flatten(w, h);
        const ConstDib32View v = ConstView32(flat.get());
        const Point seed{int(rng() % w), int(rng() % h)};
        const int tolerance = int(rng() % 40);
        const std::uint32_t s = v.Row(seed.y)[seed.x];
        // Compares with the seed and not with the neighbouring pixel, so a gradual change of
        // colour cannot creep past the tolerance. Each channel must pass by itself: 0xFF112233 is
        // near 0xFF102030 at tolerance 3 but not at 2. Alpha counts only by its side of 128. The
        // casts to int let the differences go negative.
        const auto near = [&](std::uint32_t p) {
            for (int shift : {16, 8, 0})
                if (std::abs(int(p >> shift & 0xFF) - int(s >> shift & 0xFF)) > tolerance)
                    return false;
            return (p >> 24 >= 128) == (s >> 24 >= 128);
        };
        SelectionRegion anywhere, connected;
        std::vector<char> seen(w * h, 0);
        std::vector<Point> stack{seed};
        // Pixels are marked when they are pushed, not when they are popped, so none enters the
        // stack twice.
        seen[seed.y * w + seed.x] = 1;
        while (!stack.empty()) {
            const Point p = stack.back();
            stack.pop_back();
            connected = connected.United(SelectionRegion::FromRect({p.x, p.y, p.x + 1, p.y + 1}));
            const Point next[] = {{p.x + 1, p.y}, {p.x - 1, p.y}, {p.x, p.y + 1}, {p.x, p.y - 1}};
            for (const Point q : next) {
                // The bounds tests come first because they guard the index into seen.
                if (q.x < 0 || q.y < 0 || q.x >= w || q.y >= h || seen[q.y * w + q.x]) continue;
                if (!near(v.Row(q.y)[q.x])) continue;
                seen[q.y * w + q.x] = 1;
                stack.push_back(q);
            }
        }
        // The global variant needs no walk: every matching pixel belongs to it, whether or not a
        // path leads there from the seed.
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (near(v.Row(y)[x]))
                    anywhere = anywhere.United(SelectionRegion::FromRect({x, y, x + 1, y + 1}));
        EXPECT_TRUE(SamePixels(WandRegion(picture, {w, h}, seed, tolerance, true), connected))
            << round;
        EXPECT_TRUE(SamePixels(WandRegion(picture, {w, h}, seed, tolerance, false), anywhere))
            << round;
        // The overload that takes an already merged image must agree with the walk as well.
        EXPECT_TRUE(SamePixels(WandRegion(flat.get(), seed, tolerance, true), connected)) << round;
    }
}

}  // namespace
}  // namespace mirabel

// The flood fill and the colour picker driven with the mouse: which button pours which colour,
// the refusals, the opacity rule, transparent fills growing the object and their undo, the
// selected area, and the picker's samples at transparent, blended and zoomed points.
#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include "model/composite.h"
#include "support/doc_test_support.h"
#include "view/mirabel_view.h"
#include "view/tools/flood_fill_tool.h"
#include "view/tools/pick_color_tool.h"

namespace mirabel {
namespace {

RefPtr<CImageObject> Object(int w, int h, Point at, std::uint32_t colorRef, std::uint8_t alpha) {
    auto buffer = MakeRef<CPixelBuffer>();
    buffer->SetDib(CreateFilledDib(w, h, colorRef, alpha));
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetPosition(at.x, at.y);
    object->SetVisible(true);
    return object;
}

// The point is in canvas coordinates and must lie inside the object's current rectangle. A fill
// can move the object's origin, so the same point serves before and after it: (20, 15) is column
// 10 of the photo at (10, 10), but column 20 once the photo starts at (0, 0).
std::uint32_t PixelAt(const CImageObject& o, Point canvas) {
    return ConstView32(o.Buffer()->Dib()).Row(canvas.y - o.Y())[canvas.x - o.X()];
}

class FillPickTest : public ::testing::Test {
protected:
    // The document is built from this context and the view from the document, so the three members
    // must keep this order.
    testing::DocEnvironment env;
    CMirabelDoc doc{env.context};
    std::unique_ptr<CMirabelView> view;
    RefPtr<CImageObject> photo;  // opaque white 40 x 30 at (10, 10), a black bar at row 20
    // These colours keep red in the low byte, while bitmap pixels keep blue there: 0x000000FF here
    // is 0xFFFF0000 in a bitmap.
    ToolColors colors{0x000000FF, 0x0000FF00};  // red foreground, green background
    std::vector<std::uint32_t> samples;

    void SetUp() override {
        doc.canvasWidth = 80;
        doc.canvasHeight = 60;
        photo = Object(40, 30, {10, 10}, 0xFFFFFF, 255);
        const Dib32View v = View32(photo->Buffer()->Dib());
        // Bitmap row 10 is canvas row 20. The bar spans the whole width, so the white above and
        // below it does not connect.
        for (int x = 0; x < 40; ++x) v.Row(10)[x] = 0xFF000000;
        doc.objects.AddTail(photo.get());
        view = std::make_unique<CMirabelView>(&doc);
        view->resize(400, 300);
        view->show();
        QApplication::processEvents();
        view->UpdateScrollSizes();
        view->SetColorSource([this] { return colors; });
        // The sink writes to the same colours the source returns, so a picked colour is what a
        // tool would read next.
        view->SetColorSink([this](bool fore, std::uint32_t c) {
            (fore ? colors.foreground : colors.background) = c;
        });
        view->SetSampleSink([this](std::uint32_t px) { samples.push_back(px); });
    }
    void Use(ToolMode mode) {
        // The two branches make different pointer types, so the first is converted to the base
        // pointer to give the conditional a common type.
        view->SetTool(mode, mode == ToolMode::FloodFill
                                ? std::unique_ptr<CViewTool>(std::make_unique<FloodFillTool>())
                                : std::make_unique<PickColorTool>());
    }
    // Gives the client point of the top left corner of a canvas pixel. Multiplying by the zoom
    // holds for zoom 1 and above, where one picture pixel covers z by z view pixels.
    QPoint At(Point p) const {
        const int z = view->zoom();
        return view->ViewToClient(view->pictureRect().topLeft() + QPoint(p.x * z, p.y * z));
    }
    void Click(Qt::MouseButton button, Point p) {
        QTest::mouseClick(view->viewport(), button, Qt::NoModifier, At(p));
    }
};

TEST_F(FillPickTest, LeftPoursTheBackgroundRightTheForegroundAndUndoRestores) {
    Use(ToolMode::FloodFill);
    Click(Qt::LeftButton, {15, 15});
    EXPECT_EQ(PixelAt(*photo, {40, 12}), 0xFF00FF00u);  // the upper white part, green
    EXPECT_EQ(PixelAt(*photo, {15, 20}), 0xFF000000u);  // the bar stops the fill
    EXPECT_EQ(PixelAt(*photo, {15, 30}), 0xFFFFFFFFu);
    Click(Qt::RightButton, {15, 30});
    EXPECT_EQ(PixelAt(*photo, {45, 35}), 0xFFFF0000u);  // red below the bar
    ASSERT_EQ(doc.history().UndoCount(), 2u);
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo flood"));
    EXPECT_EQ(photo->GetRect(), (Rect{10, 10, 50, 40}));
    doc.OnEditUndo();
    doc.OnEditUndo();
    EXPECT_EQ(PixelAt(*photo, {40, 12}), 0xFFFFFFFFu);
    EXPECT_EQ(PixelAt(*photo, {45, 35}), 0xFFFFFFFFu);
}

TEST_F(FillPickTest, SettingsShapeTheColourFill) {
    struct Case {
        int opacity, similarity, adjacent;
        Point probe;
        std::uint32_t expected;
    };
    // Each case pours green at (15, 15), above the bar, and probes one point. Opacity counts
    // backwards: 0 pours a solid colour, and 128 leaves alpha 255 - 128 = 127, the 0x7F in the
    // last row. With adjacent 0 the fill also takes matching pixels that do not touch the clicked
    // area.
    const Case cases[] = {
        {0, 32, 0, {15, 30}, 0xFF00FF00u},   // global: below the bar too
        {0, 32, 0, {15, 20}, 0xFF000000u},   // the black bar is not similar to white
        {0, 255, 1, {15, 30}, 0xFF00FF00u},  // any colour matches: across the bar
        {128, 32, 1, {15, 12}, OverExact(0xFFFFFFFFu, 0x7F00FF00u)},
    };
    Use(ToolMode::FloodFill);
    for (const Case& c : cases) {
        // The bitmap is rebuilt for each case, since the previous pour would otherwise change
        // which pixels match.
        photo->Buffer()->SetDib(CreateFilledDib(40, 30, 0xFFFFFF, 255));
        const Dib32View v = View32(photo->Buffer()->Dib());
        for (int x = 0; x < 40; ++x) v.Row(10)[x] = 0xFF000000;
        env.settings.FloodOpacity = c.opacity;
        env.settings.FloodSimilarity = c.similarity;
        env.settings.FloodAdjacentArea = c.adjacent;
        Click(Qt::LeftButton, {15, 15});
        EXPECT_EQ(PixelAt(*photo, c.probe), c.expected) << c.opacity << "/" << c.similarity;
    }
}

TEST_F(FillPickTest, TransparentFillGrowsTheObjectToTheCanvasAndUndoShrinksIt) {
    Use(ToolMode::FloodFill);
    // The click lies on the canvas but outside the photo, which ends at x 50 and y 40, so it hits
    // a transparent point. The fill can reach the canvas edges only if the object grows to 80 x
    // 60.
    Click(Qt::RightButton, {70, 50});
    EXPECT_EQ(photo->GetRect(), (Rect{0, 0, 80, 60}));
    EXPECT_EQ(PixelAt(*photo, {0, 0}), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*photo, {79, 59}), 0xFFFF0000u);
    EXPECT_EQ(PixelAt(*photo, {20, 15}), 0xFFFFFFFFu) << "the object's pixels stay";
    ASSERT_EQ(doc.history().UndoCount(), 1u);
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo flood"));
    doc.OnEditUndo();
    EXPECT_EQ(photo->GetRect(), (Rect{10, 10, 50, 40}));
    EXPECT_EQ(PixelAt(*photo, {20, 15}), 0xFFFFFFFFu);
}

TEST_F(FillPickTest, TheRefusals) {
    Use(ToolMode::FloodFill);
    struct Case {
        const char* message;
        std::function<void()> arrange;
        Point at;
    };
    const Case cases[] = {
        {kFloodTransparentRefused, [this] { env.settings.FloodTransparence = 0; }, {70, 50}},
        {kFloodOutsideArea,
         [this] {
             view->ExchangeSelectedArea(
                 std::make_unique<SelectionRegion>(SelectionRegion::FromRect({10, 10, 20, 20})));
         },
         {30, 30}},
        {kFloodNoObject, [this] { photo->SetVisible(false); }, {30, 30}},
    };
    // The arrangements add up, as none is taken back. By the last case transparent fills are off,
    // the area still excludes (30, 30) and the photo is hidden, so its message also shows that the
    // missing object is reported ahead of the other two reasons.
    for (const Case& c : cases) {
        env.ui.messages.clear();
        c.arrange();
        Click(Qt::LeftButton, c.at);
        ASSERT_EQ(env.ui.messages.size(), 1u);
        EXPECT_EQ(env.ui.messages[0].text, c.message);
        EXPECT_EQ(doc.history().UndoCount(), 0u);
    }
    // Outside the canvas nothing happens at all.
    env.ui.messages.clear();
    view->SetZoom(1);
    // Three pixels up and left of the canvas corner. The photo is still hidden, so the silence
    // shows that the canvas test comes before the search for an object.
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At({0, 0}) - QPoint(3, 3));
    EXPECT_TRUE(env.ui.messages.empty());
}

TEST_F(FillPickTest, FillStaysInsideTheSelectedArea) {
    view->ExchangeSelectedArea(
        std::make_unique<SelectionRegion>(SelectionRegion::FromRect({10, 10, 30, 20})));
    Use(ToolMode::FloodFill);
    Click(Qt::LeftButton, {15, 15});
    // The right edge of the area is exclusive: column 29 is filled and column 30 is not. Both are
    // in the same white part, so only the area can stop the fill between them.
    EXPECT_EQ(PixelAt(*photo, {29, 15}), 0xFF00FF00u);
    EXPECT_EQ(PixelAt(*photo, {30, 15}), 0xFFFFFFFFu);
}

TEST_F(FillPickTest, PickerSamplesAndSetsTheColours) {
    // A half-transparent red object above the opaque photo.
    auto veil = Object(20, 20, {40, 30}, 0x0000FF, 255);
    // Transparency 128 leaves the solid red at alpha 127, hence 0x7F in the blend expected below.
    veil->SetTransparency(128);
    doc.objects.AddTail(veil.get());
    Use(ToolMode::PickColor);
    QTest::mouseMove(view->viewport(), At({45, 35}));
    ASSERT_FALSE(samples.empty());
    const std::uint32_t blended = OverExact(0xFFFFFFFFu, 0x7FFF0000u);
    EXPECT_EQ(samples.back(), blended);
    EXPECT_EQ(AlphaOf(samples.back()), 255);
    Click(Qt::LeftButton, {45, 35});
    // The sample has red in bits 16 to 23, the stored colour has it in the low byte, so red and
    // blue trade places.
    const std::uint32_t r = (blended >> 16) & 0xFF, g = (blended >> 8) & 0xFF, b = blended & 0xFF;
    EXPECT_EQ(colors.foreground, r | (g << 8) | (b << 16));
    EXPECT_EQ(colors.background, 0x0000FF00u);
    Click(Qt::RightButton, {20, 20});  // the black bar
    EXPECT_EQ(colors.background, 0u);
    // Where nothing is opaque both colours stay and the sample is transparent.
    const ToolColors before = colors;
    QTest::mouseMove(view->viewport(), At({70, 5}));
    EXPECT_EQ(samples.back(), 0u);
    Click(Qt::LeftButton, {70, 5});
    Click(Qt::RightButton, {70, 5});
    EXPECT_EQ(colors.foreground, before.foreground);
    EXPECT_EQ(colors.background, before.background);
    // Zoomed in, the pointer maps to the picture pixel below it.
    view->SetZoom(4);
    // At zoom 4 pixel (20, 20) covers offsets 80 to 83, so adding 3 reaches its last view pixel
    // and still samples the bar. Row 21 is the first white one below.
    QTest::mouseMove(view->viewport(), At({20, 20}) + QPoint(3, 3));
    EXPECT_EQ(samples.back(), 0xFF000000u);
    QTest::mouseMove(view->viewport(), At({20, 21}) + QPoint(1, 1));
    EXPECT_EQ(samples.back(), 0xFFFFFFFFu);
    // Picking changes the tool colours but leaves no step in the document's history.
    EXPECT_EQ(doc.history().UndoCount(), 0u);
}

}  // namespace
}  // namespace mirabel

// Resize Image: the limits of the four boxes, their coupling, and the dialog showing it.
#include <QCheckBox>
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "controls/range_edit.h"
#include "document/resize_coupling.h"
#include "document/resize_dialog.h"

namespace mirabel {
namespace {

using F = ResizeField;

// The limits follow from the starting size. Width in pixels runs up to 2000, or to the starting
// width if that is larger, and the percent limits are derived from the pixel limits: 640 wide
// allows 2000 * 100 / 640 = 312 with the fraction dropped, while 50 high needs at least 2 % to
// make one pixel.
TEST(ResizeCouplingTest, LimitsOfTheBoxes) {
    struct Case {
        int w0, h0;
        ResizeBox widthPx, widthPct, heightPct;
    };
    const Case cases[] = {
        {640, 480, {1, 2000, 640}, {1, 312, 100}, {1, 416, 100}},
        {3000, 50, {1, 3000, 3000}, {1, 100, 100}, {2, 4000, 100}},
        {1, 300, {1, 2000, 1}, {100, 200000, 100}, {1, 666, 100}},
    };
    for (const Case& c : cases) {
        const ResizeCoupling r(c.w0, c.h0, true);
        // Only the first element spells out std::pair; the element type of the list is deduced
        // from it, and the other braces convert to that type.
        for (auto [box, want] : {std::pair{F::WidthPixels, c.widthPx},
                                 {F::WidthPercent, c.widthPct},
                                 {F::HeightPercent, c.heightPct}}) {
            EXPECT_EQ(r.Box(box).minimum, want.minimum) << c.w0 << "x" << c.h0 << " " << int(box);
            EXPECT_EQ(r.Box(box).maximum, want.maximum) << c.w0 << "x" << c.h0 << " " << int(box);
            EXPECT_EQ(r.Box(box).value, want.value) << c.w0 << "x" << c.h0 << " " << int(box);
        }
    }
}

TEST(ResizeCouplingTest, ValuesMoveTheCoupledBoxes) {
    struct Case {
        const char* name;
        bool keep;
        F field;
        int v;
        int widthPx, heightPx, widthPct, heightPct;
    };
    // Fractions are dropped, then each box is held to its own limits. At 400 % height with the
    // ratio kept, the height is 1920, but the width would be 2560 and stops at 2000, so its
    // percentage shows 312 rather than 400. A width of 3 gives a height of 2.25, shown as 2, and
    // percentages below 1, shown as 1.
    const Case cases[] = {
        {"width px with ratio", true, F::WidthPixels, 320, 320, 240, 50, 50},
        {"height px without ratio", false, F::HeightPixels, 100, 640, 100, 100, 20},
        {"height px with ratio", true, F::HeightPixels, 96, 128, 96, 20, 20},
        {"width % with ratio", true, F::WidthPercent, 150, 960, 720, 150, 150},
        {"width % without ratio", false, F::WidthPercent, 25, 160, 480, 25, 100},
        {"height % with ratio clamps width %", true, F::HeightPercent, 400, 2000, 1920, 312, 400},
        {"tiny width keeps 1 %", true, F::WidthPixels, 3, 3, 2, 1, 1},
        {"value above the maximum is clamped", false, F::WidthPixels, 9999, 2000, 480, 312, 100},
    };
    for (const Case& c : cases) {
        // A new coupling for each case, so that no case starts from values an earlier one has
        // moved.
        ResizeCoupling r(640, 480, c.keep);
        r.SetValue(c.field, c.v);
        EXPECT_EQ(r.Box(F::WidthPixels).value, c.widthPx) << c.name;
        EXPECT_EQ(r.Box(F::HeightPixels).value, c.heightPx) << c.name;
        EXPECT_EQ(r.Box(F::WidthPercent).value, c.widthPct) << c.name;
        EXPECT_EQ(r.Box(F::HeightPercent).value, c.heightPct) << c.name;
    }
}

TEST(ResizeDialogTest, StartsInPixelsAndShowsCoupledValues) {
    CResizeDialog dialog(640, 480, true);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Resize Image"));
    EXPECT_TRUE(dialog.pixelsButton()->isChecked());
    EXPECT_TRUE(dialog.ratioBox()->isChecked());
    EXPECT_EQ(dialog.field(F::WidthPercent).edit->text(), QStringLiteral("100"));
    EXPECT_FALSE(dialog.field(F::WidthPercent).edit->isEnabled());
    EXPECT_FALSE(dialog.field(F::HeightPercent).spin->isEnabled());
    EXPECT_TRUE(dialog.field(F::WidthPixels).edit->isEnabled());
    EXPECT_EQ(dialog.field(F::WidthPercent).spin->maximum(), 312);

    // Choosing a unit only switches which pair of boxes is enabled; the disabled pair still
    // follows the coupled values, as the checks below read it.
    dialog.percentButton()->setChecked(true);
    EXPECT_FALSE(dialog.pixelsButton()->isChecked());
    EXPECT_TRUE(dialog.field(F::WidthPercent).edit->isEnabled());
    EXPECT_FALSE(dialog.field(F::WidthPixels).spin->isEnabled());

    // A spin moving couples like a committed value.
    dialog.field(F::WidthPercent).spin->setValue(50);
    EXPECT_EQ(dialog.field(F::WidthPixels).edit->text(), QStringLiteral("320"));
    EXPECT_EQ(dialog.field(F::HeightPixels).edit->text(), QStringLiteral("240"));
    EXPECT_EQ(dialog.field(F::HeightPercent).spin->value(), 50);

    // With the ratio released, the height can change alone: 10 % of 480 is 48, while the width
    // keeps the 320 from the previous step.
    dialog.ratioBox()->setChecked(false);
    // The signal is emitted directly to stand for a committed edit, so no typing or focus change
    // is needed.
    emit dialog.field(F::HeightPercent).edit->valueReported(0, 10);
    EXPECT_EQ(dialog.field(F::HeightPixels).edit->text(), QStringLiteral("48"));
    EXPECT_EQ(dialog.newWidth(), 320);
    EXPECT_EQ(dialog.newHeight(), 48);
    EXPECT_FALSE(dialog.keepRatio());
}

}  // namespace
}  // namespace mirabel

// The controls of the effect dialogs as the user drives them: ranges, ticks and start values;
// slider, spin and edit box kept in step; previews at the end of a move; the emboss azimuth; and
// the edge cases of the blur and sharpness sizes.
#include <QRadioButton>

#include <string>

#include "dialog_test_support.h"
#include "effects/dialogs/adjust_bc_dialog.h"
#include "effects/dialogs/adjust_hsl_dialog.h"
#include "effects/dialogs/adjust_rgb_dialog.h"
#include "effects/dialogs/blur_dialog.h"
#include "effects/dialogs/emboss_dialog.h"
#include "effects/dialogs/sharpness_dialog.h"
#include "effects/dialogs/sunspot_dialog.h"
#include "effects/kernels.h"
#include "platform/transform/transform.h"
#include "support/qt_print.h"

namespace mirabel {
namespace {

using testing::Bytes;
using testing::Click;
using testing::ClickRadio;
using testing::ClickSpin;
using testing::DragSlider;
using testing::EffectDialogTest;
using testing::PressKey;
using testing::TypeValue;

struct Expected {
    const char* what;
    ParamControl* control;
    int minimum, maximum, start, tick;
};

void ExpectControl(const Expected& e) {
    SCOPED_TRACE(e.what);
    ParamControl* c = e.control;
    EXPECT_EQ(c->edit()->minimum(), e.minimum);
    EXPECT_EQ(c->edit()->maximum(), e.maximum);
    EXPECT_EQ(c->spin()->minimum(), e.minimum);
    EXPECT_EQ(c->spin()->maximum(), e.maximum);
    EXPECT_EQ(c->edit()->text(), QString::number(e.start));
    EXPECT_EQ(c->spin()->value(), e.start);
    EXPECT_EQ(c->value(), e.start);
    if (e.tick == 0) {
        EXPECT_EQ(c->slider(), nullptr);
        return;
    }
    ASSERT_NE(c->slider(), nullptr);
    EXPECT_EQ(c->slider()->minimum(), e.minimum);
    EXPECT_EQ(c->slider()->maximum(), e.maximum);
    EXPECT_EQ(c->slider()->value(), e.start);
    EXPECT_EQ(c->slider()->tickInterval(), e.tick);
}

TEST_F(EffectDialogTest, EveryParameterStartsWithItsRangeTickAndValue) {
    CBlurDialog blur(doc, nullptr, false);
    CSharpnessDialog sharp(doc, nullptr);
    CEmbossDialog emboss(doc, nullptr);
    CSunspotDialog sun(doc, nullptr);
    CAdjustBCDialog bc(doc, nullptr);
    CAdjustRGBDialog rgb(doc, nullptr);
    CAdjustHSLDialog hsl(doc, nullptr);
    const Expected table[] = {
        {"blur", blur.size(), 1, 50, 1, 5},
        {"sharpness", sharp.amount(), 0, 255, 0, 32},
        {"elevation", emboss.elevation(), 0, 255, 128, 20},
        {"weight", emboss.weight(), 0, 15, 1, 1},
        {"emboss angle", emboss.angle(), 0, 360, 0, 0},
        {"horizontal", sun.horizontal(), 0, 100, 20, 12},
        {"vertical", sun.vertical(), 0, 100, 80, 12},
        {"sun brightness", sun.brightness(), 0, 255, 45, 30},
        {"brightness", bc.parameter(0), -255, 255, 0, 32},
        {"contrast", bc.parameter(1), -127, 127, 0, 16},
        {"red", rgb.parameter(0), -255, 255, 0, 32},
        {"green", rgb.parameter(1), -255, 255, 0, 32},
        {"blue", rgb.parameter(2), -255, 255, 0, 32},
        {"hue", hsl.parameter(0), -180, 180, 0, 22},
        {"saturation", hsl.parameter(1), -100, 100, 0, 12},
        {"lightness", hsl.parameter(2), -100, 100, 0, 12},
    };
    for (const Expected& e : table) ExpectControl(e);
    EXPECT_FALSE(emboss.angle()->edit()->isEnabled());
    EXPECT_TRUE(emboss.azimuthButton(CEmbossDialog::Azimuth::Right)->isChecked());
}

// Page Up on a slider shows the new position in the edit box and the spin; the preview waits
// for the key to come up.
TEST_F(EffectDialogTest, SliderKeysShowThePositionAndPreviewWhenTheKeyComesUp) {
    CAdjustBCDialog d(doc, &mainWindow);
    Open(d);
    QSlider* slider = d.parameter(0)->slider();
    slider->setFocus();
    QTest::keyPress(slider, Qt::Key_PageUp);
    Settle();
    EXPECT_EQ(slider->value(), 102);  // a fifth of the range
    EXPECT_EQ(d.parameter(0)->edit()->text(), QStringLiteral("102"));
    EXPECT_EQ(d.parameter(0)->spin()->value(), 102);
    EXPECT_EQ(d.previewCount(), 0);
    QTest::keyRelease(slider, Qt::Key_PageUp);
    Settle();
    EXPECT_EQ(d.previewCount(), 1);
    const DibPtr expected = AdjustDIBBrightAndConstract(d.SourceBlock(0), 102, 0, nullptr, 0);
    EXPECT_EQ(Bytes(Block(0)), Bytes(expected.get()));

    PressKey(slider, Qt::Key_Left);
    EXPECT_EQ(d.parameter(0)->edit()->text(), QStringLiteral("101"));
    EXPECT_EQ(d.previewCount(), 2);
    d.reject();
}

// Dragging the handle previews once, when the button comes up, with the position it ends at.
TEST_F(EffectDialogTest, DraggingASliderPreviewsOnceAtTheEnd) {
    CBlurDialog d(doc, &mainWindow, false);
    Open(d);
    DragSlider(d.size()->slider(), 30);
    const int size = d.size()->slider()->value();
    EXPECT_NEAR(size, 30, 2);
    EXPECT_EQ(d.size()->edit()->text(), QString::number(size));
    EXPECT_EQ(d.size()->spin()->value(), size);
    EXPECT_EQ(d.previewCount(), 1);
    const DibPtr expected = BlurDib(d.SourceBlock(1), size);
    EXPECT_EQ(Bytes(Block(2)), Bytes(expected.get()));
    d.reject();
}

// Spin arrows move the edit text and the slider; each click ends a spin action and previews.
TEST_F(EffectDialogTest, SpinArrowsMoveEditAndSliderAndPreview) {
    CSharpnessDialog d(doc, &mainWindow);
    Open(d);
    ClickSpin(d.amount()->spin(), true, 3);
    Settle();
    EXPECT_EQ(d.amount()->edit()->text(), QStringLiteral("3"));
    EXPECT_EQ(d.amount()->slider()->value(), 3);
    EXPECT_EQ(d.amount()->value(), 3);
    EXPECT_EQ(d.previewCount(), 3);
    ClickSpin(d.amount()->spin(), false);
    Settle();
    EXPECT_EQ(d.amount()->slider()->value(), 2);
    d.reject();
}

// A committed edit value moves slider and spin and previews at once.
TEST_F(EffectDialogTest, ATypedValueMovesSliderAndSpin) {
    CAdjustHSLDialog d(doc, &mainWindow);
    Open(d);
    TypeValue(d.parameter(1)->edit(), QStringLiteral("-40"));
    EXPECT_EQ(d.parameter(1)->slider()->value(), -40);
    EXPECT_EQ(d.parameter(1)->spin()->value(), -40);
    EXPECT_EQ(d.previewCount(), 1);
    const DibPtr expected = AdjustDIBHSL(d.SourceBlock(0), 0, -40, 0, nullptr, 0);
    EXPECT_EQ(Bytes(Block(0)), Bytes(expected.get()));
    d.reject();
}

// In the RGB dialog a slider rewrites only its edit box; its spin goes on from where it was.
TEST_F(EffectDialogTest, RgbSlidersLeaveTheirSpinsWhereTheyWere) {
    CAdjustRGBDialog d(doc, &mainWindow);
    Open(d);
    ParamControl* green = d.parameter(1);
    PressKey(green->slider(), Qt::Key_PageUp);
    EXPECT_EQ(green->edit()->text(), QStringLiteral("102"));
    EXPECT_EQ(green->spin()->value(), 0);
    EXPECT_EQ(d.previewCount(), 1);
    const DibPtr expected = AdjustDIBRGB(d.SourceBlock(0), 0, 102, 0, nullptr, 0);
    EXPECT_EQ(Bytes(Block(0)), Bytes(expected.get()));
    ClickSpin(green->spin(), true);
    Settle();
    EXPECT_EQ(green->slider()->value(), 1);
    EXPECT_EQ(green->edit()->text(), QStringLiteral("1"));
    // A committed value moves the spin as in the other dialogs.
    TypeValue(green->edit(), QStringLiteral("77"));
    EXPECT_EQ(green->spin()->value(), 77);
    EXPECT_EQ(green->slider()->value(), 77);
    d.reject();
}

// Blur sizes 1 and 2 show the kept blocks themselves; 3 and above blur.
TEST_F(EffectDialogTest, BlurSizesOneAndTwoShowTheSource) {
    for (const bool gaussian : {false, true}) {
        for (const int size : {1, 2}) {
            SCOPED_TRACE(std::to_string(size) + (gaussian ? " gaussian" : " box"));
            CBlurDialog d(doc, &mainWindow, gaussian);
            Open(d);
            TypeValue(d.size()->edit(), QStringLiteral("6"));
            EXPECT_NE(Block(0), d.SourceBlock(0));
            TypeValue(d.size()->edit(), QString::number(size));
            EXPECT_EQ(Block(0), d.SourceBlock(0));
            EXPECT_EQ(Block(2), d.SourceBlock(1));
            d.reject();
        }
    }
}

// Amounts 1..99 change nothing visible, yet OK records the action; 100 and 199 look the same.
TEST_F(EffectDialogTest, SharpnessBelowOneHundredRecordsWithoutVisibleChange) {
    for (const int amount : {1, 50, 99}) {
        SCOPED_TRACE(amount);
        const std::vector<std::uint8_t> before = Bytes(Block(0));
        CSharpnessDialog d(doc, &mainWindow);
        Open(d);
        TypeValue(d.amount()->edit(), QString::number(amount));
        EXPECT_EQ(Bytes(Block(0)), before);
        Click(d.okButton());
        EXPECT_EQ(Bytes(Block(0)), before);
        EXPECT_EQ(UndoLabel(), "Undo Sharpness");
    }
    EXPECT_EQ(UndoCount(), 3u);

    CSharpnessDialog d(doc, &mainWindow);
    Open(d);
    TypeValue(d.amount()->edit(), QStringLiteral("100"));
    const std::vector<std::uint8_t> at100 = Bytes(Block(0));
    EXPECT_NE(at100, Bytes(d.SourceBlock(0)));
    TypeValue(d.amount()->edit(), QStringLiteral("199"));
    EXPECT_EQ(Bytes(Block(0)), at100);
    TypeValue(d.amount()->edit(), QStringLiteral("200"));
    EXPECT_NE(Bytes(Block(0)), at100);
    d.reject();
}

// The preset directions set the angle and preview; the custom angle keeps it and opens the edit.
TEST_F(EffectDialogTest, EmbossAzimuthButtonsSetTheAngle) {
    using Az = CEmbossDialog::Azimuth;
    CEmbossDialog d(doc, &mainWindow);
    Open(d);
    const DibPtr start = EmbossDib(d.SourceBlock(0), 128, 1, 0);
    EXPECT_EQ(Bytes(Block(0)), Bytes(start.get()));

    const struct {
        Az button;
        int angle;
    } presets[] = {{Az::Up, 90}, {Az::Left, 180}, {Az::Down, 270}, {Az::Right, 0}};
    for (const auto& p : presets) {
        SCOPED_TRACE(p.angle);
        ClickRadio(d.azimuthButton(p.button));
        Settle();
        EXPECT_EQ(d.azimuth(), p.button);
        EXPECT_EQ(d.angle()->edit()->text(), QString::number(p.angle));
        EXPECT_EQ(d.angle()->spin()->value(), p.angle);
        EXPECT_FALSE(d.angle()->edit()->isEnabled());
        for (Az other : {Az::Right, Az::Up, Az::Left, Az::Down, Az::Custom})
            EXPECT_EQ(d.azimuthButton(other)->isChecked(), other == p.button);
        const DibPtr expected = EmbossDib(d.SourceBlock(1), 128, 1, p.angle);
        EXPECT_EQ(Bytes(Block(2)), Bytes(expected.get()));
    }

    ClickRadio(d.azimuthButton(Az::Down));
    const int previews = d.previewCount();
    ClickRadio(d.azimuthButton(Az::Down));  // already chosen
    EXPECT_EQ(d.previewCount(), previews);
    ClickRadio(d.azimuthButton(Az::Custom));
    EXPECT_TRUE(d.angle()->edit()->isEnabled());
    EXPECT_TRUE(d.angle()->spin()->isEnabled());
    EXPECT_EQ(d.angle()->value(), 270);
    ClickSpin(d.angle()->spin(), true, 2);
    Settle();
    EXPECT_EQ(d.angle()->edit()->text(), QStringLiteral("272"));
    TypeValue(d.angle()->edit(), QStringLiteral("30"));
    const DibPtr upRight = EmbossDib(d.SourceBlock(0), 128, 1, 45);  // 30 and 45 alike
    EXPECT_EQ(Bytes(Block(0)), Bytes(upRight.get()));
    Click(d.okButton());
    EXPECT_EQ(UndoLabel(), "Undo Emboss");
    EXPECT_EQ(Bytes(Block(0)), Bytes(upRight.get()));
}

// The sunspot previews with its start values as it opens.
TEST_F(EffectDialogTest, SunspotPreviewsItsStartValuesAtOnce) {
    CSunspotDialog d(doc, &mainWindow);
    Open(d);
    EXPECT_EQ(d.previewCount(), 1);
    const DibPtr expected = SunspotDib(d.SourceBlock(0), 20, 80, 45);
    EXPECT_EQ(Bytes(Block(0)), Bytes(expected.get()));
    PressKey(d.brightness()->slider(), Qt::Key_End);
    EXPECT_EQ(d.brightness()->edit()->text(), QStringLiteral("255"));
    const DibPtr brightest = SunspotDib(d.SourceBlock(1), 20, 80, 255);
    EXPECT_EQ(Bytes(Block(2)), Bytes(brightest.get()));
    d.reject();
}

}  // namespace
}  // namespace mirabel

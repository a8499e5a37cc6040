// The painting tools' option pages: every field, spin, check box and button pair writes its
// setting at once, typed digits that leave a range are refused, the eraser page has no
// transparent-areas box, and the pick colour page shows samples.
#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "controls/digit_edit.h"
#include "platform/settings/settings.h"
#include "shell/erase_setting_page.h"
#include "shell/flood_fill_page.h"
#include "shell/pick_color_page.h"

namespace mirabel {
namespace {

// Replaces the content of the named field as a user would, one key at a time, so the page sees
// each value on the way. A missing field fails the test, but ASSERT only leaves this helper and
// the caller goes on.
void Type(QWidget* page, const char* name, const char* digits) {
    auto* edit = page->findChild<CDigitEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    // With everything selected, the first digit overwrites the old value instead of being added to
    // it.
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(digits));
    QApplication::processEvents();  // the edit reports its value through the event loop
}

// Each spin box is found by its field's name with "Spin" added, so "width" leads to "widthSpin".
// The callers read the setting straight afterwards, without running the event loop.
void Step(QWidget* page, const char* name, Qt::Key key) {
    auto* spin = page->findChild<QSpinBox*>(QString::fromLatin1(name) + QStringLiteral("Spin"));
    ASSERT_NE(spin, nullptr) << name;
    QTest::keyClick(spin, key);
}

TEST(ToolPagesTest, LinePagesWriteTheirOwnSettings) {
    // The pointers to members name the setting that the same field writes on the eraser's page and
    // on the pencil's, so one table serves both.
    struct Field {
        const char* name;
        const char* typed;
        int expected;  // a refused last digit keeps the earlier ones
        std::int32_t AppSettings::*eraser;
        std::int32_t AppSettings::*pencil;
    };
    // Digits are judged one by one: "256" passes 2 and 25 and loses the 6, and "51" keeps the 5
    // because 51 is past the width's limit.
    const Field fields[] = {
        {"transparency", "128", 128, &AppSettings::EraseTransparence, &AppSettings::LineOpacity},
        {"transparency", "256", 25, &AppSettings::EraseTransparence, &AppSettings::LineOpacity},
        {"width", "51", 5, &AppSettings::EraseLineWidth, &AppSettings::PaintLineWidth},
        {"width", "13", 13, &AppSettings::EraseLineWidth, &AppSettings::PaintLineWidth},
        {"smooth", "30", 30, &AppSettings::EraseSmoothDegree, &AppSettings::LineSmoothDegree},
    };
    for (bool eraser : {true, false}) {
        AppSettings settings;
        CEraseSettingPage page(settings, eraser);
        page.show();
        // Default settings to compare with: the tool whose page is not open must still have these
        // values after each field is typed.
        const AppSettings untouched;
        for (const Field& f : fields) {
            Type(&page, f.name, f.typed);
            EXPECT_EQ(settings.*(eraser ? f.eraser : f.pencil), f.expected) << f.name;
            EXPECT_EQ(settings.*(eraser ? f.pencil : f.eraser),
                      untouched.*(eraser ? f.pencil : f.eraser))
                << "the other tool's setting stays";
            // One step up from the value that was kept, so 128 becomes 129 and the refused 256
            // gives 26. The field has to show the new number as well as the setting.
            Step(&page, f.name, Qt::Key_Up);
            EXPECT_EQ(settings.*(eraser ? f.eraser : f.pencil), f.expected + 1) << f.name;
            EXPECT_EQ(page.findChild<CDigitEdit*>(f.name)->text(), QString::number(f.expected + 1));
        }
        // The button pairs: the one that is up swaps them; the one that is down does nothing.
        std::int32_t& beeline = eraser ? settings.EraseBeeline : settings.PaintBeeline;
        std::int32_t& roundCap = eraser ? settings.EraseRoundCap : settings.PaintRoundCap;
        auto* straight = page.findChild<QToolButton*>(QStringLiteral("straight"));
        auto* freehand = page.findChild<QToolButton*>(QStringLiteral("freehand"));
        auto* square = page.findChild<QToolButton*>(QStringLiteral("squareCap"));
        auto* round = page.findChild<QToolButton*>(QStringLiteral("roundCap"));
        ASSERT_TRUE(straight && freehand && square && round);
        EXPECT_TRUE(freehand->isChecked());
        // Freehand is already down. Clicking it must not release it, or neither button of the pair
        // would be down.
        QTest::mouseClick(freehand, Qt::LeftButton);
        EXPECT_EQ(beeline, 0);
        EXPECT_TRUE(freehand->isChecked());
        QTest::mouseClick(straight, Qt::LeftButton);
        EXPECT_EQ(beeline, 1);
        EXPECT_FALSE(freehand->isChecked());
        // Square comes first so that the click on round is a real change, from 0 back to 1.
        QTest::mouseClick(square, Qt::LeftButton);
        EXPECT_EQ(roundCap, 0);
        QTest::mouseClick(round, Qt::LeftButton);
        EXPECT_EQ(roundCap, 1);

        // The eraser's page must not have this box at all, so a null result is the expected one
        // there.
        auto* allow = page.findChild<QCheckBox*>(QStringLiteral("allowTransparent"));
        if (eraser) {
            EXPECT_EQ(allow, nullptr);
        } else {
            ASSERT_NE(allow, nullptr);
            EXPECT_EQ(allow->text(), QStringLiteral("Allow paint transparent areas"));
            // The setting starts at 1, so the first click clears it and the second sets it again.
            QTest::mouseClick(allow, Qt::LeftButton);
            EXPECT_EQ(settings.AllowPaintTransparence, 0);
            QTest::mouseClick(allow, Qt::LeftButton);
            EXPECT_EQ(settings.AllowPaintTransparence, 1);
        }
    }
}

TEST(ToolPagesTest, PagesOpenWithTheCurrentSettings) {
    // The values are set before the pages are built, because a page fills its controls from the
    // settings it is given. No page is shown and no event is run here.
    AppSettings settings;
    settings.PaintLineWidth = 21;
    settings.PaintBeeline = 1;
    settings.PaintRoundCap = 0;
    settings.AllowPaintTransparence = 0;
    settings.FloodSimilarity = 77;
    settings.FloodAdjacentArea = 0;
    // False selects the pencil's settings, so the Paint values appear on this page and not the
    // Erase ones.
    CEraseSettingPage pencil(settings, false);
    EXPECT_EQ(pencil.findChild<CDigitEdit*>(QStringLiteral("width"))->text(), QStringLiteral("21"));
    EXPECT_TRUE(pencil.findChild<QToolButton*>(QStringLiteral("straight"))->isChecked());
    EXPECT_TRUE(pencil.findChild<QToolButton*>(QStringLiteral("squareCap"))->isChecked());
    EXPECT_FALSE(pencil.findChild<QCheckBox*>(QStringLiteral("allowTransparent"))->isChecked());
    CFloodFillSettingPage flood(settings);
    EXPECT_EQ(flood.findChild<CDigitEdit*>(QStringLiteral("similarity"))->text(),
              QStringLiteral("77"));
    EXPECT_FALSE(flood.findChild<QCheckBox*>(QStringLiteral("connected"))->isChecked());
}

TEST(ToolPagesTest, FloodFillPageWritesItsSettings) {
    AppSettings settings;
    CFloodFillSettingPage page(settings);
    page.show();
    Type(&page, "transparency", "200");
    EXPECT_EQ(settings.FloodOpacity, 200);
    Step(&page, "transparency", Qt::Key_Down);
    EXPECT_EQ(settings.FloodOpacity, 199);
    // The third 9 is refused and 99 stays. The step up then reaches 100, so three digits are
    // accepted as long as the value is in range.
    Type(&page, "similarity", "999");
    EXPECT_EQ(settings.FloodSimilarity, 99);
    Step(&page, "similarity", Qt::Key_Up);
    EXPECT_EQ(settings.FloodSimilarity, 100);
    auto* connected = page.findChild<QCheckBox*>(QStringLiteral("connected"));
    auto* transparent = page.findChild<QCheckBox*>(QStringLiteral("transparentAreas"));
    ASSERT_TRUE(connected && transparent);
    EXPECT_EQ(connected->text(), QStringLiteral("Only fill connected pixels."));
    EXPECT_EQ(transparent->text(), QStringLiteral("Allow painting on transparent areas."));
    // Both boxes start ticked, so one click writes 0.
    QTest::mouseClick(connected, Qt::LeftButton);
    EXPECT_EQ(settings.FloodAdjacentArea, 0);
    QTest::mouseClick(transparent, Qt::LeftButton);
    EXPECT_EQ(settings.FloodTransparence, 0);
    QTest::mouseClick(transparent, Qt::LeftButton);
    EXPECT_EQ(settings.FloodTransparence, 1);
}

TEST(ToolPagesTest, PickColorPageShowsSamples) {
    CPickColorPage page;
    auto text = [&page](const char* name) {
        return page.findChild<QLineEdit*>(QString::fromLatin1(name))->text();
    };
    // The transparency field shows 255 minus alpha: 0xC0 is 192, which gives 63. The other bytes
    // are red 0x10 = 16, green 0x20 = 32 and blue 0x30 = 48.
    page.ShowColor(0xC0102030);
    EXPECT_EQ(text("red"), QStringLiteral("16"));
    EXPECT_EQ(text("green"), QStringLiteral("32"));
    EXPECT_EQ(text("blue"), QStringLiteral("48"));
    EXPECT_EQ(text("transparent"), QStringLiteral("63"));
    EXPECT_EQ(page.swatchColor(), QColor(16, 32, 48));
    // With alpha 0 there is no colour to show: the three fields go blank although the bytes are
    // FF, the swatch colour becomes invalid, and only the transparency of 255 remains. Coming
    // second, this also checks that the earlier sample is cleared.
    page.ShowColor(0x00FFFFFF);
    EXPECT_EQ(text("red"), QString());
    EXPECT_EQ(text("green"), QString());
    EXPECT_EQ(text("blue"), QString());
    EXPECT_EQ(text("transparent"), QStringLiteral("255"));
    EXPECT_FALSE(page.swatchColor().isValid());
}

}  // namespace
}  // namespace mirabel

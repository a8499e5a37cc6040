// The shape tools' options page: its fields write their settings at once (typed or stepped,
// out-of-range digits refused), the round-corner field follows the panel's parameter and keeps
// its value, and the Gradient box with its five mode buttons sets the fill mode.
#include <QApplication>
#include <QCheckBox>
#include <QSpinBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "controls/digit_edit.h"
#include "platform/settings/settings.h"
#include "shell/shape_setting_page.h"

namespace mirabel {
namespace {

void Type(QWidget* page, const char* name, const char* digits) {
    auto* edit = page->findChild<CDigitEdit*>(QString::fromLatin1(name));
    ASSERT_NE(edit, nullptr) << name;
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, QString::fromLatin1(digits));
    QApplication::processEvents();
}

// A click on the box's indicator, at its left end.
void ClickBox(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, Qt::NoModifier, QPoint(6, box->height() / 2));
}

TEST(ShapePageTest, FieldsWriteTheirSettingsAtOnce) {
    AppSettings settings;
    CShapeSettingPage page(settings);
    page.show();
    struct Field {
        const char* name;
        const char* typed;
        int expected;  // a refused last digit keeps the earlier ones
        std::int32_t AppSettings::*setting;
    };
    const Field fields[] = {
        {"transparency", "200", 200, &AppSettings::ShapeOpacity},
        {"transparency", "256", 25, &AppSettings::ShapeOpacity},
        {"lineWidth", "100", 100, &AppSettings::PaintShapeWidth},
        {"lineWidth", "101", 10, &AppSettings::PaintShapeWidth},
        {"roundCorner", "51", 5, &AppSettings::RoundRadius},
        {"roundCorner", "50", 50, &AppSettings::RoundRadius},
    };
    for (const Field& f : fields) {
        Type(&page, f.name, f.typed);
        EXPECT_EQ(settings.*f.setting, f.expected) << f.name << " " << f.typed;
    }
    auto* spin = page.findChild<QSpinBox*>(QStringLiteral("lineWidthSpin"));
    ASSERT_NE(spin, nullptr);
    QTest::keyClick(spin, Qt::Key_Down);
    EXPECT_EQ(settings.PaintShapeWidth, 9);

    auto* fill = page.findChild<QCheckBox*>(QStringLiteral("fillInside"));
    ASSERT_NE(fill, nullptr);
    EXPECT_TRUE(fill->isChecked());
    ClickBox(fill);
    EXPECT_EQ(settings.FillInsideShape, 0);

    // The ellipse and polygon tools disable the round corner; its value stays.
    auto* corner = page.findChild<CDigitEdit*>(QStringLiteral("roundCorner"));
    page.SetCornerEnabled(false);
    EXPECT_FALSE(corner->isEnabled());
    EXPECT_FALSE(page.findChild<QSpinBox*>(QStringLiteral("roundCornerSpin"))->isEnabled());
    EXPECT_EQ(settings.RoundRadius, 50);
    page.SetCornerEnabled(true);
    EXPECT_TRUE(corner->isEnabled());
}

TEST(ShapePageTest, GradientBoxAndModeButtons) {
    AppSettings settings;
    CShapeSettingPage page(settings);
    page.show();
    QCheckBox* gradient = page.gradientBox();
    // Mode 0: the box is clear and the buttons are disabled.
    EXPECT_FALSE(gradient->isChecked());
    for (int m = 1; m <= 5; ++m) EXPECT_FALSE(page.modeButton(m)->isEnabled());
    // Checking it with no button down selects mode 1.
    ClickBox(gradient);
    EXPECT_EQ(settings.FillShapeMode, 1);
    EXPECT_TRUE(page.modeButton(1)->isChecked());
    for (int m = 1; m <= 5; ++m) {
        QTest::mouseClick(page.modeButton(m), Qt::LeftButton);
        EXPECT_EQ(settings.FillShapeMode, m);
        EXPECT_TRUE(page.modeButton(m)->isChecked());
    }
    // Pressing the button that is down changes nothing.
    QTest::mouseClick(page.modeButton(5), Qt::LeftButton);
    EXPECT_EQ(settings.FillShapeMode, 5);
    EXPECT_TRUE(page.modeButton(5)->isChecked());
    // Clearing the box sets solid colours; checking it again brings the button that is down.
    ClickBox(gradient);
    EXPECT_EQ(settings.FillShapeMode, 0);
    EXPECT_FALSE(page.modeButton(3)->isEnabled());
    ClickBox(gradient);
    EXPECT_EQ(settings.FillShapeMode, 5);

    // A page opened with mode 3: the box is checked and the third button down.
    AppSettings three;
    three.FillShapeMode = 3;
    three.FillInsideShape = 0;
    CShapeSettingPage other(three);
    EXPECT_TRUE(other.gradientBox()->isChecked());
    EXPECT_TRUE(other.modeButton(3)->isChecked());
    EXPECT_TRUE(other.modeButton(1)->isEnabled());
    EXPECT_FALSE(other.findChild<QCheckBox*>(QStringLiteral("fillInside"))->isChecked());
}

}  // namespace
}  // namespace mirabel

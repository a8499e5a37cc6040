// The selection tools' options page: filled from the settings, writing them as the user types,
// steps or ticks, refusing digits past 255, and the wand-only controls disabled for the other
// selection tools when the panel shows the page.
#include <QApplication>
#include <QCheckBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "controls/digit_edit.h"
#include "platform/settings/settings.h"
#include "shell/options_panel.h"
#include "shell/selection_page.h"

namespace mirabel {
namespace {

TEST(SelectionPageTest, WritesTheSettingsAtOnce) {
    AppSettings settings;
    settings.Similarity = 25;
    settings.ConnectedPixelsMagicWand = 0;
    COptionsPanelBar panel;
    auto* page = new CSelectionPage(settings);
    panel.SetPage(OptionsPage::Selection, page, [page](int on) { page->SetSimilarityEnabled(on); });
    panel.show();
    panel.ShowOptionsPage(OptionsPage::Selection, 1);
    QApplication::processEvents();
    CDigitEdit* field = page->similarityField();
    EXPECT_EQ(field->text(), QStringLiteral("25"));
    EXPECT_FALSE(page->connectedBox()->isChecked());

    // Typing: a digit that would pass 255 is refused.
    field->setFocus();
    field->setCursorPosition(2);
    QTest::keyClick(field, Qt::Key_6);  // 256
    QApplication::processEvents();
    EXPECT_EQ(field->text(), QStringLiteral("25"));
    EXPECT_EQ(settings.Similarity, 25);
    QTest::keyClick(field, Qt::Key_5);
    QApplication::processEvents();
    EXPECT_EQ(settings.Similarity, 255);
    // The spin arrows step within 0..255.
    QTest::mouseClick(page->upButton(), Qt::LeftButton);
    EXPECT_EQ(settings.Similarity, 255);
    QTest::mouseClick(page->downButton(), Qt::LeftButton);
    EXPECT_EQ(settings.Similarity, 254);
    EXPECT_EQ(field->text(), QStringLiteral("254"));
    QTest::mouseClick(page->connectedBox(), Qt::LeftButton);
    EXPECT_EQ(settings.ConnectedPixelsMagicWand, 1);

    // From the magic wand to the rectangle selection: the page stays, the wand's controls are
    // disabled, and the values are kept.
    panel.ShowOptionsPage(OptionsPage::Selection, 0);
    EXPECT_EQ(panel.shownKind(), OptionsPage::Selection);
    EXPECT_FALSE(field->isEnabled());
    EXPECT_FALSE(page->upButton()->isEnabled());
    EXPECT_FALSE(page->connectedBox()->isEnabled());
    EXPECT_EQ(field->text(), QStringLiteral("254"));
    panel.ShowOptionsPage(OptionsPage::Selection, 1);
    EXPECT_TRUE(field->isEnabled());
    EXPECT_TRUE(page->connectedBox()->isEnabled());
}

}  // namespace
}  // namespace mirabel

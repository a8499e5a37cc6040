// The "New Image" dialog: opening from the settings and writing them back on OK.
#include <QRadioButton>
#include <QSpinBox>

#include <gtest/gtest.h>

#include "controls/color_button.h"
#include "controls/range_edit.h"
#include "document/new_image_dialog.h"
#include "platform/settings/settings.h"

namespace mirabel {
namespace {

// Builds the dialog on an AppSettings object and drives its controls directly, without showing it.
// The constructor fills the controls from the settings and accept() copies them back into the same
// object, so the settings must outlive the dialog. Each size is checked on its own: a width of 0
// becomes 640 while the height of 123 stays.
TEST(NewImageDialogTest, OpensWithTheSettingsAndFallsBackFromBadSizes) {
    AppSettings settings;
    settings.NewImageWidth = 0;
    settings.NewImageHeight = 123;
    settings.InitTransparent = 1;
    settings.InitColor = 0x00FF00;
    CNewImageDialog dialog(settings);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("New Image"));
    EXPECT_EQ(dialog.widthField().edit->text(), QStringLiteral("640"));
    EXPECT_EQ(dialog.heightField().edit->text(), QStringLiteral("123"));
    EXPECT_EQ(dialog.widthField().spin->minimum(), 1);
    EXPECT_EQ(dialog.widthField().spin->maximum(), 2000);
    EXPECT_EQ(dialog.heightField().edit->maximum(), 2000);
    EXPECT_TRUE(dialog.transparentButton()->isChecked());
    EXPECT_FALSE(dialog.colorButton()->isEnabled());
    EXPECT_EQ(dialog.colorButton()->colorRef(), 0x00FF00);
    dialog.simpleColorButton()->setChecked(true);
    EXPECT_TRUE(dialog.colorButton()->isEnabled());
}

// The width goes in through the spin box and the height through the edit, so both halves of a size
// field must reach the settings.
TEST(NewImageDialogTest, OkWritesTheChoiceBack) {
    AppSettings settings;
    CNewImageDialog dialog(settings);
    dialog.widthField().spin->setValue(800);
    EXPECT_EQ(dialog.widthField().edit->text(), QStringLiteral("800"));
    dialog.heightField().edit->setText(QStringLiteral("600"));
    dialog.colorButton()->SetColorRef(0x123456);
    dialog.transparentButton()->setChecked(true);
    dialog.accept();
    EXPECT_EQ(settings.NewImageWidth, 800);
    EXPECT_EQ(settings.NewImageHeight, 600);
    EXPECT_EQ(settings.InitTransparent, 1);
    EXPECT_EQ(settings.InitColor, 0x123456);
}

// The 100 in the spin box is dropped by reject(), which leaves the 640 that a fresh AppSettings
// starts with.
TEST(NewImageDialogTest, CancelLeavesTheSettings) {
    AppSettings settings;
    CNewImageDialog dialog(settings);
    dialog.widthField().spin->setValue(100);
    dialog.reject();
    EXPECT_EQ(settings.NewImageWidth, 640);
}

}  // namespace
}  // namespace mirabel

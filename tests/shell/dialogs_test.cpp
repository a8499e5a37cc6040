/*
 * Drives the preferences dialog, the colour button, the about dialog and the link label through
 * their own accessors, and compares what they store, show and report. Steps that would need a user
 * or the desktop go through callbacks (SetShowError, SetChooser, SetOpener), which have to be
 * installed before the action that calls them. The preferences dialog takes an AppSettings object,
 * fills its controls from it and writes back on Apply or accept. Colours travel as integers in
 * 0x00BBGGRR order and are compared in that form.
 */
#include <QApplication>
#include <QEnterEvent>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

#include "controls/color_button.h"
#include "platform/settings/settings.h"
#include "shell/about_dialog.h"
#include "shell/link_label.h"
#include "shell/preferences_dialog.h"
#include "support/qt_print.h"

namespace mirabel {
namespace {

// Covers both ends of the range and the first value outside each: 1 and 1000 are stored, 0 and
// 1001 are refused. Empty text is refused too, while "1,000" is read as 1000. A refused entry
// leaves the setting at its default of 26.
TEST(PreferencesTest, AcceptsOneToThousandLevelsAndRefusesMore) {
    struct Case {
        const char* text;
        bool accepted;
        int stored;
    } const cases[] = {
        {"1000", true, 1000}, {"1", true, 1},  {"1001", false, 26},
        {"0", false, 26},     {"", false, 26}, {"1,000", true, 1000},
    };
    // Settings and dialog are built anew for each row, so the 1000 stored by one row cannot show
    // up where a later row expects 26.
    for (const Case& c : cases) {
        AppSettings settings;
        CPreferencesDlg dialog(settings);
        QStringList errors;
        // Collects the error text in a list, so the number of reports can be checked as well as
        // their wording.
        dialog.SetShowError([&](QWidget*, const QString& text) { errors << text; });
        EXPECT_EQ(dialog.undoEdit()->text(), QStringLiteral("26"));
        dialog.undoEdit()->setText(QString::fromLatin1(c.text));
        EXPECT_EQ(dialog.Apply(), c.accepted) << c.text;
        EXPECT_EQ(settings.UndoMaxTimes, c.stored) << c.text;
        if (c.accepted) {
            EXPECT_TRUE(errors.isEmpty());
        } else {
            // Stops here unless there is exactly one report, since at(0) on an empty list is out
            // of range.
            ASSERT_EQ(errors.size(), 1) << c.text;
            EXPECT_EQ(errors.at(0), QStringLiteral("Please enter an integer between 1 and 1000."));
        }
    }
}

TEST(PreferencesTest, OkStoresAllThreeAndCancelKeepsThem) {
    AppSettings settings;
    // A value of 1 preselects the composite radio button; choosing the layers button stores 0, as
    // the second half shows. Both start values differ from those entered later, so a stray write
    // is noticed.
    settings.PSDOpenFashion = 1;
    settings.DefaultBackgroundColor = 0x00ABCDEF;
    {
        CPreferencesDlg dialog(settings);
        EXPECT_TRUE(dialog.compositeRadio()->isChecked());
        EXPECT_EQ(dialog.colorButton()->colorRef(), 0x00ABCDEF);
        dialog.undoEdit()->setText(QStringLiteral("40"));
        dialog.layersRadio()->setChecked(true);
        dialog.colorButton()->SetColorRef(0x00102030);
        // reject() has to drop the three edits: the settings are read while the dialog still
        // exists and hold 26, 1 and 0x00ABCDEF.
        dialog.reject();
        EXPECT_EQ(settings.UndoMaxTimes, 26);
        EXPECT_EQ(settings.PSDOpenFashion, 1);
        EXPECT_EQ(settings.DefaultBackgroundColor, 0x00ABCDEF);
    }
    // The second dialog starts from the settings the cancelled one left alone and gets the same
    // three edits, so the difference in outcome comes from accept() alone.
    CPreferencesDlg dialog(settings);
    dialog.undoEdit()->setText(QStringLiteral("40"));
    dialog.layersRadio()->setChecked(true);
    dialog.colorButton()->SetColorRef(0x00102030);
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(settings.UndoMaxTimes, 40);
    EXPECT_EQ(settings.PSDOpenFashion, 0);
    EXPECT_EQ(settings.DefaultBackgroundColor, 0x00102030);
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Preferences"));
}

TEST(ColorButtonTest, PaletteAndMoreSetTheColour) {
    CColorButton button;
    // -1 is no 0x00BBGGRR value, so it shows whether the signal has arrived.
    int reported = -1;
    QObject::connect(&button, &CColorButton::colorChanged, [&](int c) { reported = c; });
    const QList<QAction*> entries = button.paletteMenu()->actions();
    ASSERT_FALSE(entries.isEmpty());
    EXPECT_EQ(entries.last()->text(), QStringLiteral("More..."));

    // A swatch of the palette: pure red is 0x000000FF in 0x00BBGGRR.
    const int red = CColorButton::PaletteColors().indexOf(0x0000FF);
    // indexOf gives -1 for a colour that is not in the palette, and the lookup below would then
    // search for "swatch-1".
    ASSERT_GE(red, 0);
    auto* swatch =
        button.paletteMenu()->findChild<QToolButton*>(QStringLiteral("swatch%1").arg(red));
    ASSERT_NE(swatch, nullptr);
    swatch->click();
    EXPECT_EQ(button.colorRef(), 0x0000FF);
    EXPECT_EQ(reported, 0x0000FF);

    // The chooser is handed the current colour as a QColor, so 0x0000FF arrives as (255, 0, 0).
    // Its answer is packed with blue highest: 0x12, 0x34, 0x56 becomes 0x00563412.
    button.SetChooser([](QWidget*, const QColor& initial) {
        EXPECT_EQ(initial, QColor(255, 0, 0));
        return QColor(0x12, 0x34, 0x56);
    });
    entries.last()->trigger();
    EXPECT_EQ(button.colorRef(), 0x00563412);
    // A default-constructed QColor is invalid, and the button takes that as no choice and keeps
    // its colour.
    button.SetChooser([](QWidget*, const QColor&) { return QColor(); });  // cancelled
    entries.last()->trigger();
    EXPECT_EQ(button.colorRef(), 0x00563412);
}

TEST(AboutTest, TitleVersionCaptionsAndLinkTargetsFromTheConfiguration) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString ini = dir.filePath(QStringLiteral("links.ini"));
    {
        // The file object lives in its own block: its destructor closes the file, so the text is
        // on disk before LoadAboutLinks reads it.
        QFile f(ini);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Links]\nSupport=https://help.example/desk\nWebSite=\n");
    }
    // Three cases are told apart: a key with a value replaces the default, a key with an empty
    // value keeps it, and a file that does not exist yields the defaults.
    const AboutLinks links = LoadAboutLinks(ini);
    EXPECT_EQ(links.support, QStringLiteral("https://help.example/desk"));
    EXPECT_EQ(links.website, AboutLinks().website) << "an empty value keeps the default";
    EXPECT_EQ(LoadAboutLinks(dir.filePath(QStringLiteral("none.ini"))).sales, AboutLinks().sales);

    CAboutDlg about(links);
    EXPECT_EQ(about.windowTitle(), QStringLiteral("About Tolvane Mirabel"));
    auto* version = about.findChild<QLabel*>(QStringLiteral("versionLine"));
    ASSERT_NE(version, nullptr);
    EXPECT_EQ(version->text(), QStringLiteral("Tolvane Mirabel Version  2.00"));
    // Captions are matched as whole label texts, so the trailing space in "Technical Support: "
    // counts.
    QStringList texts;
    for (QLabel* label : about.findChildren<QLabel*>()) texts << label->text();
    for (const char* caption : {"Sales:", "Technical Support: ", "Contact author: ", "Web Site:"})
        EXPECT_TRUE(texts.contains(QString::fromLatin1(caption))) << caption;
    // The size is asserted before index 1, the support link, is read. Its target and tooltip both
    // carry the address from the file.
    ASSERT_EQ(about.links().size(), 4);
    EXPECT_EQ(about.links().at(1)->target(), QStringLiteral("https://help.example/desk"));
    EXPECT_EQ(about.links().at(1)->toolTip(), QStringLiteral("https://help.example/desk"));
    EXPECT_EQ(about.links().at(1)->cursor().shape(), Qt::PointingHandCursor);
}

TEST(LinkLabelTest, ColoursFollowHoverAndVisitAndFailuresAreReported) {
    CLinkLabel link(QStringLiteral("support"), QStringLiteral("https://help.example"));
    link.show();
    QStringList errors;
    link.SetShowError([&](QWidget*, const QString& text) { errors << text; });
    // The opener captures this variable by reference, so changing it later changes the outcome of
    // the next attempt.
    int result = kLinkFileNotFound;
    QStringList opened;
    link.SetOpener([&](const QString& target) {
        opened << target;
        return result;
    });
    EXPECT_TRUE(link.font().underline());
    EXPECT_EQ(link.CurrentColor(), QColor(0, 0, 238));

    QTest::mouseClick(&link, Qt::LeftButton);
    EXPECT_EQ(opened, QStringList{QStringLiteral("https://help.example")});
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0),
              QStringLiteral("Unable to open hyperlink:\n\nThe specified file was not found."));
    // A failed attempt must not count as a visit, or the label would change colour for a page that
    // did not open.
    EXPECT_FALSE(link.IsVisited());

    // A code without a text of its own is reported by number. This is the second failure, hence
    // index 1 below.
    result = 1234;
    link.Follow();
    EXPECT_EQ(errors.at(1),
              QStringLiteral("Unable to open hyperlink:\n\nUnknown Error (1234) occurred."));

    result = kLinkOk;
    // Success marks the link visited, which moves both CurrentColor() and the palette's text
    // colour from blue (0, 0, 238) to purple (85, 26, 139).
    link.Follow();
    EXPECT_TRUE(link.IsVisited());
    EXPECT_EQ(link.CurrentColor(), QColor(85, 26, 139));
    EXPECT_EQ(link.palette().color(QPalette::WindowText), QColor(85, 26, 139));

    // Enter and leave events are sent by hand, so the result does not depend on where the real
    // pointer is. Hover takes precedence over the visited colour, and leaving returns to purple,
    // not to blue.
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    QApplication::sendEvent(&link, &enter);
    EXPECT_EQ(link.CurrentColor(), link.palette().color(QPalette::Highlight));
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&link, &leave);
    EXPECT_EQ(link.CurrentColor(), QColor(85, 26, 139));
}

TEST(LinkLabelTest, StandardOpenerRefusesMissingFiles) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The path lies in a temporary directory created just above, so the file cannot exist.
    EXPECT_EQ(CLinkLabel::OpenWithDesktop(dir.filePath(QStringLiteral("no-such-file.html"))),
              kLinkFileNotFound);
}

}  // namespace
}  // namespace mirabel

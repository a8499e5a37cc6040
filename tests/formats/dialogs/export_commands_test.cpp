// The Save As commands driven through their dialogs: the bytes each writes against the command
// line's export, the proposed names, Cancel, the options stored after OK, and a failing write.
#include <QAction>
#include <QCheckBox>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>

#include <gtest/gtest.h>

#include "app/export_options.h"
#include "controls/color_button.h"
#include "dispatch/format_rows.h"
#include "formats/dialogs/dialog_driver.h"
#include "formats/dialogs/export_commands.h"
#include "formats/dialogs/jpg_export_dialog.h"
#include "model/dib_convert.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "support/codec_test_support.h"
#include "support/doc_test_support.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;
using testing::TypeFileNameAndSave;
using testing::WhenShown;

// Two overlapping objects, the front one half transparent, on a canvas they do not cover.
void FillLayered(CPicture& p) {
    p.canvasWidth = 40;
    p.canvasHeight = 30;
    // Each call puts its object at the tail of the list, which runs from back to front, so the
    // order of the two calls below decides what covers what.
    auto add = [&](DibPtr dib, int x, int y, const char* name) {
        auto b = MakeRef<CPixelBuffer>();
        b->SetDib(std::move(dib));
        b->SetName(name);
        auto o = MakeRef<CImageObject>();
        o->SetBuffer(b.get());
        o->SetPosition(x, y);
        o->SetVisible(true);
        p.objects.AddTail(o.get());
    };
    // The back image is 29 x 13 at (2, 3) and the front one 17 x 19 at (15, 8). They share columns
    // 15 to 30 and rows 8 to 15, and columns 32 to 39 stay bare, so blending and the fill colour
    // both show in a merged export.
    add(ConvertToRgba32(test::MakeSmoothDib(24, 29, 13).get(), nullptr), 2, 3, "back");
    add(test::MakeTestDib(32, 17, 19), 15, 8, "front");
}

// Gives each test a saved-looking layered document and a command table wired to it. A test first
// arms WhenShown, then calls Run, which does not return until the modal dialog has closed. The
// armed action works inside that call, so it can capture the test's locals by reference, and the
// checks on files, settings and env.ui follow after Run.
class ExportCommandsTest : public ::testing::Test {
protected:
    void SetUp() override {
        RegisterFormatRows();
        ASSERT_TRUE(doc.OnNewDocument());
        doc.objects.RemoveAll();
        FillLayered(doc);
        // The save dialogs open in the document's folder.
        doc.SetPath(QString::fromStdString(dir.File("doc.mrb")));
        // Comes last, after the document has been filled and given its path, so that a modified
        // flag seen later can be put down to the export.
        doc.SetModifiedFlag(false);
        RegisterExportCommands(commands, [this] { return &doc; }, {});
    }
    // Blocks while the command's dialog is open. Without an action armed beforehand, nothing would
    // answer the dialog.
    void Run(int id) { commands.Action(id)->trigger(); }

    // The order of these members matters: doc is constructed from env.context, so env has to be
    // built before it and destroyed after it.
    DocEnvironment env;
    CMirabelDoc doc{env.context};
    CommandTable commands;
    test::TempDir dir;
};

// Goes through the whole command list, so a command added to ExportCommands is tested here without
// a new case. Both files come from the same document, and the second uses the settings as they
// stand after the dialog was accepted.
TEST_F(ExportCommandsTest, EveryCommandWritesWhatTheCommandLineWrites) {
    for (const ExportCommandDef& c : ExportCommands()) {
        const std::string ext = c.extension;
        SCOPED_TRACE(ext);
        const std::string out = dir.File("menu" + ext);
        WhenShown<QFileDialog>(
            [&](QFileDialog* d) { TypeFileNameAndSave(d, QString::fromStdString(out)); });
        Run(c.id);
        const std::string cli = dir.File("cli" + ext);
        ASSERT_TRUE(ExportPicture(doc, cli, ExportOptionsFromSettings(env.settings), nullptr));
        const auto written = test::ReadBytes(out);
        // Two empty results would compare equal, so this check keeps the comparison below from
        // passing on nothing.
        EXPECT_FALSE(written.empty());
        EXPECT_EQ(written, test::ReadBytes(cli));
        ASSERT_FALSE(env.ui.progressLabels.empty());
        // The label holds the bare file name, such as "Saving file menu.png" for an extension of
        // ".png", and not the folder.
        EXPECT_EQ(env.ui.progressLabels.back(),
                  QStringLiteral("Saving file menu") + QString::fromStdString(ext));
        // Back at zero, the count shows that no progress display was left open by the command.
        EXPECT_EQ(env.ui.openProgress, 0);
    }
    EXPECT_TRUE(env.ui.messages.empty());
    // An export leaves the document as it was.
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(doc.path(), QString::fromStdString(dir.File("doc.mrb")));
    EXPECT_EQ(doc.history().PeekUndo(), nullptr);
}

// Checks the name rule directly first, then through each dialog. The last extension alone is
// replaced, so "tree.v2.mrb" keeps its ".v2"; a name without an extension gains one, and an empty
// path stays empty.
TEST_F(ExportCommandsTest, ProposesThePathWithTheFormatsExtensionAndCancelWritesNothing) {
    EXPECT_EQ(ProposedExportName(QStringLiteral("/pics/tree.v2.mrb"), QStringLiteral(".tif")),
              QStringLiteral("/pics/tree.v2.tif"));
    EXPECT_EQ(ProposedExportName(QStringLiteral("/pics/tree"), QStringLiteral(".jpg")),
              QStringLiteral("/pics/tree.jpg"));
    EXPECT_EQ(ProposedExportName(QString(), QStringLiteral(".jpg")), QString());

    const QString mrb = QString::fromStdString(dir.File("garden.mrb"));
    doc.SetPath(mrb);
    // A copy taken before any dialog opens, compared at the end with what the cancelled dialogs
    // left behind.
    const AppSettings before = env.settings;
    for (const ExportCommandDef& c : ExportCommands()) {
        SCOPED_TRACE(c.extension);
        // Filled in by the action while the dialog is open and checked after Run, when the dialog
        // is closed.
        QString shownName, shownDir;
        WhenShown<QFileDialog>([&](QFileDialog* d) {
            shownName = testing::FileNameEdit(d)->text();
            shownDir = d->directory().absolutePath();
            // Change what the pane offers, then cancel.
            if (auto* box = d->findChild<QCheckBox*>()) testing::ClickIndicator(box);
            // The panes differ in their controls, so each change is made just where the control
            // exists. Home moves the slider to its minimum, which would show up in the stored
            // quality if Cancel kept it.
            if (auto* slider = d->findChild<QSlider*>()) QTest::keyClick(slider, Qt::Key_Home);
            QTest::keyClick(testing::FileNameEdit(d), Qt::Key_Escape);
        });
        Run(c.id);
        EXPECT_EQ(shownName, QStringLiteral("garden") + QString::fromLatin1(c.extension));
        EXPECT_EQ(shownDir, QString::fromStdString(dir.Path().string()));
    }
    // Without a path the name field starts empty.
    doc.SetPath(QString());
    // Starts as a value the field would not hold, so an empty result proves that the action ran
    // and read the field.
    QString shownName = QStringLiteral("?");
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        shownName = testing::FileNameEdit(d)->text();
        QTest::keyClick(testing::FileNameEdit(d), Qt::Key_Escape);
    });
    Run(cmd::kSaveAsPng);
    EXPECT_EQ(shownName, QString());
    // The folder must be quite empty: garden.mrb was set as the document's path but not written,
    // so even one entry would come from a cancelled export.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 0);
    EXPECT_TRUE(env.ui.progressLabels.empty());
    EXPECT_EQ(env.settings.JPGQuality, before.JPGQuality);
    EXPECT_EQ(env.settings.Interlace, before.Interlace);
    EXPECT_EQ(env.settings.TGAEncodingRLE, before.TGAEncodingRLE);
}

// Each part changes one pane, accepts it and checks the stored setting. The files are then
// compared with exports made from those settings, which shows that the writer got the same values
// that were stored.
TEST_F(ExportCommandsTest, OkStoresTheOptionsAndTheWriterUsesThem) {
    // JPG: Home on the slider gives 1, a page up 11; a swatch of the fill colour's palette.
    const std::string jpg = dir.File("q.jpg");
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        auto* slider = d->findChild<QSlider*>();
        QTest::keyClick(slider, Qt::Key_Home);
        QTest::keyClick(slider, Qt::Key_PageUp);
        auto* fill = d->findChild<CColorButton*>();
        // The menu's action has to be waiting before the click that opens the menu. It looks for
        // the active pop-up and not the active modal widget, so the file dialog underneath cannot
        // be taken for it.
        WhenShown<QMenu>([&](QMenu* menu) {
            auto* swatch = menu->findChild<QWidget*>(QStringLiteral("swatch1"));
            QTest::mouseClick(swatch, Qt::LeftButton);
        });
        QTest::mouseClick(fill, Qt::LeftButton);
        // Typing the name comes last, because the accepting click closes the dialog and its
        // controls with it.
        TypeFileNameAndSave(d, QString::fromStdString(jpg));
    });
    Run(cmd::kSaveAsJpg);
    EXPECT_EQ(env.settings.JPGQuality, 11);
    // The swatches are numbered from 0, so "swatch1" is the palette's second colour, at index 1.
    EXPECT_EQ(env.settings.DefaultBackgroundColor, CColorButton::PaletteColors()[1]);
    ExportOptions o = ExportOptionsFromSettings(env.settings);
    EXPECT_EQ(o.jpgQuality, 11);
    ASSERT_TRUE(ExportPicture(doc, dir.File("q-cli.jpg"), o, nullptr));
    EXPECT_EQ(test::ReadBytes(jpg), test::ReadBytes(dir.File("q-cli.jpg")));

    // TGA: both boxes flipped.
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        // A click toggles a box, so the values checked below, 0 and 1, are the opposite of what
        // the pane opened with.
        for (QCheckBox* box : d->findChildren<QCheckBox*>()) testing::ClickIndicator(box);
        TypeFileNameAndSave(d, QString::fromStdString(dir.File("t.tga")));
    });
    Run(cmd::kSaveAsTga);
    EXPECT_EQ(env.settings.TGAEncodingRLE, 0);
    EXPECT_EQ(env.settings.BottomUpOrientation, 1);

    // TIFF: "&LZW".
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        // The text of a button keeps its mnemonic mark, so the comparison needs the ampersand.
        for (QRadioButton* b : d->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("&LZW")) testing::ClickIndicator(b);
        TypeFileNameAndSave(d, QString::fromStdString(dir.File("t.tif")));
    });
    Run(cmd::kSaveAsTiff);
    EXPECT_EQ(env.settings.TIFFEncodeMode, 5);

    // GIF: "Interlace".
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        testing::ClickIndicator(d->findChild<QCheckBox*>());
        TypeFileNameAndSave(d, QString::fromStdString(dir.File("t.gif")));
    });
    Run(cmd::kSaveAsGif);
    EXPECT_EQ(env.settings.Interlace, 1);

    // Read once for all three files. Each command changed its own settings, so the options that
    // the TGA was written with are still in force after the TIFF and GIF commands.
    o = ExportOptionsFromSettings(env.settings);
    for (const char* name : {"t.tga", "t.tif", "t.gif"}) {
        SCOPED_TRACE(name);
        const std::string cli = dir.File(std::string("cli-") + name);
        ASSERT_TRUE(ExportPicture(doc, cli, o, nullptr));
        EXPECT_EQ(test::ReadBytes(dir.File(name)), test::ReadBytes(cli));
    }
    // Byte 2 of a TGA header is the image type. The run-length types 9, 10 and 11 are the plain
    // types 1, 2 and 3 plus 8, so a clear bit 8 means plain pixels.
    EXPECT_EQ(test::ReadBytes(dir.File("t.tga"))[2] & 8, 0);  // no run-length coding
}

TEST_F(ExportCommandsTest, TheNamesExtensionChoosesTheCodecWriter) {
    // The PNG command to a .gif name writes a GIF; the JPG command to a .png name a PNG.
    const std::pair<int, const char*> cases[] = {{cmd::kSaveAsPng, "x.gif"},
                                                 {cmd::kSaveAsJpg, "x.png"}};
    for (const auto& [id, name] : cases) {
        SCOPED_TRACE(name);
        // The init capture makes a real variable of name, since a structured binding cannot be
        // captured by a lambda in C++17.
        WhenShown<QFileDialog>([&, name = name](QFileDialog* d) {
            TypeFileNameAndSave(d, QString::fromStdString(dir.File(name)));
        });
        Run(id);
        const std::string cli = dir.File(std::string("cli-") + name);
        ASSERT_TRUE(ExportPicture(doc, cli, ExportOptionsFromSettings(env.settings), nullptr));
        EXPECT_EQ(test::ReadBytes(dir.File(name)), test::ReadBytes(cli));
    }
    const auto gif = test::ReadBytes(dir.File("x.gif"));
    // Stops the test before the six-byte signature is read from a shorter file.
    ASSERT_GE(gif.size(), 6u);
    EXPECT_EQ(std::string(gif.begin(), gif.begin() + 6), "GIF89a");
    EXPECT_EQ(test::ReadBytes(dir.File("x.png"))[1], 'P');
}

// The chosen mode must reach the file, yet a second run of the command must open at True Colors
// again.
TEST_F(ExportCommandsTest, BmpColourModeReachesTheWriterAndIsNotKept) {
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        for (QRadioButton* b : d->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("16 Colors")) testing::ClickIndicator(b);
        TypeFileNameAndSave(d, QString::fromStdString(dir.File("c.bmp")));
    });
    Run(cmd::kSaveAsBmp);
    ExportOptions o = ExportOptionsFromSettings(env.settings);
    // Set by hand because the mode is not among the stored settings; without this line the two
    // files would differ in depth.
    o.bmpColors = BmpColors::k16Colors;
    ASSERT_TRUE(ExportPicture(doc, dir.File("cli.bmp"), o, nullptr));
    EXPECT_EQ(test::ReadBytes(dir.File("c.bmp")), test::ReadBytes(dir.File("cli.bmp")));
    // The bit count sits 14 bytes into the info header, which follows the 14-byte file header: 14
    // + 14 = 28. Sixteen colours take 4 bits a pixel.
    EXPECT_EQ(test::ReadBytes(dir.File("c.bmp"))[28], 4);  // biBitCount

    // Starts false, so the check also fails if no button bears the text.
    bool trueColors = false;
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        for (QRadioButton* b : d->findChildren<QRadioButton*>())
            if (b->text() == QStringLiteral("True Colors")) trueColors = b->isChecked();
        QTest::keyClick(testing::FileNameEdit(d), Qt::Key_Escape);
    });
    Run(cmd::kSaveAsBmp);
    EXPECT_TRUE(trueColors);
}

// The click at (20, 7) lies inside the 40 x 30 canvas and is taken at actual size, so the widget's
// coordinates are the picture's own.
TEST_F(ExportCommandsTest, ACursorTakesTheHotSpotClickedInThePreview) {
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        auto* preview = d->findChild<QWidget*>(QStringLiteral("hotSpotPreview"));
        QTest::mouseClick(preview, Qt::LeftButton, {}, QPoint(20, 7));
        TypeFileNameAndSave(d, QString::fromStdString(dir.File("h.cur")));
    });
    Run(cmd::kSaveAsCur);
    const auto bytes = test::ReadBytes(dir.File("h.cur"));
    // A cursor file starts with a 6-byte header and a 16-byte directory entry, 22 bytes together.
    // The hot spot is in the entry as two little-endian words, x at byte 10 and y at byte 12.
    ASSERT_GE(bytes.size(), 22u);
    EXPECT_EQ(bytes[10] | bytes[11] << 8, 20);  // the directory entry's hot spot
    EXPECT_EQ(bytes[12] | bytes[13] << 8, 7);
    ExportOptions o = ExportOptionsFromSettings(env.settings);
    o.hotSpotGiven = true;
    o.hotSpot = {20, 7};
    ASSERT_TRUE(ExportPicture(doc, dir.File("cli.cur"), o, nullptr));
    EXPECT_EQ(bytes, test::ReadBytes(dir.File("cli.cur")));
}

TEST_F(ExportCommandsTest, AFailedWriteShowsItsMessageAndKeepsTheOldFile) {
    // A canvas above the size limit cannot be merged, so every merged export fails.
    doc.canvasWidth = 20000;
    doc.canvasHeight = 20000;
    const std::string old = dir.File("old.png");
    // Four bytes that no PNG export could produce, so any write to the file would be noticed.
    test::WriteBytes(old, {1, 2, 3, 4});
    WhenShown<QFileDialog>([&](QFileDialog* d) {
        // Armed before the name is typed, because the existing file makes the accepting click
        // raise the overwrite question, and the click does not return until that is answered.
        WhenShown<QMessageBox>([](QMessageBox* box) {
            QTest::mouseClick(box->button(QMessageBox::Yes), Qt::LeftButton);
        });
        TypeFileNameAndSave(d, QString::fromStdString(old));
    });
    Run(cmd::kSaveAsPng);
    // Exactly one message, asserted before it is indexed. Its text names the full path and the
    // informative part gives the reason.
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, "Save to file " + old + " fail!");
    EXPECT_EQ(env.ui.messages[0].caption, "Error");
    EXPECT_EQ(env.ui.messages[0].icon, MessageIcon::Error);
    EXPECT_EQ(env.ui.messages[0].informative, "the canvas is empty or too large to draw");
    EXPECT_EQ(test::ReadBytes(old), (std::vector<std::uint8_t>{1, 2, 3, 4}));
    EXPECT_EQ(env.ui.openProgress, 0);
}

// Tries the values just outside both ends of 1 to 100, then a good one in the same dialog. Each
// refusal must leave the dialog usable, or the 40 could not be entered.
TEST_F(ExportCommandsTest, AJpgQualityOutOfRangeKeepsTheDialogOpen) {
    const std::string out = dir.File("r.jpg");
    std::vector<QString> errors;
    bool stillOpen = false;
    WhenShown<CJpgExportDialog>([&](CJpgExportDialog* d) {
        // Errors go into the vector instead of a message box, so no second modal window needs an
        // answer.
        d->SetShowError([&](QWidget*, const QString& text) { errors.push_back(text); });
        QLineEdit* quality = d->qualityField().edit;
        for (const char* bad : {"0", "101"}) {
            // TypeFileNameAndSave moves the focus to the name field, so each round has to bring it
            // back.
            quality->setFocus();
            QTest::keyClick(quality, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(quality, QString::fromLatin1(bad));
            TypeFileNameAndSave(d, QString::fromStdString(out));
        }
        // Must be read before the valid name is accepted, since that closes the dialog.
        stillOpen = d->isVisible();
        QTest::keyClick(quality, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(quality, QStringLiteral("40"));
        TypeFileNameAndSave(d, QString::fromStdString(out));
    });
    Run(cmd::kSaveAsJpg);
    EXPECT_TRUE(stillOpen);
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], QStringLiteral("Please enter an integer between 1 and 100."));
    EXPECT_EQ(env.settings.JPGQuality, 40);
    EXPECT_FALSE(test::ReadBytes(out).empty());
}

}  // namespace
}  // namespace mirabel

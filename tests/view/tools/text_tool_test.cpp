// The text tool driven with the mouse and the keyboard: a click opens "Add Text", the banner
// floats at the clicked point after every change (text, per-character formats, line spacing,
// vertical layout, smoothing, fill, transparency), OK adds it as the new top object with its
// undo step, Cancel leaves picture and history as they were; the settings are read on opening
// and written on OK only; empty and blank text; a click beside the canvas.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFontComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>
#include <QTextBlock>
#include <QTextEdit>
#include <QTimer>
#include <QToolButton>

#include <cstring>
#include <functional>
#include <set>

#include <gtest/gtest.h>

#include "controls/range_edit.h"
#include "model/composite.h"
#include "platform/banner/banner_test_support.h"
#include "support/doc_test_support.h"
#include "view/mirabel_view.h"
#include "view/tools/add_text_dialog.h"
#include "view/tools/fill_banner_dialog.h"
#include "view/tools/text_tool.h"

namespace mirabel {
namespace {

// Null on either side counts as different, so two missing images never compare equal and a check
// cannot pass because nothing was drawn. The sizes are compared first, which keeps memcmp from
// reading past the shorter block.
bool SameDib(const std::uint8_t* a, const std::uint8_t* b) {
    return a && b && DibSize(a) == DibSize(b) && std::memcmp(a, b, DibSize(a)) == 0;
}

// Runs code inside the next modal dialog of type T once it is open.
template <class T>
void WhenOpen(std::function<void(T&)> user, bool* opened = nullptr) {
    // Has to be called before the action that opens the dialog: the zero timer waits in the queue
    // and fires in the event loop that runs while the dialog is up. The lambda takes copies
    // because WhenOpen has returned by then; what opened points to must still exist when the timer
    // fires. With no active modal widget of type T, user is not run and *opened becomes false.
    QTimer::singleShot(0, [user, opened] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (opened) *opened = dialog != nullptr;
        if (dialog) user(*dialog);
    });
}

// Clicks the real button, so the dialog ends by the same path as for a user. The dialog must
// contain a QDialogButtonBox that has the requested button; neither lookup is checked for null.
void Press(QDialog& dialog, QDialogButtonBox::StandardButton which) {
    QTest::mouseClick(dialog.findChild<QDialogButtonBox*>()->button(which), Qt::LeftButton);
}

// Fixture with a white 400 x 300 picture holding one selected object and the text tool active.
// Most tests pass through ClickWith, whose callback plays the user while the dialog is open; what
// the dialog left behind is checked after it returns.
class TextToolTest : public ::testing::Test {
protected:
    // The order of these members matters: doc is built from env.context and view holds a pointer
    // to doc. Members are destroyed in reverse, so the view goes before the document and the
    // document before its environment.
    testing::DocEnvironment env;
    CMirabelDoc doc{env.context};
    std::unique_ptr<CMirabelView> view;
    // Kept so that tests can compare the document's objects with the original one and look at its
    // selection and pixels after the dialog has closed.
    RefPtr<CImageObject> photo;

    void SetUp() override {
        // The skip returns from SetUp and the test body does not run, so no test sees the view
        // that is still null here.
        if (!testing::FontInstalled(testing::kSans))
            GTEST_SKIP() << "fonts-dejavu-core is not installed";
        doc.canvasWidth = 400;
        doc.canvasHeight = 300;
        auto buffer = MakeRef<CPixelBuffer>();
        buffer->SetDib(CreateFilledDib(400, 300, 0xFFFFFF, 255));
        buffer->SetSelected(true);
        photo = MakeRef<CImageObject>();
        photo->SetBuffer(buffer.get());
        photo->SetVisible(true);
        doc.objects.AddTail(photo.get());
        view = std::make_unique<CMirabelView>(&doc);
        view->resize(600, 500);
        // Showing the widget and handling the pending events gives it its real geometry; the
        // scroll sizes are worked out after that, and At() relies on the resulting picture
        // rectangle.
        view->show();
        QApplication::processEvents();
        view->UpdateScrollSizes();
        view->SetTool(ToolMode::Text, std::make_unique<TextTool>());
    }
    // Turns a picture point into a position in the viewport. The offset is added unscaled, so it
    // names a picture pixel only while the view is not zoomed. Points outside the picture, such as
    // x = -5, are allowed.
    QPoint At(Point p) const {
        return view->ViewToClient(view->pictureRect().topLeft() + QPoint(p.x, p.y));
    }
    // Clicks the canvas at p; user runs inside the dialog. True when the dialog opened.
    bool ClickWith(Point p, std::function<void(CAddTextDialog&)> user) {
        // The callback is queued before the click, because a click that runs a modal dialog does
        // not return until that dialog closes; user must therefore end it with OK or Cancel. When
        // no dialog opens, processEvents lets the waiting timer run while this local still exists,
        // and false is returned.
        bool opened = false;
        WhenOpen<CAddTextDialog>(std::move(user), &opened);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At(p));
        QApplication::processEvents();
        return opened;
    }
    // Types into the dialog's box in DejaVu Sans 24 (the face the box starts with, Arial, is
    // not the same on every machine).
    static void UseSans(CAddTextDialog& d) {
        // Merging sets the family only and leaves the size and the other properties alone. Without
        // a selection it affects the characters typed next, so this is called before keyClicks.
        QTextCharFormat f;
        f.setFontFamilies({testing::kSans});
        d.textBox()->mergeCurrentCharFormat(f);
    }
    const FloatingImage& floating() const { return view->floatingImage(); }
};

TEST_F(TextToolTest, OkAddsTheBannerAtTheClickedPoint) {
    env.settings.TextBlendOpacity = 40;
    // Colours in the settings are 0x00BBGGRR, so this is red. In the 32-bit pixels it shows up as
    // 0xFFFF0000, the value searched for below.
    env.settings.BannerSingleColor = 0x0000FF;
    // Declared outside the callback because the added object is compared with it after the dialog
    // is gone.
    BannerImage expected;
    ASSERT_TRUE(ClickWith({50, 60}, [&](CAddTextDialog& d) {
        EXPECT_EQ(floating().image, nullptr);  // nothing typed yet
        UseSans(d);
        QTest::keyClicks(d.textBox(), QStringLiteral("Hi"));
        // The banner floats above all objects at the clicked point.
        EXPECT_EQ(floating().target, nullptr);
        EXPECT_EQ(floating().transparency, 40);
        ASSERT_NE(floating().image, nullptr);
        // The reference is rendered from the dialog's own runs and choice instead of being stored
        // as a picture, so the comparison does not depend on how a machine's font renderer shapes
        // the letters.
        expected = BuildBannerImage(d.runs(), d.choice());
        EXPECT_TRUE(SameDib(floating().image, expected.image.get()));
        // The banner's layout corner (its first line's top-left) lies at the clicked point.
        EXPECT_EQ(floating().position, (Point{50 - expected.origin.x, 60 - expected.origin.y}));
        Press(d, QDialogButtonBox::Ok);
    }));
    EXPECT_EQ(floating().image, nullptr);
    ASSERT_EQ(doc.objects.Count(), 2u);
    CImageObject* banner = doc.objects.At(1);
    EXPECT_NE(banner, photo.get());
    EXPECT_TRUE(banner->Visible());
    EXPECT_TRUE(banner->Selected());
    EXPECT_FALSE(photo->Selected());
    EXPECT_EQ(banner->Transparency(), 40);
    EXPECT_EQ(banner->Buffer()->Name(), "Obj - 1");
    // Cut to its visible part: the position moves by the margins.
    const Margins m = FindTransparentMargins(expected.image.get());
    // The margins are added so that the letters stay where the preview showed them. For instance,
    // with an origin of (2, 3) and margins of 4 on the left and 5 at the top, a click at (50, 60)
    // puts the object at (50 - 2 + 4, 60 - 3 + 5) = (52, 62).
    EXPECT_EQ(banner->Position(),
              (Point{50 - expected.origin.x + m.left, 60 - expected.origin.y + m.top}));
    DibPtr cropped = CropDib(expected.image.get(), m.left, m.top, m.right, m.bottom);
    EXPECT_TRUE(SameDib(banner->Buffer()->Dib(), cropped.get()));
    // Red text, opaque inside the letters.
    const ConstDib32View v = ConstView32(banner->Buffer()->Dib());
    // One fully opaque red pixel is enough: smoothed edges have lower alpha values, so not every
    // pixel can be expected to match.
    bool opaqueRed = false;
    for (int y = 0; y < v.height; ++y)
        for (int x = 0; x < v.width; ++x) opaqueRed |= v.Row(y)[x] == 0xFFFF0000u;
    EXPECT_TRUE(opaqueRed);
    EXPECT_EQ(doc.history().UndoCount(), 1u);
    EXPECT_EQ(doc.UndoMenuText(), QStringLiteral("Undo add text"));
    EXPECT_TRUE(doc.IsModified());
    EXPECT_EQ(view->mode(), ToolMode::Default);
    // A single undo both removes the banner and gives the photo its selection back, so the
    // selection change belongs to the same step.
    doc.OnEditUndo();
    EXPECT_EQ(doc.objects.Count(), 1u);
    EXPECT_TRUE(photo->Selected());
}

TEST_F(TextToolTest, CancelLeavesPictureHistoryAndSettingsUntouched) {
    const AppSettings before = env.settings;
    // A copy of the pixels, not a second pointer to them; a change made in place would otherwise
    // go unnoticed.
    const DibPtr pixels = CopyDib(photo->Buffer()->Dib());
    ASSERT_TRUE(ClickWith({10, 10}, [&](CAddTextDialog& d) {
        QTest::keyClicks(d.textBox(), QStringLiteral("Gone"));
        // Toggling the vertical box and moving the line slider gives the dialog values that differ
        // from the settings, so Cancel has something to discard.
        QTest::mouseClick(d.verticalBox(), Qt::LeftButton);
        QTest::keyClick(d.lineField().slider(), Qt::Key_PageUp);
        EXPECT_NE(floating().image, nullptr);
        Press(d, QDialogButtonBox::Cancel);
    }));
    EXPECT_EQ(floating().image, nullptr);
    ASSERT_EQ(doc.objects.Count(), 1u);
    EXPECT_EQ(doc.objects.At(0), photo.get());
    EXPECT_TRUE(SameDib(photo->Buffer()->Dib(), pixels.get()));
    EXPECT_TRUE(photo->Selected());
    EXPECT_EQ(doc.history().UndoCount(), 0u);
    // An empty redo list matters too: adding the banner and then undoing it would also leave no
    // undo step, but would leave one to redo.
    EXPECT_EQ(doc.history().RedoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());
    EXPECT_EQ(env.settings.BannerVertical, before.BannerVertical);
    EXPECT_EQ(env.settings.BannerLine, before.BannerLine);
    EXPECT_EQ(view->mode(), ToolMode::Default);
}

TEST_F(TextToolTest, EmptyAndBlankTextAddNothing) {
    // OK with an empty box: no object, back to the default mode.
    ASSERT_TRUE(ClickWith({10, 10}, [](CAddTextDialog& d) { Press(d, QDialogButtonBox::Ok); }));
    EXPECT_EQ(doc.objects.Count(), 1u);
    EXPECT_EQ(view->mode(), ToolMode::Default);
    // Blanks draw no pixel: nothing is added and the tool stays.
    view->SetTool(ToolMode::Text, std::make_unique<TextTool>());
    ASSERT_TRUE(ClickWith({10, 10}, [&](CAddTextDialog& d) {
        QTest::keyClicks(d.textBox(), QStringLiteral("   "));
        // Blanks still yield a floating image, merely one without visible pixels. Whether there is
        // anything to add is therefore not decided by the image being null.
        EXPECT_NE(floating().image, nullptr);
        Press(d, QDialogButtonBox::Ok);
    }));
    EXPECT_EQ(doc.objects.Count(), 1u);
    EXPECT_EQ(doc.history().UndoCount(), 0u);
    EXPECT_EQ(floating().image, nullptr);
    // Unlike OK on an empty box, which went back to the default mode above, OK on blanks keeps the
    // text tool active.
    EXPECT_EQ(view->mode(), ToolMode::Text);
    // Typing and deleting again leaves the box empty: the preview goes away.
    ASSERT_TRUE(ClickWith({10, 10}, [&](CAddTextDialog& d) {
        QTest::keyClicks(d.textBox(), QStringLiteral("a"));
        EXPECT_NE(floating().image, nullptr);
        QTest::keyClick(d.textBox(), Qt::Key_Backspace);
        EXPECT_EQ(floating().image, nullptr);
        Press(d, QDialogButtonBox::Cancel);
    }));
}

TEST_F(TextToolTest, AClickBesideTheCanvasOpensNothing) {
    // Starts as true so that the check for false also proves that the queued callback ran and
    // found no dialog.
    bool opened = true;
    // Cancel is there only for the failing case: should a dialog open after all, it is closed and
    // the test goes on to report it.
    WhenOpen<CAddTextDialog>([](CAddTextDialog& d) { Press(d, QDialogButtonBox::Cancel); },
                             &opened);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, At({-5, 10}));
    // No dialog loop has run the timer, so it is run here, while opened is still in scope.
    QApplication::processEvents();
    EXPECT_FALSE(opened);
    EXPECT_EQ(view->mode(), ToolMode::Text);
}

TEST_F(TextToolTest, SettingsAreReadOnOpeningAndWrittenOnOk) {
    env.settings.BannerVertical = 1;
    // The setting is a code, not an index of the buttons: 6 checks the Centre button below, and
    // clicking Right stores 2.
    env.settings.BannerAlign = 6;
    env.settings.BannerLine = 7;
    env.settings.BannerSmooth = 0;
    env.settings.TextBlendOpacity = 9;
    ASSERT_TRUE(ClickWith({10, 10}, [&](CAddTextDialog& d) {
        EXPECT_TRUE(d.verticalBox()->isChecked());
        EXPECT_FALSE(d.smoothBox()->isChecked());
        EXPECT_TRUE(d.alignButton(BannerAlign::Centre)->isChecked());
        EXPECT_FALSE(d.alignButton(BannerAlign::Left)->isChecked());
        EXPECT_EQ(d.lineField().value(), 7);
        EXPECT_EQ(d.lineField().slider()->value(), 7);
        EXPECT_EQ(d.transparentField().value(), 9);
        // The box's paragraphs take the alignment from the start.
        EXPECT_EQ(
            d.textBox()->document()->begin().blockFormat().alignment() & Qt::AlignHorizontal_Mask,
            Qt::AlignHCenter);
        QTest::keyClicks(d.textBox(), QStringLiteral("Up"));
        QTest::mouseClick(d.alignButton(BannerAlign::Right), Qt::LeftButton);
        QTest::mouseClick(d.smoothBox(), Qt::LeftButton);
        // A page step on the line slider is 10, so the 7 read from the settings becomes the 17
        // expected after OK.
        QTest::keyClick(d.lineField().slider(), Qt::Key_PageUp);  // +10
        Press(d, QDialogButtonBox::Ok);
    }));
    EXPECT_EQ(env.settings.BannerVertical, 1);
    EXPECT_EQ(env.settings.BannerAlign, 2);
    EXPECT_EQ(env.settings.BannerSmooth, 1);
    EXPECT_EQ(env.settings.BannerLine, 17);
    // The transparency was not touched in the dialog and comes back as it was read.
    EXPECT_EQ(env.settings.TextBlendOpacity, 9);
    // The vertical choice is there the next time.
    view->SetTool(ToolMode::Text, std::make_unique<TextTool>());
    // The tool had to be set again because adding the banner returned the view to its default
    // mode. Both values checked here were written by the first dialog's OK.
    ASSERT_TRUE(ClickWith({10, 10}, [&](CAddTextDialog& d) {
        EXPECT_TRUE(d.verticalBox()->isChecked());
        EXPECT_TRUE(d.alignButton(BannerAlign::Right)->isChecked());
        Press(d, QDialogButtonBox::Cancel);
    }));
}

TEST_F(TextToolTest, ThePreviewFollowsEveryChange) {
    ASSERT_TRUE(ClickWith({20, 20}, [&](CAddTextDialog& d) {
        UseSans(d);
        QTest::keyClicks(d.textBox(), QStringLiteral("ab"));
        ASSERT_NE(floating().image, nullptr);
        // w2 is the width of two letters and h1 the height of one line; the checks below are
        // relative to them, so no pixel size of the font is assumed.
        const int w2 = DibWidth(floating().image), h1 = DibHeight(floating().image);
        QTest::keyClicks(d.textBox(), QStringLiteral("c"));
        EXPECT_GT(DibWidth(floating().image), w2);
        // A second line, then 10 more pixels between the lines.
        QTest::keyClick(d.textBox(), Qt::Key_Return);
        QTest::keyClicks(d.textBox(), QStringLiteral("d"));
        const int h2 = DibHeight(floating().image);
        // Exactly twice the height holds because the line spacing is still 0 at this point; the
        // page step below brings it to 10.
        EXPECT_EQ(h2, 2 * h1);
        QTest::keyClick(d.lineField().slider(), Qt::Key_PageUp);
        EXPECT_EQ(d.lineField().value(), 10);
        // Two lines have one gap between them, so the spacing counts once: h2 + 10, and h2 + 11
        // after the spin step.
        EXPECT_EQ(DibHeight(floating().image), h2 + 10);
        // A spin step moves the slider too.
        QTest::keyClick(d.lineField().spin(), Qt::Key_Up);
        EXPECT_EQ(d.lineField().slider()->value(), 11);
        EXPECT_EQ(DibHeight(floating().image), h2 + 11);
        // Vertical: the banner turns.
        const int w = DibWidth(floating().image), h = DibHeight(floating().image);
        QTest::mouseClick(d.verticalBox(), Qt::LeftButton);
        // Width and height change places exactly, extra line spacing included.
        EXPECT_EQ(DibWidth(floating().image), h);
        EXPECT_EQ(DibHeight(floating().image), w);
        // Smoothing off: only opaque and transparent pixels remain.
        auto alphas = [&] {
            // Collects the distinct alpha values of the current preview. More than two of them
            // means that there are partly transparent edge pixels, which is how smoothing is
            // recognised.
            std::set<int> seen;
            const ConstDib32View v = ConstView32(floating().image);
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x) seen.insert(AlphaOf(v.Row(y)[x]));
            return seen;
        };
        EXPECT_GT(alphas().size(), 2u);
        QTest::mouseClick(d.smoothBox(), Qt::LeftButton);
        EXPECT_EQ(alphas(), (std::set<int>{0, 255}));
        // Transparency is the floating image's.
        QTest::keyClick(d.transparentField().spin(), Qt::Key_Up);
        EXPECT_EQ(floating().transparency, 1);
        // After all the changes above the preview still equals a fresh rendering of the current
        // runs and choice, so none of them left an outdated image behind.
        EXPECT_TRUE(SameDib(floating().image, BuildBannerImage(d.runs(), d.choice()).image.get()));
        Press(d, QDialogButtonBox::Cancel);
    }));
}

TEST_F(TextToolTest, FormatsApplyToTheSelectedCharacters) {
    ASSERT_TRUE(ClickWith({20, 20}, [&](CAddTextDialog& d) {
        UseSans(d);
        QTest::keyClicks(d.textBox(), QStringLiteral("abcd"));
        // Select "cd" with the keyboard, then bold, a baseline shift of 20 and spacing 10.
        QTest::keyClick(d.textBox(), Qt::Key_Left, Qt::ShiftModifier);
        // The caret stood behind "d"; two steps to the left with Shift select "d" and then "c",
        // leaving "ab" unformatted.
        QTest::keyClick(d.textBox(), Qt::Key_Left, Qt::ShiftModifier);
        QTest::mouseClick(d.boldButton(), Qt::LeftButton);
        QTest::keyClick(d.baselineField().slider(), Qt::Key_PageUp);
        QTest::keyClick(d.characterField().slider(), Qt::Key_PageUp);
        const std::vector<TextRun> runs = d.runs();
        // Runs split where the character format changes, so "abcd" on one line gives "ab" and
        // "cd". The page step is 20 for the baseline and 10 for the character spacing.
        ASSERT_EQ(runs.size(), 2u);
        EXPECT_EQ(runs[0].text, QStringLiteral("ab"));
        EXPECT_FALSE(runs[0].bold);
        EXPECT_EQ(runs[0].shift, 0);
        EXPECT_EQ(runs[1].text, QStringLiteral("cd"));
        EXPECT_TRUE(runs[1].bold);
        EXPECT_EQ(runs[1].shift, 20);
        EXPECT_EQ(runs[1].spacing, 10);
        EXPECT_TRUE(runs[1].endsLine);
        EXPECT_TRUE(SameDib(floating().image, BuildBannerImage(runs, d.choice()).image.get()));
        // The controls show the format at the caret.
        QTest::keyClick(d.textBox(), Qt::Key_Home);
        // Home and one step to the right put the caret between "a" and "b", inside the plain run.
        // End puts it behind "d", where the bold format applies.
        QTest::keyClick(d.textBox(), Qt::Key_Right);
        d.ShowCaretFormat();
        EXPECT_FALSE(d.boldButton()->isChecked());
        EXPECT_EQ(d.baselineField().value(), 0);
        QTest::keyClick(d.textBox(), Qt::Key_End);
        d.ShowCaretFormat();
        EXPECT_TRUE(d.boldButton()->isChecked());
        EXPECT_EQ(d.baselineField().value(), 20);
        EXPECT_EQ(d.characterField().value(), 10);
        Press(d, QDialogButtonBox::Cancel);
    }));
}

TEST_F(TextToolTest, FaceAndSizeTypedIntoTheirListsApplyWithoutClosing) {
    ASSERT_TRUE(ClickWith({20, 20}, [&](CAddTextDialog& d) {
        QTest::keyClicks(d.textBox(), QStringLiteral("ab"));
        // With everything selected, face and size apply to both letters, which is why a single run
        // is expected below.
        QTest::keyClick(d.textBox(), Qt::Key_A, Qt::ControlModifier);
        // Down the font list with the arrow key to the face.
        d.fontList()->setFocus();
        QTest::keyClick(d.fontList(), Qt::Key_Home);
        // Bounded by the number of entries, so a missing face ends the loop and fails the
        // assertion after it instead of running on.
        for (int i = 0;
             i < d.fontList()->count() && d.fontList()->currentFont().family() != testing::kSerif;
             ++i)
            QTest::keyClick(d.fontList(), Qt::Key_Down);
        ASSERT_EQ(d.fontList()->currentFont().family(), testing::kSerif);
        QLineEdit* size = d.sizeList()->lineEdit();
        size->selectAll();
        QTest::keyClicks(size, QStringLiteral("40"));
        // Return in a dialog commonly triggers the default button. Here it must only apply the
        // size, hence the check that the dialog is still visible.
        QTest::keyClick(size, Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        const std::vector<TextRun> runs = d.runs();
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].face, testing::kSerif);
        EXPECT_EQ(runs[0].size, 40);
        Press(d, QDialogButtonBox::Cancel);
    }));
    EXPECT_EQ(doc.objects.Count(), 1u);
}

TEST_F(TextToolTest, TheFillDialogColoursTheBanner) {
    env.settings.BannerGradientColor1 = 0x0000FF;   // red
    env.settings.BannderGradientColor2 = 0xFF0000;  // blue
    // Without smoothing the letters have no partly transparent edge pixels, so the first pixel
    // found from either side carries the plain gradient colour.
    env.settings.BannerSmooth = 0;
    ASSERT_TRUE(ClickWith({20, 20}, [&](CAddTextDialog& d) {
        UseSans(d);
        QTest::keyClicks(d.textBox(), QStringLiteral("MMMMMM"));
        bool fillOpened = false;
        // Queued while "Add Text" is itself open. The fill dialog then becomes the active modal
        // widget on top of it, and that is the one the callback receives.
        WhenOpen<CFillBannerDialog>(
            [](CFillBannerDialog& f) {
                QTest::mouseClick(f.gradientButton(), Qt::LeftButton);
                QTest::mouseClick(f.modeButton(1), Qt::LeftButton);
                Press(f, QDialogButtonBox::Ok);
            },
            &fillOpened);
        QTest::mouseClick(d.fillButton(), Qt::LeftButton);
        EXPECT_TRUE(fillOpened);
        EXPECT_EQ(d.choice().fillMode, 1);
        // Red at the left of the banner, blue at its right.
        const ConstDib32View v = ConstView32(floating().image);
        std::uint32_t leftmost = 0, rightmost = 0;
        // Searches column by column from the left for the first pixel that is not zero. Both loop
        // conditions test leftmost, so finding one ends the whole search.
        for (int x = 0; x < v.width && !leftmost; ++x)
            for (int y = 0; y < v.height && !leftmost; ++y) leftmost = v.Row(y)[x];
        // The decrement happens in the condition, so the body sees the columns from v.width - 1
        // down to 0.
        for (int x = v.width; x-- > 0 && !rightmost;)
            for (int y = 0; y < v.height && !rightmost; ++y) rightmost = v.Row(y)[x];
        // Pixels are 0xAARRGGBB, with red in bits 16 to 23 and blue in the lowest byte. The limits
        // of 200 and 40 leave room because the outermost letter pixels need not lie exactly at the
        // ends of the gradient.
        EXPECT_GT((leftmost >> 16) & 0xFF, 200u);  // red
        EXPECT_LT(leftmost & 0xFF, 40u);
        EXPECT_GT(rightmost & 0xFF, 200u);  // blue
        EXPECT_LT((rightmost >> 16) & 0xFF, 40u);
        // Swapping the colours in the dialog turns it round.
        WhenOpen<CFillBannerDialog>([](CFillBannerDialog& f) {
            QTest::mouseClick(f.swapButton(), Qt::LeftButton);
            Press(f, QDialogButtonBox::Ok);
        });
        QTest::mouseClick(d.fillButton(), Qt::LeftButton);
        // The first colour was 0x0000FF, red, and now holds the former second one, 0xFF0000, blue.
        // The settings checked after OK show the same exchange.
        EXPECT_EQ(d.choice().gradient1, 0xFF0000u);
        Press(d, QDialogButtonBox::Ok);
    }));
    EXPECT_EQ(env.settings.BannerFillMode, 1);
    EXPECT_EQ(env.settings.BannerGradientColor1, 0xFF0000);
    EXPECT_EQ(env.settings.BannderGradientColor2, 0x0000FF);
}

// The dialog alone, counting its previews.
class AddTextDialogTest : public ::testing::Test {
protected:
    // Built from a default choice, without a view or document; the preview sink below takes the
    // view's place.
    CAddTextDialog dialog{BannerChoice{}};
    int previews = 0;
    BannerChoice last;
    void SetUp() override {
        // Counts every call, whatever the runs pointer holds, and copies the choice so that it can
        // be examined after the call. It captures this, so the fixture must outlive the dialog's
        // last preview; both live in the same object.
        dialog.SetPreviewSink([this](const std::vector<TextRun>*, const BannerChoice& c) {
            ++previews;
            last = c;
        });
        dialog.show();
        QApplication::processEvents();
        QTest::keyClicks(dialog.textBox(), QStringLiteral("x"));
    }
    // Finds the centre of the thumb, in the slider's coordinates. A press beside the thumb would
    // not start a drag. initFrom fills in only the general widget state, so orientation, range and
    // position are set by hand; without them the style would place the thumb for a different
    // range.
    QPoint Handle(QSlider* slider) const {
        QStyleOptionSlider option;
        option.initFrom(slider);
        option.orientation = slider->orientation();
        option.minimum = slider->minimum();
        option.maximum = slider->maximum();
        option.sliderPosition = option.sliderValue = slider->value();
        return slider->style()
            ->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider)
            .center();
    }
};

TEST_F(AddTextDialogTest, ASliderDragRendersOnceOnRelease) {
    QSlider* slider = dialog.lineField().slider();
    const QPoint from = Handle(slider);
    // Typing in SetUp may already have produced previews, so the test measures the difference from
    // here and not an absolute count.
    const int before = previews;
    QTest::mousePress(slider, Qt::LeftButton, Qt::NoModifier, from);
    for (int dx = 10; dx <= 60; dx += 10) {
        // Built by hand to describe a move during a drag: no button changes, while the left one is
        // held. Six such moves go to the slider, from 10 to 60 pixels right of the start.
        QMouseEvent move(QEvent::MouseMove, QPointF(from + QPoint(dx, 0)),
                         slider->mapToGlobal(QPointF(from + QPoint(dx, 0))), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(slider, &move);
    }
    // Ensures that the drag really moved the thumb; otherwise an unchanged preview count would
    // prove nothing.
    ASSERT_GT(slider->value(), 0);
    // The box follows the thumb; nothing is rendered yet.
    EXPECT_EQ(dialog.lineField().edit()->text(), QString::number(slider->value()));
    EXPECT_EQ(previews, before);
    QTest::mouseRelease(slider, Qt::LeftButton, Qt::NoModifier, from + QPoint(60, 0));
    // Exactly one more rendering for the whole drag, and it uses the slider's final value.
    EXPECT_EQ(previews, before + 1);
    EXPECT_EQ(last.line, slider->value());
}

TEST_F(AddTextDialogTest, ANumberTypedTakesEffectWhenTheBoxReportsIt) {
    CRangeEdit* edit = dialog.lineField().edit();
    edit->setFocus();
    // Selecting the old number first makes the typed digits replace it, so the box holds 30 and
    // nothing else.
    edit->selectAll();
    QTest::keyClicks(edit, QStringLiteral("30"));
    // Leaving the box reports the value: it renders, and the slider stays where it was.
    dialog.textBox()->setFocus();
    QApplication::processEvents();
    EXPECT_EQ(last.line, 30);
    EXPECT_EQ(dialog.lineField().value(), 30);
    // The field's value and the spin box take the typed 30 while the slider keeps 0, so the
    // slider's position must not be read as the field's value. A spin step, by contrast, does move
    // the slider.
    EXPECT_EQ(dialog.lineField().slider()->value(), 0);
    EXPECT_EQ(dialog.lineField().spin()->value(), 30);
}

}  // namespace
}  // namespace mirabel

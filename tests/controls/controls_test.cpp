/*
 * Exercises the small input controls: the integer parser, the range-checked and digit-only edits,
 * the latched and hover buttons, and the colour-key mask. The range edit tests share a fixture
 * that replaces the clock and the error display, so they move time by changing a number and read
 * errors from a list. Values and clicks are observed through signal spies, with the control's id
 * as the first argument of a report. Focus, posted reports and repaints need the event loop, so
 * most steps run processEvents before they check a result.
 */
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>

#include <QEnterEvent>

#include <algorithm>
#include <climits>

#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "controls/digit_edit.h"
#include "controls/hover_button.h"
#include "controls/parse_integer.h"
#include "controls/range_edit.h"
#include "platform/framework/control_id.h"

namespace mirabel {
namespace {

// Parsing stops at the first character that does not fit and keeps what it has: "12a" gives 12 and
// is invalid. Commas are skipped wherever they stand, so "1,,2," is 12. An empty text and a lone
// sign count as a valid 0. One past INT_MAX is invalid and stays at INT_MAX, while INT_MIN itself
// is still accepted.
TEST(ParseIntegerTest, Table) {
    struct Case {
        const char* text;
        int value;
        bool valid;
    } const cases[] = {
        {"", 0, true},
        {"1,024", 1024, true},
        {"-5", -5, true},
        {"+7", 7, true},
        {"12a", 12, false},
        {"5-", 5, false},
        {"-", 0, true},
        {"1,,2,", 12, true},
        {"-3x4", -3, false},
        {" 5", 0, false},
        {"2147483647", INT_MAX, true},
        {"-2147483648", INT_MIN, true},
        {"2147483648", INT_MAX, false},
        {"99999999999", INT_MAX, false},
        {"--1", 0, false},
    };
    for (const Case& c : cases) {
        // The odd start value shows that the parser writes its result even when it returns false,
        // as for " 5", which must give 0.
        int value = 12345;
        const bool valid = ParseInteger(QString::fromLatin1(c.text), value);
        EXPECT_EQ(valid, c.valid) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
}

// A dialog with a range edit, a second field and a Cancel button; the clock is ours.
class RangeEditTest : public ::testing::Test {
protected:
    void SetUp() override {
        auto* layout = new QVBoxLayout(&dialog);
        edit = new CRangeEdit(&dialog);
        SetControlId(edit, 1001);
        edit->SetRange(1, 2000);
        // Time comes from the member now, in milliseconds, so a test decides how long the user has
        // been quiet.
        edit->SetClock([this] { return now; });
        // Errors are gathered in a list instead of being shown, so no message box can block the
        // run.
        edit->SetShowError([this](CRangeEdit*, const QString& text) { errors << text; });
        other = new QLineEdit(&dialog);
        auto* box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
        cancel = box->button(QDialogButtonBox::Cancel);
        layout->addWidget(edit);
        layout->addWidget(other);
        layout->addWidget(box);
        dialog.show();
        // Focus changes take effect only in the active window, so the fixture waits for activation
        // before it gives the edit the focus that every test starts from.
        QApplication::setActiveWindow(&dialog);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        edit->setFocus();
        QApplication::processEvents();
        ASSERT_EQ(QApplication::focusWidget(), edit);
    }

    void TypeText(const QString& text) {
        // With everything selected the first key replaces the old text. Each key is an edit of its
        // own, all made at the same value of now.
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }

    // Starts well above zero and moves only when a test adds to it.
    qint64 now = 10000;
    QStringList errors;
    // Last, so that it goes first: its controls may still call back while they are destroyed.
    QDialog dialog;
    CRangeEdit* edit = nullptr;
    QLineEdit* other = nullptr;
    QPushButton* cancel = nullptr;
};

// 2001 is one above the upper limit. Leaving the field with it shows the error once, brings the
// focus back and selects the text for retyping, and no value is reported.
TEST_F(RangeEditTest, FocusCheckRefusesValueOutOfRangeAndKeepsFocus) {
    QSignalSpy spy(edit, &CRangeEdit::valueReported);
    EXPECT_TRUE(edit->IsCheckTimerActive());
    TypeText(QStringLiteral("2001"));
    other->setFocus();
    QApplication::processEvents();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0), QStringLiteral("Please input a digital between 1 and 2000!"));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("2001"));
    EXPECT_EQ(spy.count(), 0);
}

// The comma is accepted on the way out: "1,500" is reported as 1500, together with the control id
// 1001 set by the fixture. The timer is needed only while the field has the focus, so it stops.
TEST_F(RangeEditTest, FocusCheckReportsValidValueAndStopsTimer) {
    QSignalSpy spy(edit, &CRangeEdit::valueReported);
    TypeText(QStringLiteral("1,500"));
    other->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 1001);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 1500);
    EXPECT_EQ(edit->lastValue(), 1500);
    EXPECT_FALSE(edit->IsCheckTimerActive());
}

// The text 99999 is far out of range, yet a user on the way to Cancel must not be stopped by an
// error about a value being thrown away.
TEST_F(RangeEditTest, MovingToCancelDoesNotCheck) {
    QSignalSpy spy(edit, &CRangeEdit::valueReported);
    TypeText(QStringLiteral("99999"));
    cancel->setFocus();
    QApplication::processEvents();
    EXPECT_TRUE(errors.isEmpty());
    EXPECT_EQ(spy.count(), 0);
    // Nor does the timer while Cancel holds the focus.
    now += 5000;
    // Called directly, so the test does not wait for a real timer. The 5000 ms are well past the
    // quiet time, which leaves the focus on Cancel as the reason for the silence.
    edit->OnCheckTimer();
    EXPECT_TRUE(errors.isEmpty());
}

// The quiet time must be exceeded and not just reached: at 1000 ms after the last key nothing is
// reported, at 1001 ms the value 12 is. The half-typed 1 never shows up as a report.
TEST_F(RangeEditTest, TimerChecksOnlyAfterQuietTime) {
    QSignalSpy spy(edit, &CRangeEdit::valueReported);
    TypeText(QStringLiteral("12"));
    now += 1000;  // exactly the quiet time: not yet
    edit->OnCheckTimer();
    EXPECT_EQ(spy.count(), 0);
    now += 1;
    edit->OnCheckTimer();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 12);
    // The check cleared the pending flag: no second report without a new edit.
    now += 5000;
    edit->OnCheckTimer();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(edit->IsCheckTimerActive());
}

// 0 is one below the lower limit and 1500 ms is past the quiet time, so the timer's check finds
// the error while the field still has the focus.
TEST_F(RangeEditTest, TimerCheckShowsErrorAndStopsTimer) {
    TypeText(QStringLiteral("0"));
    now += 1500;
    edit->OnCheckTimer();
    ASSERT_EQ(errors.size(), 1);
    EXPECT_EQ(errors.at(0), QStringLiteral("Please input a digital between 1 and 2000!"));
    EXPECT_EQ(QApplication::focusWidget(), edit);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("0"));
    // Putting the focus back restarts the timer; the pending flag is cleared, so it stays quiet.
    now += 5000;
    edit->OnCheckTimer();
    EXPECT_EQ(errors.size(), 1);
}

TEST_F(RangeEditTest, RealTimerFiresWithInjectedInterval) {
    // The first number is the timer interval, the second the quiet time. The new interval is
    // picked up when the timer starts, hence the focus is taken away and given back.
    edit->SetTiming({1, 0});
    edit->clearFocus();
    edit->setFocus();
    QApplication::processEvents();
    QSignalSpy spy(edit, &CRangeEdit::valueReported);
    TypeText(QStringLiteral("7"));
    // The quiet time of 0 must still be exceeded, so the clock has to move by at least 1 before a
    // tick reports.
    now += 1;
    // Runs the event loop until the real timer has led to a report, for 2000 ms at the longest.
    EXPECT_TRUE(spy.wait(2000));
    EXPECT_EQ(spy.at(0).at(1).toInt(), 7);
}

// The range is applied at every key and not on leaving the field, so a digit that would push the
// value over 255 never enters the text.
TEST(DigitEditTest, RefusesDigitsThatLeaveTheRange) {
    QWidget window;
    auto* edit = new CDigitEdit(&window);
    SetControlId(edit, 77);
    edit->SetRange(0, 255);
    window.show();
    QSignalSpy spy(edit, &CDigitEdit::valueReported);
    QTest::keyClicks(edit, QStringLiteral("25"));
    QApplication::processEvents();
    // One report for each accepted digit: first 2, then 25.
    ASSERT_EQ(spy.count(), 2);
    EXPECT_EQ(spy.at(1).at(1).toInt(), 25);
    spy.clear();

    // Would make 256, one over the limit, so the text stays 25 and nothing is reported. The 0 that
    // follows makes 250, which fits.
    QTest::keyClick(edit, Qt::Key_6);
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("25"));
    EXPECT_EQ(spy.count(), 0);

    QTest::keyClick(edit, Qt::Key_0);
    // Posted, not sent: nothing arrives before the event loop runs.
    EXPECT_EQ(spy.count(), 0);
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QStringLiteral("250"));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 77);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 250);
    spy.clear();

    // Letters are refused; deleting digits reports the shorter value; emptying reports nothing.
    QTest::keyClick(edit, Qt::Key_A);
    EXPECT_EQ(edit->text(), QStringLiteral("250"));
    QTest::keyClick(edit, Qt::Key_Backspace);
    QApplication::processEvents();
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(1).toInt(), 25);
    spy.clear();
    edit->selectAll();
    QTest::keyClick(edit, Qt::Key_Delete);
    QApplication::processEvents();
    EXPECT_EQ(edit->text(), QString());
    EXPECT_EQ(spy.count(), 0);

    // A refused digit that replaced a selection leaves the selected text in place.
    edit->setText(QStringLiteral("100"));
    edit->setSelection(0, 1);
    // The 9 would replace the selected 1 and make 900, which is over 255. The whole edit is
    // refused, including the removal of the selection.
    QTest::keyClick(edit, Qt::Key_9);
    EXPECT_EQ(edit->text(), QStringLiteral("100"));
}

// A latched button stands for a choice already made, so it takes no further clicks until it is
// released, and setting the same state again costs no repaint.
TEST(LatchedButtonTest, LatchedIgnoresClicksAndRepaintsOnlyOnChange) {
    QWidget window;
    auto* button = new CLatchedBitmapButton(&window);
    SetControlId(button, 5);
    button->resize(40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    QSignalSpy spy(button, &CLatchedBitmapButton::latchClicked);

    QTest::mouseClick(button, Qt::LeftButton);
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toInt(), 5);

    button->SetLatched(true);
    QApplication::processEvents();
    // Taken after the repaint caused by latching, so a second SetLatched(true) must leave the
    // count as it is.
    const int painted = button->paintCount();
    button->SetLatched(true);
    QApplication::processEvents();
    EXPECT_EQ(button->paintCount(), painted);

    // Mouse, keyboard and a call of click() are all tried while latched, since each reaches the
    // button by its own route. The count stays at the 1 from before.
    QTest::mouseClick(button, Qt::LeftButton);
    QTest::keyClick(button, Qt::Key_Space);
    button->click();
    EXPECT_EQ(spy.count(), 1);

    button->SetLatched(false);
    QApplication::processEvents();
    EXPECT_GT(button->paintCount(), painted);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(spy.count(), 2);
}

// The button derives from the latched one and so has its signal, but must not send it: a click
// arrives only as the ordinary clicked.
TEST(ImageListButtonTest, ClickedLikePushButtonWithoutLatchReport) {
    CImageListButton button;
    QSignalSpy latched(&button, &CLatchedBitmapButton::latchClicked);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    button.click();
    EXPECT_EQ(clicked.count(), 1);
    EXPECT_EQ(latched.count(), 0);
}

// The match is exact. The second pixel differs from the key by 1 in blue alone and must stay
// opaque. The source format has no alpha, so the transparency can only come from the mask.
TEST(MaskedPixmapTest, KeyColourBecomesTransparent) {
    QImage image(2, 1, QImage::Format_RGB32);
    image.setPixel(0, 0, qRgb(0xC0, 0xC0, 0xC0));
    image.setPixel(1, 0, qRgb(0xC0, 0xC0, 0xC1));
    const QImage out = MaskedPixmap(image, qRgb(0xC0, 0xC0, 0xC0)).toImage();
    EXPECT_EQ(qAlpha(out.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(out.pixel(1, 0)), 255);
}

}  // namespace
}  // namespace mirabel

namespace mirabel {
namespace {

// The top-left pixel of the outer frame shows how a hover button is drawn: lighter than the face
// when raised, darker when sunken, the face itself when flat.
TEST(HoverButtonTest, RaisedOnlyWhileHotAndSunkenWhileLatched) {
    QWidget window;
    auto* button = new CLatchedBitmapButton(&window);
    button->setGeometry(0, 0, 40, 40);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    const QColor face = button->palette().color(QPalette::Button);
    // grab paints the button into a pixmap at once, so the corner shows the current state without
    // waiting for the event loop.
    auto corner = [button] { return button->grab().toImage().pixelColor(0, 0); };
    // The raised edge is the face plus 82 in red and 85 in green, limited to 255: a red of 240
    // gives 255 and not 322. Blue is not compared.
    auto lighter = [&face](const QColor& c) {
        return c.red() == std::min(255, face.red() + 82) &&
               c.green() == std::min(255, face.green() + 85);
    };
    // The sunken edge subtracts the same amounts and stops at 0.
    auto darker = [&face](const QColor& c) {
        return c.red() == std::max(0, face.red() - 82) &&
               c.green() == std::max(0, face.green() - 85);
    };
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(button, &leave);  // wherever the test's pointer happens to be
    EXPECT_FALSE(button->IsHot());
    EXPECT_EQ(corner(), face) << "flat while the pointer is elsewhere";
    EXPECT_EQ(button->cursor().shape(), Qt::PointingHandCursor);

    // Sent by hand, so the hot state does not depend on where the real pointer is.
    QEnterEvent enter(QPointF(5, 5), QPointF(5, 5), QPointF(5, 5));
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(button->IsHot());
    EXPECT_TRUE(lighter(corner())) << "raised under the pointer";

    // The button is still hot here, so this also shows that latched wins over hot.
    button->SetLatched(true);
    EXPECT_TRUE(darker(corner())) << "latched looks pressed";

    QApplication::sendEvent(button, &leave);
    EXPECT_TRUE(darker(corner())) << "still pressed after the pointer leaves";
    button->SetLatched(false);
    EXPECT_EQ(corner(), face) << "un-latched and not hot: flat again";
    QApplication::sendEvent(button, &enter);
    EXPECT_TRUE(lighter(corner()));
}

}  // namespace
}  // namespace mirabel

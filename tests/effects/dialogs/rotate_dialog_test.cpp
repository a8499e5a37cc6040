// The Rotate dialog: its six modes, the custom angle, turned objects kept centred on where they
// were, and OK, Cancel and the angles that mean no turn.
#include <QRadioButton>

#include "dialog_test_support.h"
#include "effects/dialogs/rotate_dialog.h"
#include "effects/kernels.h"
#include "platform/framework/command_table.h"
#include "support/memory_limit.h"
#include "support/qt_print.h"

namespace mirabel {
namespace {

using testing::Bytes;
using testing::Click;
using testing::ClickRadio;
using testing::ClickSpin;
using testing::EffectDialogTest;
using testing::TypeValue;
using Mode = CRotateDialog::Mode;

// Opens the rotate dialog on a document of known geometry, drives it with simulated clicks and
// typing, and compares the objects' blocks, sizes and positions with values worked out by hand or
// by calling the rotate kernel directly. The fixture fills the document that the dialog edits in
// place, so each test reads results from the document and takes the unturned pixels from
// SourceBlock() or from pointers saved before the dialog opened. Tests that go through several
// dialogs on one document rely on each dialog restoring it when it ends.
constexpr std::uint32_t kA = 0xFF0000FF, kB = 0xFF00FF00, kC = 0xFFFF0000;

// Index 0 is the square, index 1 the row and index 2 the unselected object; the tests address them
// by these numbers.
class RotateDialogTest : public EffectDialogTest {
protected:
    // Replaces the base SetUp without calling it, so the four objects made there are absent and
    // the indexes start with the square.
    void SetUp() override {
        doc.canvasWidth = 200;
        doc.canvasHeight = 200;
        // A 100 x 100 object at (50, 60) and a 3 x 1 row A, B, C at (10, 10), both selected.
        AddObject(testing::PatternObject(100, 100, 7), 50, 60);
        auto row = testing::PatternObject(3, 1, 8);
        const Dib32View v = View32(row->Buffer()->Dib());
        // Three different colours in a known order let a test tell a quarter turn to the right
        // from one to the left, which a size check alone cannot.
        v.Row(0)[0] = kA;
        v.Row(0)[1] = kB;
        v.Row(0)[2] = kC;
        AddObject(row, 10, 10);
        AddObject(testing::PatternObject(5, 5, 9, true, false), 0, 0);  // not selected
        mainWindow.setGeometry(0, 0, 800, 600);
    }
    Point Position(std::size_t i) { return Object(i)->Position(); }
    Size SizeOf(std::size_t i) { return Object(i)->GetSize(); }
};

TEST_F(RotateDialogTest, EachPresetTurnsAtOnceAndKeepsTheObjectCentred) {
    // Left turns are written as the angle that completes the circle, so 45 to the left is 360 - 45
    // = 315. At 45 degrees the square's side grows to its diagonal, 100 * 1.414, which gives 141.
    const struct {
        Mode mode;
        int angle;
        int width;  // of the 100 x 100 object
    } table[] = {{Mode::Left45, 315, 141},
                 {Mode::Left90, 270, 100},
                 {Mode::Turn180, 180, 100},
                 {Mode::Right45, 45, 141},
                 {Mode::Right90, 90, 100}};
    for (const auto& row : table) {
        SCOPED_TRACE(row.angle);
        CRotateDialog d(doc, &mainWindow, row.mode);
        Open(d);
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Rotate"));
        // Walks the mode values 0 to 5 and expects exactly the button of the opening mode to be
        // checked.
        for (int m = 0; m < 6; ++m)
            EXPECT_EQ(d.modeButton(Mode(m))->isChecked(), Mode(m) == row.mode);
        EXPECT_EQ(d.angle()->edit()->text(), QString::number(row.angle));
        EXPECT_EQ(d.angle()->spin()->value(), row.angle);
        EXPECT_FALSE(d.angle()->edit()->isEnabled());
        EXPECT_FALSE(d.angle()->spin()->isEnabled());
        EXPECT_EQ(d.previewCount(), 1);
        EXPECT_EQ(SizeOf(0), (Size{row.width, row.width}));
        // Half of the growth goes to each side, in whole pixels: (141 - 100) / 2 = 20 moves the
        // square from (50, 60) to (30, 40).
        const int shift = (row.width - 100) / 2;
        EXPECT_EQ(Position(0), (Point{50 - shift, 60 - shift}));
        // The expected block is made from the kept source, because Block(0) already holds the
        // turned pixels.
        const DibPtr expected = RotateDib(d.SourceBlock(0), row.angle, 0);
        EXPECT_EQ(Bytes(Block(0)), Bytes(expected.get()));
        // The 3 x 1 row stands upright after a quarter turn, centred on its old middle pixel.
        if (row.angle == 90 || row.angle == 270) {
            EXPECT_EQ(SizeOf(1), (Size{1, 3}));
            // The width shrinks by 2 and the height grows by 2, so x goes from 10 to 11 and y from
            // 10 to 9.
            EXPECT_EQ(Position(1), (Point{11, 9}));
            const CPixelBuffer* b = Object(1)->Buffer();
            EXPECT_EQ(b->GetPixel(0, 0), row.angle == 90 ? kA : kC);
            EXPECT_EQ(b->GetPixel(0, 1), kB);
            EXPECT_EQ(b->GetPixel(0, 2), row.angle == 90 ? kC : kA);
        }
        // Rejecting here also restores the document for the next row of the table.
        d.reject();
        EXPECT_EQ(Position(0), (Point{50, 60}));
        EXPECT_EQ(SizeOf(0), (Size{100, 100}));
    }
}

// OK makes every turned block before it changes an object; when memory runs out (a child
// process with a capped address space, where only the first preview fits) nothing changes.
TEST_F(RotateDialogTest, AnOkThatRunsOutOfMemoryChangesNothingAndSaysSo) {
    if (!test::kAddressLimitWorks) GTEST_SKIP() << "address-space limits do not work under ASan";
    doc.objects.RemoveAll();
    // 48 MiB each, so that memory the process freed earlier cannot hold a second one.
    AddObject(testing::PatternObject(3072, 4096, 5), 10, 20);
    AddObject(testing::PatternObject(3072, 4096, 6), 30, 40);
    const std::uint8_t* first = Block(0);
    const std::uint8_t* second = Block(1);
    // Custom mode starts at angle 0 and computes no preview, so no turned block exists before the
    // cap applies.
    CRotateDialog d(doc, &mainWindow, Mode::Custom);
    Open(d);
    // The 64 MiB limit has room for one turned block of 48 MiB but not for two. The lambda reports
    // through its return value: 11 for a changed document, 12 for a wrong message, 13 for a dialog
    // still open and 10 for success.
    const int outcome = test::RunCapped(64ull << 20, [&]() -> int {
        ClickRadio(d.modeButton(Mode::Right90));
        Click(d.okButton());
        if (Block(0) != first || Block(1) != second || UndoCount() != 0 || doc.IsModified() ||
            Object(0)->Position() != (Point{10, 20}) || Object(1)->Position() != (Point{30, 40}))
            return 11;
        if (env.ui.messages.size() != 1 || env.ui.messages[0].text != kOutOfMemoryText) return 12;
        return d.isVisible() ? 13 : 10;
    });
    EXPECT_EQ(outcome, 10);
}

TEST_F(RotateDialogTest, TheCustomAngleKeepsItsValueAndTurnsOnCommittedValues) {
    CRotateDialog d(doc, &mainWindow, Mode::Custom);
    const std::uint8_t* source0 = Block(0);
    Open(d);
    EXPECT_EQ(d.previewCount(), 0);  // angle 0: nothing to show
    EXPECT_EQ(Block(0), source0);
    EXPECT_TRUE(d.angle()->edit()->isEnabled());
    EXPECT_EQ(d.angle()->edit()->text(), QStringLiteral("0"));

    ClickRadio(d.modeButton(Mode::Right90));
    EXPECT_EQ(d.mode(), Mode::Right90);
    EXPECT_EQ(d.angle()->edit()->text(), QStringLiteral("90"));
    EXPECT_FALSE(d.angle()->edit()->isEnabled());
    EXPECT_EQ(d.previewCount(), 1);
    EXPECT_EQ(SizeOf(1), (Size{1, 3}));

    // Going back to Custom keeps the 90 and enables the edit box; the angle is the same, so the
    // preview count stays at 1.
    ClickRadio(d.modeButton(Mode::Custom));
    EXPECT_TRUE(d.modeButton(Mode::Custom)->isChecked());
    EXPECT_FALSE(d.modeButton(Mode::Right90)->isChecked());
    EXPECT_TRUE(d.angle()->edit()->isEnabled());
    EXPECT_EQ(d.angle()->value(), 90);
    EXPECT_EQ(d.previewCount(), 1);

    TypeValue(d.angle()->edit(), QStringLiteral("30"));
    EXPECT_EQ(d.angle()->spin()->value(), 30);
    const RotatedSize at30 = RotatedDibSize(100, 100, 30);
    EXPECT_EQ(SizeOf(0), (Size{at30.width, at30.height}));
    EXPECT_EQ(Position(0), (Point{50 - (at30.width - 100) / 2, 60 - (at30.height - 100) / 2}));
    // One click on the up arrow steps from 30 to 31. Settle() lets the posted end of the spin move
    // arrive before the result is read.
    ClickSpin(d.angle()->spin(), true);
    Settle();
    EXPECT_EQ(d.angle()->edit()->text(), QStringLiteral("31"));
    const DibPtr at31 = RotateDib(d.SourceBlock(0), 31, 0);
    EXPECT_EQ(Bytes(Block(0)), Bytes(at31.get()));
    d.reject();
}

TEST_F(RotateDialogTest, OkRecordsOneRotateActionThatUndoesBlocksAndPositions) {
    const std::uint8_t* source0 = Block(0);
    const std::uint8_t* source1 = Block(1);
    CRotateDialog d(doc, &mainWindow, Mode::Right45);
    Open(d);
    // The final block must be one 45 degree turn of the source, not a turn added to the 270
    // degrees shown in between.
    ClickRadio(d.modeButton(Mode::Left90));  // a second preview first
    ClickRadio(d.modeButton(Mode::Right45));
    Click(d.okButton());
    EXPECT_EQ(d.result(), QDialog::Accepted);
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(UndoLabel(), "Undo rotate");
    EXPECT_EQ(SizeOf(0), (Size{141, 141}));
    EXPECT_EQ(Position(0), (Point{30, 40}));
    // Uncovered corners are transparent black.
    EXPECT_EQ(Object(0)->Buffer()->GetPixel(0, 0), 0u);

    doc.OnEditUndo();
    // Comparing pointers shows that undo puts back the original blocks themselves, not copies.
    EXPECT_EQ(Block(0), source0);
    EXPECT_EQ(Block(1), source1);
    EXPECT_EQ(Position(0), (Point{50, 60}));
    EXPECT_EQ(Position(1), (Point{10, 10}));
    doc.OnEditRedo();
    EXPECT_EQ(Position(0), (Point{30, 40}));
    EXPECT_EQ(SizeOf(0), (Size{141, 141}));
}

TEST_F(RotateDialogTest, NoTurnOkAndCancelPutEverythingBack) {
    const std::vector<std::uint8_t> before0 = Bytes(Block(0));
    const std::uint8_t* source0 = Block(0);
    // Two endings press OK with an angle that means no turn, 360 and 0; the other two abandon the
    // dialog. All four must leave the same state.
    const std::function<void(CRotateDialog&)> endings[] = {
        [](CRotateDialog& d) {
            TypeValue(d.angle()->edit(), QStringLiteral("360"));
            Click(d.okButton());
        },
        [](CRotateDialog& d) {
            TypeValue(d.angle()->edit(), QStringLiteral("0"));
            Click(d.okButton());
        },
        [](CRotateDialog& d) { Click(d.cancelButton()); },
        [](CRotateDialog& d) { d.close(); },
    };
    for (const auto& end : endings) {
        CRotateDialog d(doc, &mainWindow, Mode::Right90);
        Open(d);
        ClickRadio(d.modeButton(Mode::Custom));
        TypeValue(d.angle()->edit(), QStringLiteral("17"));
        // Confirms that the 17 degree preview really moved the square, since otherwise the checks
        // after the ending would prove nothing.
        EXPECT_NE(Position(0), (Point{50, 60}));
        end(d);
        EXPECT_FALSE(d.isVisible());
        EXPECT_EQ(Block(0), source0);
        // The pointer check alone would miss pixels overwritten in place, so the bytes are
        // compared as well.
        EXPECT_EQ(Bytes(Block(0)), before0);
        EXPECT_EQ(Position(0), (Point{50, 60}));
        EXPECT_EQ(Position(1), (Point{10, 10}));
        EXPECT_EQ(UndoCount(), 0u);
    }
}

}  // namespace
}  // namespace mirabel

// What every effect dialog shares: the objects it takes, where it sits, previews that start from
// the kept blocks, Cancel and the title-bar close giving those blocks back, and OK recording one
// action or, when the parameters mean no change, nothing.
#include <QGroupBox>
#include <QGuiApplication>

#include <functional>
#include <memory>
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
#include "platform/framework/command_table.h"
#include "platform/transform/transform.h"
#include "support/memory_limit.h"
#include "support/qt_print.h"

namespace mirabel {
namespace {

using testing::Bytes;
using testing::Click;
using testing::EffectDialogTest;
using testing::TypeValue;

using Kernel = std::function<DibPtr(const std::uint8_t*)>;

// Runs the behaviour shared by the effect dialogs against a table of cases, then covers single
// situations with one concrete dialog each. A case supplies a factory, its parameter controls,
// values to type and the kernel call those values should amount to. The parameterised tests build
// the dialog, type the values and compare the document's blocks with the kernel's own result.
// Pointer comparisons show whether an object holds its kept block or a computed one, while byte
// comparisons show whether pixels changed. The later tests use the same fixture for running out of
// memory, repeated previews, the Enter key, refused numbers and the wait pointer.
std::uint32_t Checksum(const std::uint8_t* dib) {
    std::uint32_t sum = 0;
    // The sum depends on byte order: 1, 2 gives 1 * 31 + 2 = 33, while 2, 1 gives 63. Overflow
    // simply wraps in the unsigned type. Nothing is allocated, which matters under the memory cap,
    // where Bytes() would need a copy of the whole block.
    for (std::size_t i = 0; i < DibSize(dib); ++i) sum = sum * 31 + dib[i];
    return sum;
}

// One dialog: how to make it, its parameters, values that change the pixels with the kernel they
// mean, values that mean no change (empty: every value changes them), title, group and label.
struct DialogCase {
    const char* name;
    // Returns the base type, so that one test body can drive every dialog in the table.
    std::function<std::unique_ptr<CTransformDlg>(CMirabelDoc&, QWidget*)> make;
    // The controls belong to one dialog instance, so they are fetched from it after it is made.
    // Their order has to match the order of the values in change and unchanged.
    std::function<std::vector<ParamControl*>(CTransformDlg&)> params;
    std::vector<int> change;
    // Must use the same numbers as change, because the tests compare its result with what the
    // dialog made from the typed values.
    Kernel kernel;
    std::vector<int> unchanged;
    const char* title;
    // A doubled && stands for one literal ampersand, since Qt reads a single & in a group title as
    // a shortcut mark.
    const char* group;
    const char* label;
    bool previewAtStart;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// DialogCase. Failure messages then show the case's name instead of a dump of its bytes.
void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

// The cast is unchecked. It holds because a case's params function receives the dialog that the
// same case's make function built.
template <class D>
D& As(CTransformDlg& d) {
    return static_cast<D&>(d);
}

// The neutral value differs by effect: 2 for Blur, 1 for Gaussian and 0 for the sharpness and
// adjust dialogs. Emboss and Sunspot have none, and they are also the two that preview as soon as
// they open.
std::vector<DialogCase> Cases() {
    return {
        {"Blur",
         [](CMirabelDoc& doc, QWidget* w) { return std::make_unique<CBlurDialog>(doc, w, false); },
         [](CTransformDlg& d) { return std::vector<ParamControl*>{As<CBlurDialog>(d).size()}; },
         {7},
         [](const std::uint8_t* s) { return BlurDib(s, 7); },
         {2},
         "Blur",
         "Blur",
         "Undo Blur",
         false},
        {"Gaussian",
         [](CMirabelDoc& doc, QWidget* w) { return std::make_unique<CBlurDialog>(doc, w, true); },
         [](CTransformDlg& d) { return std::vector<ParamControl*>{As<CBlurDialog>(d).size()}; },
         {9},
         [](const std::uint8_t* s) { return GaussianBlurDib(s, 9); },
         {1},
         "Gaussian Blur",
         "Gaussian Blur",
         "Undo Gaussian Blur",
         false},
        {"Sharpness",
         [](CMirabelDoc& doc, QWidget* w) { return std::make_unique<CSharpnessDialog>(doc, w); },
         [](CTransformDlg& d) {
             return std::vector<ParamControl*>{As<CSharpnessDialog>(d).amount()};
         },
         {150},
         [](const std::uint8_t* s) { return SharpenDib(s, 150); },
         {0},
         "Sharpness",
         "Sharpness",
         "Undo Sharpness",
         false},
        {"Emboss",
         [](CMirabelDoc& doc, QWidget* w) { return std::make_unique<CEmbossDialog>(doc, w); },
         [](CTransformDlg& d) {
             // Elevation comes first, so {100, 3} types elevation 100 and weight 3, matching
             // EmbossDib(s, 100, 3, 0).
             auto& e = As<CEmbossDialog>(d);
             return std::vector<ParamControl*>{e.elevation(), e.weight()};
         },
         {100, 3},
         [](const std::uint8_t* s) { return EmbossDib(s, 100, 3, 0); },
         {},
         "Emboss",
         "Emboss",
         "Undo Emboss",
         true},
        {"Sunspot",
         [](CMirabelDoc& doc, QWidget* w) { return std::make_unique<CSunspotDialog>(doc, w); },
         [](CTransformDlg& d) {
             // The values 60, 30 and 200 go to horizontal, vertical and brightness in this order,
             // as in the kernel call.
             auto& s = As<CSunspotDialog>(d);
             return std::vector<ParamControl*>{s.horizontal(), s.vertical(), s.brightness()};
         },
         {60, 30, 200},
         [](const std::uint8_t* s) { return SunspotDib(s, 60, 30, 200); },
         {},
         "Sunspot",
         "Sunspot",
         "Undo Sunspot",
         true},
        {"AdjustBC",
         [](CMirabelDoc& doc, QWidget* w) { return std::make_unique<CAdjustBCDialog>(doc, w); },
         [](CTransformDlg& d) {
             // Parameter 0 receives 40 and parameter 1 receives -20, the order in which the kernel
             // takes them.
             auto& a = As<CAdjustBCDialog>(d);
             return std::vector<ParamControl*>{a.parameter(0), a.parameter(1)};
         },
         {40, -20},
         [](const std::uint8_t* s) { return AdjustDIBBrightAndConstract(s, 40, -20, nullptr, 0); },
         {0, 0},
         "Adjust BC",
         "Brightness&&Contrast",
         "Undo Adjust Brightness/Contrast",
         false},
        {"AdjustRGB",
         [](CMirabelDoc& doc, QWidget* w) { return std::make_unique<CAdjustRGBDialog>(doc, w); },
         [](CTransformDlg& d) {
             auto& a = As<CAdjustRGBDialog>(d);
             return std::vector<ParamControl*>{a.parameter(0), a.parameter(1), a.parameter(2)};
         },
         {-30, 0, 90},
         [](const std::uint8_t* s) { return AdjustDIBRGB(s, -30, 0, 90, nullptr, 0); },
         {0, 0, 0},
         "Adjust RGB",
         "Red&&Green&&Blue",
         "Undo Adjust red/green/blue",
         false},
        {"AdjustHSL",
         [](CMirabelDoc& doc, QWidget* w) { return std::make_unique<CAdjustHSLDialog>(doc, w); },
         [](CTransformDlg& d) {
             auto& a = As<CAdjustHSLDialog>(d);
             return std::vector<ParamControl*>{a.parameter(0), a.parameter(1), a.parameter(2)};
         },
         {120, -50, 25},
         [](const std::uint8_t* s) { return AdjustDIBHSL(s, 120, -50, 25, nullptr, 0); },
         {0, 0, 0},
         "Adjust HSL",
         "Hue&&Saturation&&Lightness",
         "Undo Adjust Hue/Saturation/Lightness",
         false},
    };
}

// EffectDialogTest already derives from the GoogleTest Test class, so the parameter comes in
// through WithParamInterface; TestWithParam would add a second Test base. The leading :: is needed
// because plain testing means mirabel::testing here.
class EveryDialogTest : public EffectDialogTest, public ::testing::WithParamInterface<DialogCase> {
protected:
    // Types each value into its parameter's edit box, committing it.
    void Type(CTransformDlg& d, const std::vector<int>& values) {
        // Values are committed one after another, so a dialog with several parameters passes
        // through mixed states: Emboss first has elevation 100 with its old weight, then weight 3.
        // The list may not be longer than the case's control list, as the index is not checked.
        const std::vector<ParamControl*> params = GetParam().params(d);
        for (std::size_t i = 0; i < values.size(); ++i)
            TypeValue(params[i]->edit(), QString::number(values[i]));
    }
};

TEST_P(EveryDialogTest, TakesTheVisibleSelectedObjectsAndSitsInTheMainWindowsCorner) {
    const DialogCase& c = GetParam();
    const std::uint8_t* block0 = Block(0);
    const std::uint8_t* block2 = Block(2);
    auto d = c.make(doc, &mainWindow);
    // The main window is shown first, so that both frame rectangles belong to shown windows when
    // their corners are compared.
    mainWindow.show();
    Open(*d);
    // Stops the test on a wrong count, because the next lines read entries 0 and 1.
    ASSERT_EQ(d->EntryCount(), 2u);
    EXPECT_EQ(d->SourceBlock(0), block0);
    // Entry numbers skip objects that were not taken: document object 1 is unselected, so object 2
    // becomes entry 1.
    EXPECT_EQ(d->SourceBlock(1), block2);
    EXPECT_EQ(d->windowTitle(), QString::fromUtf8(c.title));
    ASSERT_NE(d->findChild<QGroupBox*>(), nullptr);
    EXPECT_EQ(d->findChild<QGroupBox*>()->title(), QString::fromUtf8(c.group));
    EXPECT_EQ(d->frameGeometry().bottomRight(), mainWindow.frameGeometry().bottomRight());
    // Previews at start only where the dialog says so.
    EXPECT_EQ(d->previewCount(), c.previewAtStart ? 1 : 0);
    // A preview gives the object a new block while the dialog keeps the source, so differing
    // pointers mean that a preview is showing.
    EXPECT_EQ(Block(0) != d->SourceBlock(0), c.previewAtStart);
    d->reject();
}

TEST_P(EveryDialogTest, OkRecordsOneActionWithTheDialogsLabelAndTheKernelsResult) {
    const DialogCase& c = GetParam();
    const std::vector<std::uint8_t> before0 = Bytes(Block(0));
    const std::vector<std::uint8_t> untouched1 = Bytes(Block(1));
    const std::vector<std::uint8_t> untouched3 = Bytes(Block(3));
    auto d = c.make(doc, &mainWindow);
    Open(*d);
    Type(*d, c.change);
    // Read after typing on purpose: SourceBlock() still returns the unfiltered block while
    // Block(0) already shows the effect.
    const std::uint8_t* source0 = d->SourceBlock(0);
    const std::uint8_t* source2 = d->SourceBlock(1);
    const DibPtr expected0 = c.kernel(source0);
    const DibPtr expected2 = c.kernel(source2);
    EXPECT_EQ(Bytes(Block(0)), Bytes(expected0.get()));  // the preview shows it already
    Click(d->okButton());
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Bytes(Block(0)), Bytes(expected0.get()));
    EXPECT_EQ(Bytes(Block(2)), Bytes(expected2.get()));
    // The unselected object 1 and the hidden object 3 must come through unchanged.
    EXPECT_EQ(Bytes(Block(1)), untouched1);
    EXPECT_EQ(Bytes(Block(3)), untouched3);
    ASSERT_EQ(UndoCount(), 1u);
    EXPECT_EQ(UndoLabel(), c.label);
    EXPECT_TRUE(doc.IsModified());

    // Undo gives back the kept blocks themselves; redo the result.
    doc.OnEditUndo();
    EXPECT_EQ(Block(0), source0);
    EXPECT_EQ(Block(2), source2);
    // Together with the pointer check, this shows that neither the previews nor OK wrote into the
    // kept block.
    EXPECT_EQ(Bytes(Block(0)), before0);
    doc.OnEditRedo();
    EXPECT_EQ(Bytes(Block(2)), Bytes(expected2.get()));
}

TEST_P(EveryDialogTest, CancelEscapeAndTitleBarCloseGiveBackTheKeptBlocks) {
    const DialogCase& c = GetParam();
    const std::vector<std::uint8_t> before0 = Bytes(Block(0));
    const std::vector<std::uint8_t> before2 = Bytes(Block(2));
    const std::function<void(CTransformDlg&)> closers[] = {
        [](CTransformDlg& d) { Click(d.cancelButton()); },
        [](CTransformDlg& d) { QTest::keyClick(&d, Qt::Key_Escape); },
        [](CTransformDlg& d) { d.close(); },
    };
    // Each way of closing gets a new dialog on the same document, so a block left behind by one
    // would disturb the next.
    for (const auto& close : closers) {
        auto d = c.make(doc, &mainWindow);
        Open(*d);
        const std::uint8_t* source0 = d->SourceBlock(0);
        const std::uint8_t* source2 = d->SourceBlock(1);
        Type(*d, c.change);
        std::vector<int> other = c.change;
        // Gives a second set of values that differs from the first: 7 becomes 4, and -20 becomes
        // -10 + 1 = -9. Cancelling thus has to go back past several previews, not just the last
        // one.
        for (int& v : other) v = v / 2 + 1;
        Type(*d, other);
        // Makes sure a preview is in place, as the equality checks after closing would otherwise
        // hold trivially.
        EXPECT_NE(Block(0), source0);
        close(*d);
        EXPECT_FALSE(d->isVisible());
        EXPECT_EQ(d->result(), QDialog::Rejected);
        EXPECT_EQ(Block(0), source0);
        EXPECT_EQ(Block(2), source2);
        EXPECT_EQ(Bytes(Block(0)), before0);
        EXPECT_EQ(Bytes(Block(2)), before2);
        EXPECT_EQ(UndoCount(), 0u);
    }
}

// The dialogs whose parameters can mean no change.
class NoChangeDialogTest : public EveryDialogTest {};

// The earlier preview matters: typing the neutral values must bring the kept block itself back,
// not a computed block with equal pixels.
TEST_P(NoChangeDialogTest, OkWithNoChangeAfterOtherPreviewsRecordsNothing) {
    const DialogCase& c = GetParam();
    const std::vector<std::uint8_t> before0 = Bytes(Block(0));
    auto d = c.make(doc, &mainWindow);
    Open(*d);
    const std::uint8_t* source0 = d->SourceBlock(0);
    Type(*d, c.change);
    EXPECT_NE(Block(0), source0);
    Type(*d, c.unchanged);
    Click(d->okButton());
    // The dialog still counts as accepted; the empty history and the unmodified document are what
    // tell this OK from one that changed something.
    EXPECT_EQ(d->result(), QDialog::Accepted);
    EXPECT_EQ(Block(0), source0);
    EXPECT_EQ(Bytes(Block(0)), before0);
    EXPECT_EQ(UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());
}

std::vector<DialogCase> NoChangeCases() {
    std::vector<DialogCase> cases;
    // The loop keeps the temporary vector alive until it ends, so its elements can be moved out.
    // Emboss and Sunspot are dropped, which leaves six cases; with an empty list Type() would do
    // nothing and the changed values would stay.
    for (DialogCase& c : Cases())
        if (!c.unchanged.empty()) cases.push_back(std::move(c));
    return cases;
}

// GoogleTest appends this to the test name, so case names must be unique and made of letters,
// digits or underscores.
std::string CaseName(const ::testing::TestParamInfo<DialogCase>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(Dialogs, EveryDialogTest, ::testing::ValuesIn(Cases()), CaseName);
// The derived fixture runs just its own TEST_P. The tests written for EveryDialogTest are not
// repeated for it.
INSTANTIATE_TEST_SUITE_P(Dialogs, NoChangeDialogTest, ::testing::ValuesIn(NoChangeCases()),
                         CaseName);

// Each preview starts again from the kept block, never from the last preview.
// OK makes every result before it changes an object: when memory runs out (here in a child
// process with a capped address space, where only the first preview fits), it says so and the
// picture and its history stay as they were.
TEST_F(EffectDialogTest, AnOkThatRunsOutOfMemoryChangesNothingAndSaysSo) {
    if (!test::kAddressLimitWorks) GTEST_SKIP() << "address-space limits do not work under ASan";
    doc.objects.RemoveAll();
    // 4096 * 2048 pixels of 4 bytes are 32 MiB, so the 48 MiB cap below has room for one result
    // but not for two.
    AddObject(testing::PatternObject(4096, 2048, 5), 0, 0);  // 32 MiB each
    AddObject(testing::PatternObject(4096, 2048, 6), 0, 0);
    const std::uint8_t* first = Block(0);
    const std::uint8_t* second = Block(1);
    // Taken before the cap applies, as a reference for the pixels inside the child process.
    const std::uint32_t sum0 = Checksum(first), sum1 = Checksum(second);
    CBlurDialog d(doc, &mainWindow, false);
    Open(d);
    // The return value carries the verdict: 11 means the picture or history changed, 12 a wrong or
    // missing message, 13 a dialog still open and 10 success.
    const int outcome = test::RunCapped(48ull << 20, [&]() -> int {
        TypeValue(d.size()->edit(), QStringLiteral("7"));
        Click(d.okButton());
        // The pointer tests come first, so the checksums are computed after it is known that the
        // objects still hold these blocks.
        if (Block(0) != first || Block(1) != second || Checksum(first) != sum0 ||
            Checksum(second) != sum1 || UndoCount() != 0 || doc.IsModified())
            return 11;
        if (env.ui.messages.size() != 1 || env.ui.messages[0].text != kOutOfMemoryText) return 12;
        return d.isVisible() ? 13 : 10;
    });
    EXPECT_EQ(outcome, 10);
}

TEST_F(EffectDialogTest, PreviewsStartFromTheKeptBlock) {
    CBlurDialog d(doc, &mainWindow, false);
    Open(d);
    TypeValue(d.size()->edit(), QStringLiteral("5"));
    TypeValue(d.size()->edit(), QStringLiteral("3"));
    // Blurring the size 5 preview again with size 3 would give other pixels than this single blur
    // of the source.
    const DibPtr expected = BlurDib(d.SourceBlock(0), 3);
    EXPECT_EQ(Bytes(Block(0)), Bytes(expected.get()));
    EXPECT_EQ(d.previewCount(), 2);
    // The same value again computes nothing new.
    TypeValue(d.size()->edit(), QStringLiteral("3"));
    EXPECT_EQ(d.previewCount(), 2);
    d.reject();
}

// Enter in an edit box commits its typed value before OK applies it.
TEST_F(EffectDialogTest, EnterInAnEditBoxAppliesTheTypedValue) {
    CSharpnessDialog d(doc, &mainWindow);
    Open(d);
    const DibPtr expected = SharpenDib(d.SourceBlock(0), 200);
    d.amount()->edit()->setFocus();
    // The keys are sent one by one because TypeValue() ends with Tab, which would commit the
    // number before Enter is pressed.
    QTest::keyClick(d.amount()->edit(), Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(d.amount()->edit(), QStringLiteral("200"));
    QTest::keyClick(d.amount()->edit(), Qt::Key_Return);
    EffectDialogTest::Settle();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(Bytes(Block(0)), Bytes(expected.get()));
    EXPECT_EQ(UndoLabel(), "Undo Sharpness");
}

// Enter with a number the edit box refuses shows its error and leaves the dialog open.
TEST_F(EffectDialogTest, EnterWithARefusedNumberKeepsTheDialogOpen) {
    CSharpnessDialog d(doc, &mainWindow);
    Open(d);
    QString shown;
    // Captures the error text in a local string, so the test can compare it.
    d.amount()->edit()->SetShowError([&](CRangeEdit*, const QString& text) { shown = text; });
    d.amount()->edit()->setFocus();
    QTest::keyClick(d.amount()->edit(), Qt::Key_A, Qt::ControlModifier);
    // 256 is the first number above the upper limit of 255.
    QTest::keyClicks(d.amount()->edit(), QStringLiteral("256"));
    QTest::keyClick(d.amount()->edit(), Qt::Key_Return);
    EffectDialogTest::Settle();
    EXPECT_EQ(shown, QStringLiteral("Please input a digital between 0 and 255!"));
    EXPECT_TRUE(d.isVisible());
    EXPECT_EQ(UndoCount(), 0u);
    // The focus stays in the refused box, ready for a corrected number.
    EXPECT_EQ(QApplication::focusWidget(), d.amount()->edit());
    d.reject();
}

// A number outside the range shows the range edit's error and keeps the dialog as it was.
TEST_F(EffectDialogTest, AnOutOfRangeNumberIsRefusedWithoutPreview) {
    CBlurDialog d(doc, &mainWindow, true);
    Open(d);
    QString shown;
    d.size()->edit()->SetShowError([&](CRangeEdit*, const QString& text) { shown = text; });
    // 51 is one past the limit. The Tab that ends TypeValue() tries to leave the box, and the
    // focus check below shows that it ends up there again.
    TypeValue(d.size()->edit(), QStringLiteral("51"));
    EXPECT_EQ(shown, QStringLiteral("Please input a digital between 1 and 50!"));
    EXPECT_EQ(d.previewCount(), 0);
    // The control still holds the 1 it had on opening, not the refused number.
    EXPECT_EQ(d.size()->value(), 1);
    EXPECT_EQ(QApplication::focusWidget(), d.size()->edit());
    d.reject();
}

// A dialog whose effect notes the pointer shape while it computes.
class PointerProbeDialog : public CTransformDlg {
public:
    using CTransformDlg::CTransformDlg;
    // One entry for each block computed, in order, with -1 where no override pointer was set.
    std::vector<int> shapes;
    void Run() { RequestPreview(); }

protected:
    void Preview() override {
        PreviewWith([this](const std::uint8_t* dib) {
            const QCursor* c = QGuiApplication::overrideCursor();
            shapes.push_back(c ? int(c->shape()) : -1);
            // Returns a new block with equal contents, so the probe leaves the picture looking the
            // same.
            return CopyDib(dib);
        });
    }
    void OnOk() override { FinishUnchanged(); }
    // The number grows with each computed block, so the parameters after a preview differ from
    // those before it.
    std::vector<int> Parameters() const override { return {int(shapes.size())}; }
};

// Computing previews of a large picture shows the wait pointer, and only while computing.
TEST_F(EffectDialogTest, LargePicturesShowTheWaitPointerWhileComputing) {
    // 1.2 million pixels, next to fixture objects of a few hundred pixels at most.
    AddObject(testing::PatternObject(1200, 1000, 5), 0, 0);
    PointerProbeDialog large(doc, &mainWindow);
    large.AddSelectedObjects();
    large.Run();
    // The visible selected objects are 0, 2 and the new large one, which makes three computed
    // blocks.
    ASSERT_EQ(large.shapes.size(), 3u);
    // The two small blocks see the wait pointer too, so it covers the whole preview and not just
    // the large block.
    for (int shape : large.shapes) EXPECT_EQ(shape, int(Qt::WaitCursor));
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
    large.reject();

    PointerProbeDialog small(doc, &mainWindow);
    // Adds one 20 x 16 buffer directly instead of the selection, which keeps the large object out.
    // With 320 pixels the pointer is left alone.
    small.AddObject(Object(0)->Buffer());
    small.Run();
    ASSERT_EQ(small.shapes.size(), 1u);
    EXPECT_EQ(small.shapes[0], -1);
    small.reject();
}

}  // namespace
}  // namespace mirabel

// The PSD question when a layered file opens in the editor: both answers, and "Show this tip
// next time" switched off, after which the file opens by the stored answer without asking.
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>

#include <gtest/gtest.h>

#include "dispatch/format_rows.h"
#include "formats/dialogs/dialog_driver.h"
#include "formats/dialogs/psd_open_fashion_dialog.h"
#include "formats/psd.h"
#include "model/dib_convert.h"
#include "support/codec_test_support.h"
#include "support/doc_test_support.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;
using testing::WhenShown;

// Counts the questions asked.
class CountingQuestion : public PsdOpenChoice {
public:
    int asked = 0;
    PsdOpenQuestion question{nullptr};
    // Passes the call on to the real question, so the dialog still appears and its answer ends up
    // in s. The count goes up before the dialog opens.
    bool Ask(PsdOpenSettings& s) override {
        ++asked;
        return question.Ask(s);
    }
};

// Writes layers of 8 x 6 at (0, 0) and 9 x 6 at (3, 1). The differing object counts, two as layers
// and one as a composite, tell the tests how the file was opened.
std::string WriteTwoLayerPsd(const test::TempDir& dir) {
    CPicture p;
    p.canvasWidth = 20;
    p.canvasHeight = 10;
    for (int i = 0; i < 2; ++i) {
        auto b = MakeRef<CPixelBuffer>();
        b->SetDib(ConvertToRgba32(test::MakeSmoothDib(24, 8 + i, 6).get(), nullptr));
        b->SetName(i ? "top" : "bottom");
        auto o = MakeRef<CImageObject>();
        o->SetBuffer(b.get());
        o->SetPosition(3 * i, i);
        o->SetVisible(true);
        p.objects.AddTail(o.get());
    }
    const std::string path = dir.File("layers.psd");
    // An EXPECT, because a fatal ASSERT needs a function that returns void.
    EXPECT_TRUE(WriteLayeredPsd(p, path, 0xFFFFFF, nullptr));
    return path;
}

// Arms the answer and returns at once, so it has to be called before the file is opened. The
// lambda copies its arguments because it runs after this function has returned.
void Answer(bool composite, bool showTipAgain) {
    WhenShown<CPsdOpenFashionDialog>([=](CPsdOpenFashionDialog* d) {
        testing::ClickIndicator(composite ? d->compositeButton() : d->layersButton());
        // A click toggles the box, so it is made just when the box differs from the wanted state.
        if (d->showTipBox()->isChecked() != showTipAgain) testing::ClickIndicator(d->showTipBox());
        auto* box = d->findChild<QDialogButtonBox*>();
        QTest::mouseClick(box->button(QDialogButtonBox::Ok), Qt::LeftButton);
    });
}

TEST(PsdQuestionTest, TheAnswerDecidesHowALayeredFileOpensAndCanStopTheQuestion) {
    test::TempDir dir;
    const std::string psd = WriteTwoLayerPsd(dir);
    DocEnvironment env;
    CountingQuestion question;
    FormatRowsContext rows;
    // The context points at the settings themselves, so an answer is stored there and a later
    // change to a setting takes effect at the next open.
    rows.psdOpenFashion = &env.settings.PSDOpenFashion;
    rows.showPsdOpenFashionTip = &env.settings.ShowPSDOpenFashionTip;
    rows.psdChoice = &question;
    RegisterFormatRows(rows);

    // Opens the file in a fresh document each time, so objects from an earlier open cannot add to
    // the count.
    auto open = [&] {
        CMirabelDoc doc(env.context);
        EXPECT_TRUE(doc.OnOpenDocument(QString::fromStdString(psd)));
        return doc.objects.Count();
    };
    Answer(true, true);
    EXPECT_EQ(open(), 1u);  // the composite
    EXPECT_EQ(env.settings.PSDOpenFashion, 1);
    EXPECT_EQ(env.settings.ShowPSDOpenFashionTip, 1);

    // The dialog opens with the stored answer; layers this time, and no more questions.
    bool compositeShown = false;
    WhenShown<CPsdOpenFashionDialog>([&](CPsdOpenFashionDialog* d) {
        compositeShown = d->compositeButton()->isChecked();
        testing::ClickIndicator(d->layersButton());
        testing::ClickIndicator(d->showTipBox());
        QTest::mouseClick(d->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok),
                          Qt::LeftButton);
    });
    EXPECT_EQ(open(), 2u);
    EXPECT_TRUE(compositeShown);
    EXPECT_EQ(env.settings.PSDOpenFashion, 0);
    EXPECT_EQ(env.settings.ShowPSDOpenFashionTip, 0);
    EXPECT_EQ(question.asked, 2);

    // No answer is armed here. The stored 0 alone must decide, and the count of questions stays at
    // 2.
    EXPECT_EQ(open(), 2u);
    EXPECT_EQ(question.asked, 2);
    // Changed behind the dialog's back to show that the stored value is read at each open, still
    // without a question.
    env.settings.PSDOpenFashion = 1;
    EXPECT_EQ(open(), 1u);
    EXPECT_EQ(question.asked, 2);
    // Registers the rows again without the context, whose pointers lead to locals that end with
    // this test.
    RegisterFormatRows();
}

TEST(PsdQuestionTest, TheDialogShowsTheTextsAndTheSettings) {
    PsdOpenSettings s;
    s.psdOpenFashion = 1;
    s.showPsdOpenFashionTip = 0;
    CPsdOpenFashionDialog d(s);
    EXPECT_TRUE(d.compositeButton()->isChecked());
    EXPECT_FALSE(d.showTipBox()->isChecked());
    EXPECT_EQ(d.compositeButton()->text(),
              QStringLiteral("Import composite image or the first  layer as a single image"));
    // The dialog is neither shown nor accepted, so the answers must match the settings it was
    // built from.
    EXPECT_EQ(d.answers().psdOpenFashion, 1);
    EXPECT_EQ(d.answers().showPsdOpenFashionTip, 0);
}

}  // namespace
}  // namespace mirabel

// The document's commands under an address-space limit (in a child process): a command that
// runs out of memory shows its message and leaves the picture, its history and its files as they
// were; saving needs no memory in proportion to the picture and still works.
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "document/mirabel_doc.h"
#include "document/object_commands.h"
#include "model/composite.h"
#include "model/image_object.h"
#include "platform/framework/command_table.h"
#include "support/doc_test_support.h"
#include "support/memory_limit.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;

constexpr std::int32_t kWidth = 4096, kHeight = 2048;  // 32 MiB an object
constexpr std::uint64_t kHeadroom = 48ull << 20;       // room for one new block, not two

// Exit statuses of the child.
enum Outcome { kAsExpected = 10, kPictureChanged, kNoMessage, kSaveFailed };

class DocMemoryLimitTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (!test::kAddressLimitWorks)
            GTEST_SKIP() << "address-space limits do not work under ASan";
        ASSERT_TRUE(doc.OnNewDocument());
        doc.objects.RemoveAll();
        doc.canvasWidth = kWidth;
        doc.canvasHeight = kHeight;
        for (std::uint32_t colour : {0x00204080u, 0x00806040u}) {
            RefPtr<CImageObject> o =
                MakeImageObject(CreateFilledDib(kWidth, kHeight, colour, 255), "o");
            o->SetVisible(true);
            o->Buffer()->SetSelected(true);
            doc.objects.AddTail(o.get());
        }
        doc.SetModifiedFlag(false);
    }

    std::uint32_t PixelOf(std::size_t i) const {
        return ConstView32(doc.objects.At(i)->Buffer()->Dib()).Row(0)[0];
    }

    DocEnvironment env;
    CMirabelDoc doc{env.context};
    QTemporaryDir dir;
};

TEST_F(DocMemoryLimitTest, AnEffectThatRunsOutOfMemoryChangesNothing) {
    using Command = void (CMirabelDoc::*)();
    for (const Command command :
         {&CMirabelDoc::OnGray, &CMirabelDoc::OnNegative, &CMirabelDoc::OnMirrorHorizontally,
          &CMirabelDoc::OnMirrorVertically}) {
        const std::uint32_t first = PixelOf(0), second = PixelOf(1);
        const int outcome = test::RunCapped(kHeadroom, [&]() -> int {
            (doc.*command)();
            if (PixelOf(0) != first || PixelOf(1) != second || doc.CanUndo() || doc.IsModified())
                return kPictureChanged;
            if (env.ui.messages.size() != 1 || env.ui.messages[0].text != kOutOfMemoryText)
                return kNoMessage;
            return kAsExpected;
        });
        EXPECT_EQ(outcome, kAsExpected);
    }
}

// The object commands make their blocks before they change anything.
TEST_F(DocMemoryLimitTest, AnObjectCommandThatRunsOutOfMemoryChangesNothing) {
    const struct {
        const char* name;
        bool (*run)(CMirabelDoc&);
        std::uint64_t headroom;
    } cases[] = {
        {"duplicate", &DuplicateObjects, kHeadroom},  // the second copy does not fit
        {"combine", &CombineObjects, kHeadroom},      // nor the second merge
        {"new object", &NewObject, kHeadroom / 4},
        {"single object", &MakeImageSingleObject, kHeadroom / 4},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const int outcome = test::RunCapped(c.headroom, [&]() -> int {
            if (c.run(doc) || doc.objects.Count() != 2 || doc.CanUndo() || doc.IsModified())
                return kPictureChanged;
            if (env.ui.messages.size() != 1 || env.ui.messages[0].text != kOutOfMemoryText)
                return kNoMessage;
            return kAsExpected;
        });
        EXPECT_EQ(outcome, kAsExpected);
    }
}

TEST_F(DocMemoryLimitTest, SavingStillWorksWhereNoCopyOfThePictureFits) {
    const QString target = dir.filePath(QStringLiteral("big.mrb"));
    env.ui.saveName = target;
    doc.SetModifiedFlag(true);
    const int outcome = test::RunCapped(kHeadroom / 4, [&]() -> int {
        if (!doc.OnFileSave() || doc.IsModified()) return kSaveFailed;
        return env.ui.messages.empty() ? kAsExpected : kNoMessage;
    });
    EXPECT_EQ(outcome, kAsExpected);
    CMirabelDoc reopened(env.context);
    ASSERT_TRUE(reopened.OnOpenDocument(target));
    ASSERT_EQ(reopened.objects.Count(), 2u);
    EXPECT_EQ(ConstView32(reopened.objects.At(1)->Buffer()->Dib()).Row(5)[7], PixelOf(1));
}

}  // namespace
}  // namespace mirabel

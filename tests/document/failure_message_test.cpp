// Why a file did not open or save: the document's error boxes keep their texts and carry the
// reader's or writer's reason as their informative text.
#include <QFile>

#include <gtest/gtest.h>

#include "formats/native_format.h"
#include "support/doc_test_support.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;

class FailureMessageTest : public ::testing::Test {
protected:
    // The QFile closes when it goes out of scope, which flushes the bytes before the caller uses
    // the returned path. EXPECT_TRUE is used because ASSERT_TRUE cannot appear in a function that
    // returns a value.
    QString WriteFile(const QString& name, const QByteArray& bytes) {
        const QString path = dir.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }

    DocEnvironment env;
    QTemporaryDir dir;
};

TEST_F(FailureMessageTest, OpenShowsTheReasonUnderTheMessage) {
    QByteArray cut("MRB 2000", 8);
    // 8 bytes of text plus 12 zeros make 20 bytes, too few for a header.
    cut.append(QByteArray(12, '\0'));  // header cut short
    QByteArray tagged = cut;
    tagged[0] = 'X';
    // 20 + 16 = 36 bytes get past the length failure, so the changed first letter is what gets
    // reported.
    tagged.append(QByteArray(16, '\0'));
    const struct {
        QString path;
        std::string reason;
    } cases[] = {
        {WriteFile(QStringLiteral("cut.mrb"), cut), "MRB: header cut short"},
        {WriteFile(QStringLiteral("tag.mrb"), tagged), "MRB: no \"MRB \" tag"},
        {dir.filePath(QStringLiteral("missing.mrb")), "cannot open: No such file or directory"},
        {dir.filePath(QStringLiteral("unknown.xyz")), ""},  // no reader, so no reason
    };
    for (const auto& c : cases) {
        // The message list is shared by all cases through env, so it is emptied for the count of
        // one below to hold each time.
        env.ui.messages.clear();
        CMirabelDoc doc(env.context);
        EXPECT_FALSE(doc.OnOpenDocument(c.path));
        ASSERT_EQ(env.ui.messages.size(), 1u);
        EXPECT_EQ(env.ui.messages[0].text, "Load file " + c.path.toStdString() + " fail!");
        EXPECT_EQ(env.ui.messages[0].caption, "Error");
        EXPECT_EQ(env.ui.messages[0].icon, MessageIcon::Error);
        EXPECT_EQ(env.ui.messages[0].informative, c.reason) << c.path.toStdString();
    }
}

TEST_F(FailureMessageTest, AddImagesAndSaveShowTheReasonToo) {
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnNewDocument());
    // The tag is right but the file ends after 8 bytes, so the length is what fails.
    const QString broken = WriteFile(QStringLiteral("broken.mrb"), QByteArray("MRB 1999", 8));
    env.ui.imageFiles = {broken};
    doc.OnAddImages();
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, "Load file " + broken.toStdString() + " fail!");
    EXPECT_EQ(env.ui.messages[0].informative, "MRB: header cut short");

    env.ui.messages.clear();
    // The parent folders do not exist, so the file cannot be created.
    const QString target = dir.filePath(QStringLiteral("no/such/folder/x.mrb"));
    env.ui.saveName = target;
    EXPECT_FALSE(doc.OnFileSave());
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, "Save to file " + target.toStdString() + " fail!");
    EXPECT_EQ(env.ui.messages[0].informative, "cannot create: No such file or directory");
}

TEST_F(FailureMessageTest, SavingOverAReadOnlyFileFailsAndKeepsIt) {
    CMirabelDoc doc(env.context);
    ASSERT_TRUE(doc.OnNewDocument());
    // Set beforehand so that the IsModified check after the failed save shows that the flag was
    // not cleared.
    doc.SetModifiedFlag(true);
    const QString target = WriteFile(QStringLiteral("protected.mrb"), QByteArray("mine"));
    // On POSIX systems a rename over a read-only file needs write access only to its folder, so
    // these permissions alone would not stop a save that replaces the file that way.
    ASSERT_TRUE(
        QFile::setPermissions(target, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));
    env.ui.saveName = target;
    EXPECT_FALSE(doc.OnFileSave());
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, "Save to file " + target.toStdString() + " fail!");
    EXPECT_EQ(env.ui.messages[0].informative, "cannot replace: the file is read-only");
    EXPECT_TRUE(doc.IsModified());
    // Reads the file back from disk, since an error message alone would not prove that the old
    // contents survived.
    QFile f(target);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("mine"));
}

}  // namespace
}  // namespace mirabel

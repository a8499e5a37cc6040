// The runs of a rich-text document: equal formats joined, each line's last run marked, empty
// lines as one empty run, line breaks inside a paragraph, and every attribute read back from the
// format it was written into.
#include <QTextCursor>
#include <QTextDocument>

#include <gtest/gtest.h>

#include "platform/banner/banner_runs.h"
#include "platform/banner/banner_test_support.h"

namespace mirabel {
namespace {

using namespace mirabel::testing;

// Goes through ApplyRunFormat, as the real text would, so each inserted piece carries a run's
// attributes in its character format.
void Insert(QTextCursor& cursor, const QString& text, const TextRun& format) {
    QTextCharFormat f;
    ApplyRunFormat(f, format);
    cursor.insertText(text, f);
}

TEST(BannerRunsTest, FormatsSurviveTheTextDocument) {
    TextRun styled = Piece(QString(), 36, kSerif);
    styled.bold = styled.italic = styled.outline = true;
    styled.shift = -7;
    styled.spacing = 5;
    QTextCharFormat f;
    ApplyRunFormat(f, styled);
    // The fallback font differs from styled in face and size, so a value missing from the format
    // would come back as the sans 24 and fail here.
    EXPECT_EQ(RunFormat(f, QFont(kSans, 24)), styled);
    TextRun plain = Piece(QString(), 24, kSans);
    // f still holds the styled attributes, so this passes only if the off and zero values are
    // written too, clearing bold, italic, outline, shift and spacing.
    ApplyRunFormat(f, plain);
    EXPECT_EQ(RunFormat(f, QFont(kSans, 24)), plain);
}

TEST(BannerRunsTest, LinesAndRunsInOrder) {
    QTextDocument doc;
    doc.setDefaultFont(QFont(kSans, 24));
    QTextCursor cursor(&doc);
    TextRun a = Piece(QString(), 24), b = Piece(QString(), 48, kSerif);
    b.bold = true;
    b.shift = 10;
    b.spacing = 3;
    Insert(cursor, QStringLiteral("He"), a);
    Insert(cursor, QStringLiteral("llo"), a);  // same format: joined
    Insert(cursor, QStringLiteral(" big"), b);
    cursor.insertBlock();
    // The second block break leaves the middle block without text. Its run is still expected, with
    // the format of b that was current at the cursor.
    cursor.insertBlock();  // an empty line
    // A line separator stays inside one block, so this single insertion must still come back as
    // two runs, each ending a line.
    Insert(cursor, QStringLiteral("one") + QChar(QChar::LineSeparator) + QStringLiteral("two"), a);

    const std::vector<TextRun> runs = BannerRuns(doc);
    std::vector<std::tuple<QString, QString, int, bool, int, int, bool>> got;
    for (const TextRun& r : runs)
        got.emplace_back(r.text, r.face, r.size, r.bold, r.shift, r.spacing, r.endsLine);
    const decltype(got) expected = {
        {QStringLiteral("Hello"), kSans, 24, false, 0, 0, false},
        {QStringLiteral(" big"), kSerif, 48, true, 10, 3, true},
        {QString(), kSerif, 48, true, 10, 3, true},
        {QStringLiteral("one"), kSans, 24, false, 0, 0, true},
        {QStringLiteral("two"), kSans, 24, false, 0, 0, true},
    };
    EXPECT_EQ(got, expected);
    EXPECT_FALSE(RunsAreEmpty(runs));
}

TEST(BannerRunsTest, AnEmptyBoxIsOneEmptyRun) {
    QTextDocument doc;
    doc.setDefaultFont(QFont(kSans, 24));
    const std::vector<TextRun> runs = BannerRuns(doc);
    // Stops the test here on a wrong count, because the checks below index runs[0].
    ASSERT_EQ(runs.size(), 1u);
    EXPECT_TRUE(runs[0].text.isEmpty());
    EXPECT_TRUE(runs[0].endsLine);
    // Nothing was inserted, so the size can come only from the document's default font.
    EXPECT_EQ(runs[0].size, 24);
    EXPECT_TRUE(RunsAreEmpty(runs));
}

}  // namespace
}  // namespace mirabel

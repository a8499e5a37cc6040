/*
 * Flattens a rich-text document into the runs the banner renderer draws, and converts between
 * character formats and run attributes. BannerRuns walks blocks, then their fragments, and splits
 * each fragment at line separators. Append and EndLine share its run list and lineStart, the index
 * of the current line's first run, which must advance with each ended line.
 */
#include "platform/banner/banner_runs.h"

#include <QPen>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace mirabel {

namespace {

// Leaves out text and endsLine, which the defaulted operator== would compare, so runs that differ
// only in those can still join.
bool SameFormat(const TextRun& a, const TextRun& b) {
    return a.face == b.face && a.size == b.size && a.bold == b.bold && a.italic == b.italic &&
           a.outline == b.outline && a.shift == b.shift && a.spacing == b.spacing;
}

// Adds text in the format to the line's runs, joining it to the last run when that has the
// same format.
void Append(std::vector<TextRun>& runs, std::size_t lineStart, const TextRun& format,
            const QString& text) {
    // Without the lineStart test, a new line's first text would join the previous line's last run
    // when the formats match.
    if (runs.size() > lineStart && SameFormat(runs.back(), format)) {
        runs.back().text += text;
        return;
    }
    TextRun run = format;
    run.text = text;
    run.endsLine = false;
    runs.push_back(run);
}

void EndLine(std::vector<TextRun>& runs, std::size_t& lineStart, const TextRun& format) {
    // The empty run also guarantees that back() exists and belongs to this line, not the one
    // before.
    if (runs.size() == lineStart) Append(runs, lineStart, format, QString());
    runs.back().endsLine = true;
    lineStart = runs.size();
}

}  // namespace

TextRun RunFormat(const QTextCharFormat& format, const QFont& defaultFont) {
    const QFont font = format.font().resolve(defaultFont);
    TextRun run;
    run.face = font.family();
    // The size is kept in whole points, as the text box keeps it in twentieths divided by 20.
    run.size = std::max(1, static_cast<int>(font.pointSizeF() > 0 ? font.pointSizeF() : 12));
    run.bold = font.weight() >= QFont::Bold;
    run.italic = font.italic();
    run.outline =
        format.hasProperty(QTextFormat::TextOutline) && format.textOutline().style() != Qt::NoPen;
    run.shift = std::clamp(format.intProperty(kBaselineShiftProperty), -100, 100);
    // Percentage spacing, QFont's default type, reads as 0; an absolute 1.6 rounds to 2.
    run.spacing = font.letterSpacingType() == QFont::AbsoluteSpacing
                      ? std::clamp(static_cast<int>(std::lround(font.letterSpacing())), 0, 100)
                      : 0;
    return run;
}

void ApplyRunFormat(QTextCharFormat& format, const TextRun& run) {
    format.setFontFamilies({run.face});
    format.setFontPointSize(run.size);
    format.setFontWeight(run.bold ? QFont::Bold : QFont::Normal);
    format.setFontItalic(run.italic);
    if (run.outline)
        format.setTextOutline(QPen(Qt::black, 1));
    else
        format.clearProperty(QTextFormat::TextOutline);
    format.setProperty(kBaselineShiftProperty, run.shift);
    // The type must be absolute, or RunFormat would read the spacing back as 0.
    format.setFontLetterSpacingType(QFont::AbsoluteSpacing);
    format.setFontLetterSpacing(run.spacing);
}

std::vector<TextRun> BannerRuns(const QTextDocument& document) {
    std::vector<TextRun> runs;
    const QFont base = document.defaultFont();
    std::size_t lineStart = 0;
    for (QTextBlock block = document.begin(); block.isValid(); block = block.next()) {
        // Fallback for a block without fragments; otherwise the latest fragment's format replaces
        // it.
        TextRun format = RunFormat(block.charFormat(), base);
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (!fragment.isValid()) continue;
            format = RunFormat(fragment.charFormat(), base);
            // A line break inside a paragraph (Shift+Enter) ends a line too.
            const QStringList parts = fragment.text().split(QChar::LineSeparator);
            for (qsizetype i = 0; i < parts.size(); ++i) {
                // Each part after the first follows a separator: "a", separator, "b" ends the line
                // after "a", and the block's end closes "b".
                if (i > 0) EndLine(runs, lineStart, format);
                if (!parts[i].isEmpty()) Append(runs, lineStart, format, parts[i]);
            }
        }
        EndLine(runs, lineStart, format);
    }
    return runs;
}

// Two blank lines give two empty runs, so they don't count as empty.
bool RunsAreEmpty(const std::vector<TextRun>& runs) {
    return std::all_of(runs.begin(), runs.end(),
                       [](const TextRun& r) { return r.text.isEmpty(); }) &&
           runs.size() <= 1;
}

}  // namespace mirabel

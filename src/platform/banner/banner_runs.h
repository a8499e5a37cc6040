// The text runs of a rich-text document: every line (paragraph or line break) and every
// character in order, consecutive characters of equal format joined into one run, the last run
// of each line marked as ending it. An empty line is one empty run in the format at its start,
// so that it keeps its height.
#pragma once

#include <QTextCharFormat>

#include <vector>

#include "platform/banner/banner_render.h"

class QTextDocument;

namespace mirabel {

// The character format property that holds a character's baseline shift in pixels.
inline constexpr int kBaselineShiftProperty = QTextFormat::UserProperty + 1;

// The banner attributes of a character format: face, size, bold, italic, outline (a text outline
// pen), baseline shift (kBaselineShiftProperty) and spacing (absolute letter spacing). Values the
// format does not set come from the document's default font.
TextRun RunFormat(const QTextCharFormat& format, const QFont& defaultFont);

// Sets the attributes that make a character format give run's face, size, styles, shift and
// spacing (the text and the line end are not part of a format).
void ApplyRunFormat(QTextCharFormat& format, const TextRun& run);

std::vector<TextRun> BannerRuns(const QTextDocument& document);

// Whether the runs hold no text at all (a single empty run, or none).
bool RunsAreEmpty(const std::vector<TextRun>& runs);

}  // namespace mirabel

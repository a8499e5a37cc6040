#include "platform/banner/banner_render.h"

#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <limits>

namespace mirabel {

namespace {

// Banners larger than this many pixels are refused, like any other image.
constexpr std::int64_t kMaxBannerPixels = std::int64_t{1} << 28;

struct MeasuredRun {
    QFont font;
    int width = 0;
    int ascent = 0;
    int descent = 0;
    std::vector<QString> characters;  // filled only for runs drawn one character at a time
};

struct Line {
    std::size_t first = 0, end = 0;  // runs [first, end)
    std::int64_t width = 0;
    // The largest reach of the line's runs; a run shifted far enough reaches below zero.
    int above = std::numeric_limits<int>::min(), below = std::numeric_limits<int>::min();
};

int PixelHeight(int points) {
    // A multiply-divide that rounds, as the point size is turned into a character height.
    const std::int64_t p = std::int64_t{std::max(points, 1)} * kBannerDpi;
    return static_cast<int>((p + 36) / 72);
}

QFont RunFont(const TextRun& run) {
    QFont font(run.face);
    font.setPixelSize(PixelHeight(run.size));
    font.setWeight(run.bold ? QFont::Bold : QFont::Normal);
    font.setItalic(run.italic);
    // One-bit glyphs: the mask has no partial pixels to keep.
    font.setStyleStrategy(QFont::NoAntialias);
    font.setKerning(false);
    return font;
}

// The run's characters, a surrogate pair counting as one.
std::vector<QString> Characters(const QString& text) {
    std::vector<QString> out;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const qsizetype n =
            text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate() ? 2
                                                                                             : 1;
        out.push_back(text.mid(i, n));
        i += n - 1;
    }
    return out;
}

MeasuredRun Measure(const TextRun& run) {
    MeasuredRun m;
    m.font = RunFont(run);
    const QFontMetrics metrics(m.font);
    m.ascent = metrics.ascent();
    m.descent = metrics.descent();
    std::int64_t count = 0;
    if (run.spacing != 0) {
        m.characters = Characters(run.text);
        count = static_cast<std::int64_t>(m.characters.size());
    }
    // Spacing follows every character but the last of a line.
    const std::int64_t gaps = run.endsLine ? std::max<std::int64_t>(count - 1, 0) : count;
    m.width = static_cast<int>(
        std::min<std::int64_t>(metrics.horizontalAdvance(run.text) + gaps * run.spacing, 1 << 24));
    return m;
}

void DrawText(QPainter& painter, const TextRun& run, const MeasuredRun& m, int x, int baseline) {
    auto draw = [&](int at, const QString& text) {
        if (run.outline) {
            QPainterPath path;
            path.addText(at, baseline, m.font, text);
            painter.strokePath(path, QPen(Qt::black, 1));
        } else {
            painter.drawText(at, baseline, text);
        }
    };
    if (run.spacing == 0) {
        draw(x, run.text);
        return;
    }
    const QFontMetrics metrics(m.font);
    for (const QString& c : m.characters) {
        draw(x, c);
        x += metrics.horizontalAdvance(c) + run.spacing;
    }
}

}  // namespace

BannerAlign BannerAlignFromValue(int value) {
    switch (value) {
        case 2:
            return BannerAlign::Right;
        case 6:
            return BannerAlign::Centre;
        default:
            return BannerAlign::Left;
    }
}

bool IsBannerText(const std::uint8_t* mask, std::int32_t x, std::int32_t y) {
    const std::int32_t h = DibHeight(mask);
    const std::uint8_t* row = DibBits(mask) + DibStride(DibWidth(mask), 1) * (h - 1 - y);
    return ((row[x >> 3] >> (7 - (x & 7))) & 1) == 0;
}

DibPtr RenderBanner(const std::vector<TextRun>& runs, int lineSpacing, BannerAlign align,
                    bool vertical, Point* layoutOrigin) {
    if (runs.empty()) return {};
    std::vector<MeasuredRun> measured;
    measured.reserve(runs.size());
    for (const TextRun& run : runs) measured.push_back(Measure(run));

    std::vector<Line> lines;
    Line line;
    for (std::size_t i = 0; i < runs.size(); ++i) {
        const MeasuredRun& m = measured[i];
        line.width += m.width;
        line.above = std::max(line.above, m.ascent - runs[i].shift);
        line.below = std::max(line.below, m.descent + runs[i].shift);
        if (runs[i].endsLine || i + 1 == runs.size()) {
            line.end = i + 1;
            lines.push_back(line);
            line = Line{};
            line.first = i + 1;
        }
    }
    std::int64_t width = 0, height = 0;
    for (const Line& l : lines) {
        width = std::max(width, l.width);
        height += std::int64_t{l.above} + l.below;
    }
    height += std::int64_t{lineSpacing} * static_cast<std::int64_t>(lines.size() - 1);
    if (width <= 0 || height <= 0 || width * height > kMaxBannerPixels) return {};

    // Glyphs may reach past the layout box (an italic's overhang, the last stroke of a bold
    // serif letter): the drawing gets a margin, and the mask grows to hold whatever was inked.
    int largest = 0;
    for (const MeasuredRun& m : measured) largest = std::max(largest, m.font.pixelSize());
    const int margin = std::min(largest / 2 + 4, 1024);
    if ((width + 2 * margin) * (height + 2 * margin) > kMaxBannerPixels) return {};
    QImage canvas(static_cast<int>(width) + 2 * margin, static_cast<int>(height) + 2 * margin,
                  QImage::Format_Grayscale8);
    if (canvas.isNull()) return {};
    canvas.fill(255);
    {
        QPainter painter(&canvas);
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setRenderHint(QPainter::TextAntialiasing, false);
        painter.setPen(Qt::black);
        painter.setBrush(Qt::NoBrush);
        painter.translate(margin, margin);
        std::int64_t top = 0;
        for (const Line& l : lines) {
            std::int64_t x = align == BannerAlign::Right    ? width - l.width
                             : align == BannerAlign::Centre ? (width - l.width) / 2
                                                            : 0;
            for (std::size_t i = l.first; i < l.end; ++i) {
                const MeasuredRun& m = measured[i];
                // The character cell's top lies at top + above - ascent + shift: the baseline
                // is that plus the ascent.
                const std::int64_t baseline = top + l.above + runs[i].shift;
                painter.setFont(m.font);
                if (!runs[i].text.isEmpty())
                    DrawText(painter, runs[i], m, static_cast<int>(x), static_cast<int>(baseline));
                x += m.width;
            }
            top += l.above + l.below + lineSpacing;
        }
    }
    // The layout box united with the inked pixels.
    int left = margin, right = margin + static_cast<int>(width);
    int upper = margin, lower = margin + static_cast<int>(height);
    for (int y = 0; y < canvas.height(); ++y) {
        const uchar* row = canvas.constScanLine(y);
        const uchar* end = row + canvas.width();
        const uchar* first = std::find_if(row, end, [](uchar v) { return v < 128; });
        if (first == end) continue;
        const uchar* last =
            std::find_if(std::make_reverse_iterator(end), std::make_reverse_iterator(row),
                         [](uchar v) { return v < 128; })
                .base();
        left = std::min(left, static_cast<int>(first - row));
        right = std::max(right, static_cast<int>(last - row));
        upper = std::min(upper, y);
        lower = std::max(lower, y + 1);
    }
    const int srcW = right - left, srcH = lower - upper;
    const int outW = vertical ? srcH : srcW, outH = vertical ? srcW : srcH;
    if (layoutOrigin) {
        const Point flat{margin - left, margin - upper};
        // Turned clockwise, the box's top-left corner comes from its bottom-left one.
        *layoutOrigin =
            vertical ? Point{srcH - flat.y - static_cast<std::int32_t>(height), flat.x} : flat;
    }
    DibPtr mask = CreateDib(outW, outH, 1, 2);
    if (!mask) return {};
    std::uint8_t* table = DibColorTable(mask.get());
    const std::uint8_t colours[8] = {0, 0, 0, 0, 255, 255, 255, 0};
    std::memcpy(table, colours, sizeof colours);
    std::uint8_t* bits = DibBits(mask.get());
    const std::int64_t stride = DibStride(outW, 1);
    std::vector<std::uint8_t> rowBytes(static_cast<std::size_t>(outW));
    for (int y = 0; y < outH; ++y) {
        // Row y of the result, one byte per pixel: 1 background, 0 text.
        if (!vertical) {
            const uchar* src = canvas.constScanLine(upper + y) + left;
            for (int x = 0; x < outW; ++x) rowBytes[x] = src[x] >= 128;
        } else {
            // Clockwise: new pixel (x, y) is old pixel (y, H - 1 - x).
            for (int x = 0; x < outW; ++x)
                rowBytes[x] = canvas.constScanLine(upper + srcH - 1 - x)[left + y] >= 128;
        }
        std::uint8_t* out = bits + stride * (outH - 1 - y);
        std::memset(out, 0, static_cast<std::size_t>(stride));
        for (int x = 0; x < outW; ++x)
            out[x >> 3] |= static_cast<std::uint8_t>(rowBytes[x] << (7 - (x & 7)));
    }
    return mask;
}

}  // namespace mirabel

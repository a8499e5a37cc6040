// Banner masks as plain bit grids, and runs in the fonts the project installs (DejaVu), so the
// results do not depend on the machine's fonts.
#pragma once

#include <QFontInfo>

#include <algorithm>

#include <vector>

#include "platform/banner/banner_render.h"

namespace mirabel::testing {

inline const QString kSans = QStringLiteral("DejaVu Sans");
inline const QString kSerif = QStringLiteral("DejaVu Serif");

inline bool FontInstalled(const QString& face) { return QFontInfo(QFont(face)).family() == face; }

inline TextRun Piece(const QString& text, int size = 24, const QString& face = kSans) {
    TextRun r;
    r.text = text;
    r.face = face;
    r.size = size;
    return r;
}
inline TextRun LineEnd(const QString& text, int size = 24, const QString& face = kSans) {
    TextRun r = Piece(text, size, face);
    r.endsLine = true;
    return r;
}

struct Grid {
    int width = 0, height = 0;
    std::vector<bool> text;
    bool at(int x, int y) const { return text[std::size_t(y) * width + x]; }
    int Count() const { return int(std::count(text.begin(), text.end(), true)); }
    // The text pixels of rows [top, top + h) and columns [left, left + w).
    Grid Part(int left, int top, int w, int h) const {
        Grid g{w, h, std::vector<bool>(std::size_t(w) * h)};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) g.text[std::size_t(y) * w + x] = at(left + x, top + y);
        return g;
    }
    // The first row holding text in columns [left, right), or -1.
    int TopInk(int left, int right) const {
        for (int y = 0; y < height; ++y)
            for (int x = left; x < right; ++x)
                if (at(x, y)) return y;
        return -1;
    }
    bool operator==(const Grid&) const = default;
};

inline Grid ToGrid(const std::uint8_t* mask) {
    Grid g{DibWidth(mask), DibHeight(mask), {}};
    g.text.resize(std::size_t(g.width) * g.height);
    for (int y = 0; y < g.height; ++y)
        for (int x = 0; x < g.width; ++x)
            g.text[std::size_t(y) * g.width + x] = IsBannerText(mask, x, y);
    return g;
}

inline Grid Render(const std::vector<TextRun>& runs, int line = 0,
                   BannerAlign align = BannerAlign::Left, bool vertical = false) {
    DibPtr mask = RenderBanner(runs, line, align, vertical);
    return mask ? ToGrid(mask.get()) : Grid{};
}

}  // namespace mirabel::testing

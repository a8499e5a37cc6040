/*
 * Renders the SVG icons into one horizontal strip and serves it whole to the image buttons or cut
 * into single cells. The strip handed to the buttons and the one behind PanelIconCell are each
 * built on first use and then kept.
 */
#include "shell/panel_icons.h"

#include <QFile>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include "controls/hover_button.h"

// The icons live in a static library; their resource block must be registered by name.
static void InitPanelResources() { Q_INIT_RESOURCE(shell); }

namespace mirabel {

namespace {

// Resource names of the cells, in strip order.
constexpr const char* kIconNames[kPanelIconCount] = {
    "panel-new-object",
    "panel-duplicate",
    "panel-delete",
    "panel-commands",
    "panel-eye",
    "panel-lock",
    "panel-properties",
    "panel-move-forward",
    "panel-move-backward",
    "panel-move-to-front",
    "panel-move-to-back",
    "panel-align-left",
    "panel-align-right",
    "panel-align-bottom",
    "panel-align-top",
    "panel-center-horizontally",
    "panel-center-vertically",
    "panel-center-both",
};

}  // namespace

QPixmap PanelIconStrip() {
    // Must come before the lookups below, since unregistered resources would make each icon seem
    // absent.
    InitPanelResources();
    QImage strip(16 * kPanelIconCount, 16, QImage::Format_ARGB32_Premultiplied);
    strip.fill(Qt::transparent);
    QPainter painter(&strip);
    for (int i = 0; i < kPanelIconCount; ++i) {
        const QString path = QStringLiteral(":/icons/%1.svg").arg(QLatin1String(kIconNames[i]));
        // Skipping leaves the cell blank but keeps its place, so later icons hold their indexes.
        if (!QFile::exists(path)) continue;
        QSvgRenderer svg(path);
        svg.render(&painter, QRectF(16 * i, 0, 16, 16));
    }
    painter.end();
    return QPixmap::fromImage(strip);
}

QPixmap PanelIconCell(int index) {
    static const QPixmap strip = PanelIconStrip();
    if (index < 0 || index >= kPanelIconCount) return QPixmap();
    // Index 4 is cut from x = 64 to 79.
    return strip.copy(16 * index, 0, 16, 16);
}

void InstallPanelIconStrip() {
    // The comma expression ties the call to a static's initialisation, so it runs on the first
    // call only.
    static const bool installed = (CImageButton::SetIconStrip(PanelIconStrip()), true);
    (void)installed;
}

}  // namespace mirabel

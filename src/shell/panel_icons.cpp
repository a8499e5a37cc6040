#include "shell/panel_icons.h"

#include <QIcon>
#include <QPainter>

#include "controls/hover_button.h"
#include "shell/shell_icons.h"

namespace mirabel {

namespace {

// The icon files under :/icons/ by cell; null where a cell has none yet.
constexpr const char* kCellFiles[kPanelIconCount] = {
    "panel-new", "panel-duplicate", "panel-delete",    "panel-commands",
    "panel-eye", "panel-lock",      "panel-properties"};

QPixmap DrawStrip() {
    EnsureShellResources();
    QPixmap strip(16 * kPanelIconCount, 16);
    strip.fill(Qt::transparent);
    QPainter p(&strip);
    for (int i = 0; i < kPanelIconCount; ++i) {
        if (!kCellFiles[i]) continue;
        const QIcon icon(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(kCellFiles[i])));
        p.drawPixmap(16 * i, 0, icon.pixmap(16, 16));
    }
    return strip;
}

}  // namespace

const QPixmap& PanelIconStrip() {
    static const QPixmap strip = DrawStrip();
    return strip;
}

QPixmap PanelIconCell(int index) {
    if (index < 0 || index >= kPanelIconCount) return QPixmap();
    return PanelIconStrip().copy(16 * index, 0, 16, 16);
}

void InstallPanelIconStrip() { CImageButton::SetIconStrip(PanelIconStrip()); }

}  // namespace mirabel

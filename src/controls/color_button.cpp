/*
 * Implements a button that holds one colour as an integer, paints it as a swatch and changes it
 * through a drop-down. The constructor builds the menu from PaletteColors; a click on a palette
 * entry and an accepted colour from ChooseMore both end in SetColorRef. That method alone stores
 * the value, so the tooltip, the repaint and the colorChanged signal stay in step with it.
 */
#include "controls/color_button.h"

#include <QColorDialog>
#include <QGridLayout>
#include <QMenu>
#include <QPainter>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QToolButton>
#include <QWidgetAction>

#include <algorithm>

namespace mirabel {

// Red sits in the lowest byte, so 0x0066FF gives red 255, green 102, blue 0. Bits above the low 24
// are ignored.
QColor ColorFromRef(int colorRef) {
    const auto v = static_cast<unsigned>(colorRef);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

// The inverse of ColorFromRef; alpha is dropped.
int RefFromColor(const QColor& color) {
    return color.red() | (color.green() << 8) | (color.blue() << 16);
}

const QList<int>& CColorButton::PaletteColors() {
    // Eight columns: a grey ramp, then darker and lighter hues.
    static const QList<int> colors = [] {
        const QRgb rgb[] = {0x000000, 0x993300, 0x333300, 0x003300, 0x003366, 0x000080, 0x333399,
                            0x333333, 0x800000, 0xFF6600, 0x808000, 0x008000, 0x008080, 0x0000FF,
                            0x666699, 0x808080, 0xFF0000, 0xFF9900, 0x99CC00, 0x339966, 0x33CCCC,
                            0x3366FF, 0x800080, 0x969696, 0xFF00FF, 0xFFCC00, 0xFFFF00, 0x00FF00,
                            0x00FFFF, 0x00CCFF, 0x993366, 0xC0C0C0, 0xFF99CC, 0xFFCC99, 0xFFFF99,
                            0xCCFFCC, 0xCCFFFF, 0x99CCFF, 0xCC99FF, 0xFFFFFF};
        QList<int> out;
        // The table is written as 0xRRGGBB, so each entry has its bytes swapped here: 0x993300
        // becomes 0x003399.
        for (QRgb c : rgb) out.append(RefFromColor(QColor::fromRgb(c)));
        return out;
    }();
    return colors;
}

CColorButton::CColorButton(QWidget* parent) : QToolButton(parent) {
    setPopupMode(QToolButton::InstantPopup);
    setToolButtonStyle(Qt::ToolButtonIconOnly);
    choose_ = [](QWidget* p, const QColor& initial) { return QColorDialog::getColor(initial, p); };
    menu_ = new QMenu(this);
    auto* grid = new QWidget(menu_);
    auto* layout = new QGridLayout(grid);
    layout->setSpacing(2);
    layout->setContentsMargins(4, 4, 4, 4);
    const QList<int>& colors = PaletteColors();
    for (int i = 0; i < colors.size(); ++i) {
        auto* swatch = new QToolButton(grid);
        swatch->setFixedSize(18, 18);
        swatch->setAutoRaise(true);
        swatch->setObjectName(QStringLiteral("swatch%1").arg(i));
        QPixmap pix(12, 12);
        pix.fill(ColorFromRef(colors[i]));
        swatch->setIcon(QIcon(pix));
        swatch->setToolTip(ColorFromRef(colors[i]).name().toUpper());
        // Captured by value, because the click handler outlives the loop.
        const int ref = colors[i];
        connect(swatch, &QToolButton::clicked, this, [this, ref] {
            // A swatch is a widget inside the menu, not a menu entry, so its click does not close
            // the menu by itself.
            menu_->close();
            SetColorRef(ref);
        });
        // Entry 10 lands in row 1, column 2.
        layout->addWidget(swatch, i / 8, i % 8);
    }
    auto* gridAction = new QWidgetAction(menu_);
    gridAction->setDefaultWidget(grid);
    menu_->addAction(gridAction);
    menu_->addSeparator();
    QAction* more = menu_->addAction(QStringLiteral("More..."));
    connect(more, &QAction::triggered, this, &CColorButton::ChooseMore);
    setMenu(menu_);
}

// The top byte is cleared before the comparison. An unchanged colour returns without a signal, so
// a listener that sets the same colour again cannot start a loop.
void CColorButton::SetColorRef(int colorRef) {
    colorRef &= 0xFFFFFF;
    if (colorRef_ == colorRef) return;
    colorRef_ = colorRef;
    setToolTip(ColorFromRef(colorRef_).name().toUpper());
    update();
    emit colorChanged(colorRef_);
}

// An empty function is ignored, which keeps choose_ callable.
void CColorButton::SetChooser(ChooseColor choose) {
    if (choose) choose_ = std::move(choose);
}

void CColorButton::ChooseMore() {
    // A cancelled QColorDialog returns an invalid colour, and the button then keeps its own.
    const QColor chosen = choose_(window(), ColorFromRef(colorRef_));
    if (chosen.isValid()) SetColorRef(RefFromColor(chosen));
}

namespace {

// The swatch leaves 5 pixels on the left, 18 on the right (the arrow) and 4 above and below.
constexpr int kSwatchMarginX = 5 + 18;
constexpr int kSwatchMarginY = 4 + 4;

}  // namespace

QSize CColorButton::sizeHint() const {
    // A swatch three text lines wide and one high.
    const int line = fontMetrics().height();
    // With a text height of 16 the button is at least 23 + 48 = 71 wide and 8 + 16 = 24 high.
    const QSize button = QToolButton::sizeHint();
    return {std::max(button.width(), kSwatchMarginX + 3 * line),
            std::max(button.height(), kSwatchMarginY + line)};
}

QSize CColorButton::minimumSizeHint() const { return sizeHint(); }

void CColorButton::paintEvent(QPaintEvent*) {
    QStylePainter p(this);
    QStyleOptionToolButton option;
    initStyleOption(&option);
    // The style draws only the frame and arrow; the swatch takes the place of icon and text.
    option.icon = QIcon();
    option.text.clear();
    p.drawComplexControl(QStyle::CC_ToolButton, option);
    // The right edge moves by 5 - 23 = -18 and the bottom by 4 - 8 = -4, so a 71 x 24 button gets
    // a 48 x 16 swatch.
    const QRect swatch = rect().adjusted(5, 4, 5 - kSwatchMarginX, 4 - kSwatchMarginY);
    p.fillRect(swatch, ColorFromRef(colorRef_));
    p.setPen(palette().color(QPalette::Shadow));
    // A one-pixel outline reaches one pixel past the rectangle's width and height, hence the
    // shrink.
    p.drawRect(swatch.adjusted(0, 0, -1, -1));
}

}  // namespace mirabel

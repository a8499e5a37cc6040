/*
 * Paints flat buttons that gain a raised frame under the mouse and a sunken one when pressed. The
 * base class handles the hover state, background and frame, then calls the virtual DrawContent,
 * where subclasses draw an icon cell or a bitmap with text. LooksPressed is virtual too, which
 * lets a latched button stay sunken without being held down. Icon cells are cut from two pixmap
 * strips that are shared by the buttons of a class, so a strip has to be set before its icons can
 * appear.
 */
#include "controls/hover_button.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>

#include "platform/framework/control_id.h"

namespace mirabel {

namespace {

constexpr int kShade[3] = {82, 85, 82};  // red, green, blue

// Sign +1 lightens and -1 darkens. The clamp keeps channels in range: a green of 200 raised by 85
// stops at 255, and a red of 50 lowered by 82 stops at 0.
QColor Shifted(const QColor& c, int sign) {
    return QColor(std::clamp(c.red() + sign * kShade[0], 0, 255),
                  std::clamp(c.green() + sign * kShade[1], 0, 255),
                  std::clamp(c.blue() + sign * kShade[2], 0, 255));
}

// A double frame: top and left lines in topLeft, bottom and right in bottomRight, twice.
void DrawDoubleFrame(QPainter& p, QRect r, const QColor& topLeft, const QColor& bottomRight) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing, false);
    for (int ring = 0; ring < 2; ++ring) {
        p.setPen(topLeft);
        p.drawLine(r.topLeft(), r.topRight());
        p.drawLine(r.topLeft(), r.bottomLeft());
        // Drawn after the light lines, so the top right and bottom left corners, which both pairs
        // share, take this colour.
        p.setPen(bottomRight);
        p.drawLine(r.bottomLeft(), r.bottomRight());
        p.drawLine(r.topRight(), r.bottomRight());
        // The second ring lies one pixel inside the first, giving a frame two pixels thick.
        r.adjust(1, 1, -1, -1);
    }
    p.restore();
}

// The pixmap is a local static, built at the first call. A QPixmap at namespace scope would be
// constructed before the QApplication it needs.
QPixmap& IconStrip() {
    static QPixmap strip;
    return strip;
}

QPixmap& ImageStrip() {
    static QPixmap strip;
    return strip;
}

}  // namespace

QPixmap MaskedPixmap(const QImage& image, QRgb transparent) {
    QImage out = image.convertToFormat(QImage::Format_ARGB32);
    // Alpha is forced to opaque on both sides of the comparison, so a pixel matches by its colour
    // whatever its alpha. Matching pixels become 0, fully transparent; there is no tolerance for
    // near colours.
    const QRgb key = transparent | 0xFF000000u;
    for (int y = 0; y < out.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(out.scanLine(y));
        for (int x = 0; x < out.width(); ++x)
            if ((row[x] | 0xFF000000u) == key) row[x] = 0;
    }
    return QPixmap::fromImage(out);
}

CHoverButton::CHoverButton(QWidget* parent) : QPushButton(parent) {
    // One hand pointer for every hover button.
    setCursor(Qt::PointingHandCursor);
    setAttribute(Qt::WA_Hover);
    setFlat(true);
}

void CHoverButton::enterEvent(QEnterEvent* event) {
    QPushButton::enterEvent(event);
    hot_ = true;
    update();
}

void CHoverButton::leaveEvent(QEvent* event) {
    QPushButton::leaveEvent(event);
    hot_ = false;
    update();
}

bool CHoverButton::LooksPressed() const { return isDown(); }

void CHoverButton::paintEvent(QPaintEvent*) {
    ++paintCount_;
    QPainter p(this);
    const QColor face = palette().color(QPalette::Button);
    const QRect r = rect().adjusted(0, 0, -1, -1);
    p.fillRect(rect(), face);
    // Pressed is tested before hover, since a button held down normally has the mouse over it.
    // Swapping the light and dark tones turns the raised frame into a sunken one. A disabled
    // button gets no hover frame.
    if (LooksPressed())
        DrawDoubleFrame(p, r, Shifted(face, -1), Shifted(face, +1));
    else if (hot_ && isEnabled())
        DrawDoubleFrame(p, r, Shifted(face, +1), Shifted(face, -1));
    // Comes last, so the content lies over the background and the frame.
    DrawContent(p);
}

void CHoverButton::DrawContent(QPainter& p) {
    p.setPen(
        palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter, text());
}

CImageButton::CImageButton(QWidget* parent) : CHoverButton(parent) {}

void CImageButton::SetIconStrip(const QPixmap& strip) { IconStrip() = strip; }

void CImageButton::SetIcon(int index) {
    if (index_ == index) return;
    index_ = index;
    update();
}

void CImageButton::DrawContent(QPainter& p) {
    const QPixmap& strip = IconStrip();
    // Draws nothing unless the whole cell lies inside the strip. A strip 64 pixels wide holds
    // indexes 0 to 3; index 4 would need 80 pixels.
    if (index_ < 0 || strip.isNull() || (index_ + 1) * 16 > strip.width()) return;
    // The copy is a separate pixmap, so greying it for a disabled button leaves the shared strip
    // untouched. A strip lower than 16 pixels gives a lower cell, which is still centred below.
    QPixmap cell = strip.copy(index_ * 16, 0, 16, std::min(16, strip.height()));
    if (!isEnabled()) {
        // The style reads the palette from the option; it must not be null.
        QStyleOption option;
        option.initFrom(this);
        cell = style()->generatedIconPixmap(QIcon::Disabled, cell, &option);
    }
    const QPoint at((width() - cell.width()) / 2, (height() - cell.height()) / 2);
    p.drawPixmap(at, cell);
}

CLatchedBitmapButton::CLatchedBitmapButton(QWidget* parent) : CHoverButton(parent) {
    connect(this, &QPushButton::clicked, this, &CLatchedBitmapButton::OnClicked);
}

void CLatchedBitmapButton::SetBitmap(const QPixmap& bitmap) {
    // Pixels of exactly this colour in the given bitmap become transparent, so the button face and
    // its hover state show through.
    bitmap_ = MaskedPixmap(bitmap.toImage(), qRgb(236, 233, 216));
    update();
}

void CLatchedBitmapButton::SetLatched(bool latched) {
    if (latched_ == latched) return;
    latched_ = latched;
    update();
}

// The latch counts as pressed, so the sunken frame remains after the mouse is released.
bool CLatchedBitmapButton::LooksPressed() const { return latched_ || isDown(); }

// While latched, the press does not reach QPushButton, so the button neither goes down nor emits
// clicked. Accepting the event keeps it from passing to the parent widget.
void CLatchedBitmapButton::mousePressEvent(QMouseEvent* event) {
    if (latched_) {
        event->accept();
        return;
    }
    CHoverButton::mousePressEvent(event);
}

void CLatchedBitmapButton::mouseReleaseEvent(QMouseEvent* event) {
    if (latched_) {
        event->accept();
        return;
    }
    CHoverButton::mouseReleaseEvent(event);
}

// Blocks the keys that could press the button from the keyboard while latched. Other keys, such as
// Tab, still go to the base class.
void CLatchedBitmapButton::keyPressEvent(QKeyEvent* event) {
    if (latched_ && (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return ||
                     event->key() == Qt::Key_Enter)) {
        event->accept();
        return;
    }
    CHoverButton::keyPressEvent(event);
}

// The latch is tested again because a click made from code does not pass through the mouse and key
// handlers. Emitting the signal does not latch the button; that takes a call to SetLatched.
void CLatchedBitmapButton::OnClicked() {
    if (latched_ || !ReportsLatchClick()) return;
    update();
    emit latchClicked(ControlId(this));
}

void CLatchedBitmapButton::DrawContent(QPainter& p) {
    // The bitmap starts 6 pixels from the top and the text follows directly below. With a bitmap
    // 32 pixels high the text starts at 38, without one at 6.
    int y = 6;
    if (!bitmap_.isNull()) {
        p.drawPixmap((width() - bitmap_.width()) / 2, y, bitmap_);
        y += bitmap_.height();
    }
    if (!text().isEmpty()) {
        p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled,
                                 QPalette::ButtonText));
        p.drawText(QRect(0, y, width(), height() - y), Qt::AlignHCenter | Qt::AlignTop, text());
    }
}

CImageListButton::CImageListButton(QWidget* parent) : CLatchedBitmapButton(parent) {}

// Replaces the strip for the whole class, not for one button. Light grey pixels become
// transparent.
void CImageListButton::SetImageStrip(const QImage& strip) {
    ImageStrip() = MaskedPixmap(strip, qRgb(0xC0, 0xC0, 0xC0));
}

void CImageListButton::SetImage(int index) {
    if (index_ == index) return;
    index_ = index;
    update();
}

void CImageListButton::DrawContent(QPainter& p) {
    const QPixmap& strip = ImageStrip();
    if (index_ < 0 || strip.isNull() || (index_ + 1) * 16 > strip.width()) return;
    // Cells are 16 wide but 15 high, unlike those of CImageButton. In a 24 by 23 button the cell
    // is drawn at (4, 4).
    const QPixmap cell = strip.copy(index_ * 16, 0, 16, 15);
    p.drawPixmap((width() - 16) / 2, (height() - 15) / 2, cell);
}

}  // namespace mirabel

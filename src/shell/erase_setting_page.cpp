/*
 * Builds the settings page shared by the eraser and the pencil, with the eraser flag choosing
 * which group of AppSettings fields it edits. The constructor binds references to those fields,
 * lays out three numeric rows and two pairs of picture buttons, and adds a check box for the
 * pencil. ButtonPair draws its icons through GlyphIcon and reports a choice through a callback,
 * which writes straight into the settings, so there is no separate apply step here.
 */
#include "shell/erase_setting_page.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QSpinBox>
#include <QToolButton>
#include <QVBoxLayout>

#include "controls/digit_edit.h"
#include "platform/settings/settings.h"
#include "shell/page_fields.h"

namespace mirabel {

namespace {

enum class Glyph { Freehand, Straight, Round, Square };

QIcon GlyphIcon(Glyph glyph) {
    QPixmap pixmap(20, 20);
    // A new pixmap has undefined contents, so it is cleared before drawing; otherwise stray pixels
    // could show around the glyph.
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::black, 2, Qt::SolidLine, Qt::RoundCap));
    switch (glyph) {
        case Glyph::Freehand: {
            QPainterPath path(QPointF(3, 14));
            path.cubicTo(7, 2, 12, 20, 17, 6);
            p.drawPath(path);
            break;
        }
        case Glyph::Straight:
            p.drawLine(QPointF(3, 16), QPointF(17, 4));
            break;
        case Glyph::Round:
            p.setBrush(Qt::black);
            p.drawEllipse(QPointF(10, 10), 6, 6);
            break;
        case Glyph::Square:
            p.setBrush(Qt::black);
            p.drawRect(QRectF(4, 4, 12, 12));
            break;
    }
    return QIcon(pixmap);
}

// Two picture buttons that behave as a pair of radio buttons: pressing the one that is up
// writes the setting and swaps them; pressing the one that is down does nothing.
QGroupBox* ButtonPair(QWidget* parent, const QString& title, const char* firstName,
                      Glyph firstGlyph, const char* secondName, Glyph secondGlyph, bool firstDown,
                      std::function<void(bool)> writeFirst) {
    auto* box = new QGroupBox(title, parent);
    auto* row = new QHBoxLayout(box);
    // The group, like the layout and the buttons, is a child of the box and is destroyed with it.
    auto* group = new QButtonGroup(box);
    group->setExclusive(true);
    auto make = [&](const char* name, Glyph glyph, bool down) {
        auto* b = new QToolButton(box);
        b->setObjectName(QString::fromLatin1(name));
        b->setIcon(GlyphIcon(glyph));
        b->setCheckable(true);
        // Set before the signal is connected below, so showing the stored state does not write the
        // setting back.
        b->setChecked(down);
        b->setAutoRaise(true);
        group->addButton(b);
        row->addWidget(b);
        return b;
    };
    QToolButton* first = make(firstName, firstGlyph, firstDown);
    make(secondName, secondGlyph, !firstDown);
    QObject::connect(group, &QButtonGroup::buttonToggled, box,
                     [first, writeFirst](QAbstractButton* b, bool on) {
                         // A swap toggles both buttons, one off and one on. Acting only on the one
                         // switched on makes it a single write, with true when that is the first
                         // button.
                         if (on) writeFirst(b == first);
                     });
    return box;
}

}  // namespace

CEraseSettingPage::CEraseSettingPage(AppSettings& settings, bool eraser, QWidget* parent)
    : QWidget(parent), settings_(settings), eraser_(eraser) {
    setObjectName(eraser ? QStringLiteral("eraserPage") : QStringLiteral("pencilPage"));
    AppSettings& s = settings_;
    // Picks the fields once, so that the code below is the same for both tools.
    std::int32_t& transparency = eraser ? s.EraseTransparence : s.LineOpacity;
    std::int32_t& width = eraser ? s.EraseLineWidth : s.PaintLineWidth;
    std::int32_t& smooth = eraser ? s.EraseSmoothDegree : s.LineSmoothDegree;
    std::int32_t& beeline = eraser ? s.EraseBeeline : s.PaintBeeline;
    std::int32_t& roundCap = eraser ? s.EraseRoundCap : s.PaintRoundCap;

    // Created without a parent; addLayout on the page's main layout takes ownership later. The
    // same holds for the row of button pairs.
    auto* grid = new QGridLayout;
    AddSettingRow(grid, 0, this, QStringLiteral("Transparency:"), "transparency", 0, 255,
                  transparency);
    AddSettingRow(grid, 1, this, QStringLiteral("Width:"), "width", 1, 50, width);
    AddSettingRow(grid, 2, this, QStringLiteral("Smooth:"), "smooth", 0, 100, smooth);

    // The callbacks run long after the constructor has returned, so they copy pointers to the
    // fields instead of capturing the local references. The fields must therefore outlive the
    // buttons.
    std::int32_t* beelineValue = &beeline;
    std::int32_t* capValue = &roundCap;
    // The two pairs read their fields in opposite senses: here zero means the first button, while
    // for the cap nonzero does. With both fields at 0, the freehand and square cap buttons start
    // down.
    auto* type = ButtonPair(this, QStringLiteral("Type"), "freehand", Glyph::Freehand, "straight",
                            Glyph::Straight, beeline == 0,
                            [beelineValue](bool freehand) { *beelineValue = freehand ? 0 : 1; });
    auto* cap = ButtonPair(this, QStringLiteral("Cap"), "roundCap", Glyph::Round, "squareCap",
                           Glyph::Square, roundCap != 0,
                           [capValue](bool round) { *capValue = round ? 1 : 0; });
    auto* pairs = new QHBoxLayout;
    pairs->addWidget(type);
    pairs->addWidget(cap);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(pairs);
    if (!eraser) {
        // Only the pencil may paint beyond the object's opaque pixels.
        auto* frame = new QGroupBox(this);
        auto* inner = new QVBoxLayout(frame);
        auto* allow = new QCheckBox(QStringLiteral("Allow paint transparent areas"), frame);
        allow->setObjectName(QStringLiteral("allowTransparent"));
        allow->setChecked(s.AllowPaintTransparence != 0);
        inner->addWidget(allow);
        // Connected after setChecked, so opening the page leaves the stored value alone. The page
        // is the context object, so the connection ends when the page is destroyed.
        connect(allow, &QCheckBox::toggled, this,
                [this](bool on) { settings_.AllowPaintTransparence = on ? 1 : 0; });
        layout->addWidget(frame);
    }
    // Takes up spare height so that the controls stay together at the top.
    layout->addStretch(1);
}

}  // namespace mirabel

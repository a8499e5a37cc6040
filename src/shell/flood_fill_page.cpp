/*
 * Lays out two number fields and two check boxes over the flood fill's settings and connects each
 * to its own field. The page stores no reference of its own: the callbacks carry the pointer, and
 * each edit lands in the settings at once. The settings object must therefore outlive the page.
 */
#include "shell/flood_fill_page.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

#include "controls/digit_edit.h"
#include "platform/settings/settings.h"
#include "shell/page_fields.h"

namespace mirabel {

CFloodFillSettingPage::CFloodFillSettingPage(AppSettings& settings, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("floodFillPage"));
    // A pointer, so that the callbacks can capture it by value and keep it after the constructor
    // returns.
    AppSettings* s = &settings;
    auto* grid = new QGridLayout;
    const DigitField opacity = MakeDigitField(this, "transparency", 0, 255, s->FloodOpacity,
                                              [s](int v) { s->FloodOpacity = v; });
    const DigitField similarity = MakeDigitField(this, "similarity", 0, 255, s->FloodSimilarity,
                                                 [s](int v) { s->FloodSimilarity = v; });
    grid->addWidget(new QLabel(QStringLiteral("Transparency:"), this), 0, 0);
    grid->addWidget(opacity.edit, 0, 1);
    grid->addWidget(opacity.spin, 0, 2);
    grid->addWidget(new QLabel(QStringLiteral("Similarity:"), this), 1, 0);
    grid->addWidget(similarity.edit, 1, 1);
    grid->addWidget(similarity.spin, 1, 2);

    auto* connected = new QCheckBox(QStringLiteral("Only fill connected pixels."), this);
    connected->setObjectName(QStringLiteral("connected"));
    // Set before the connection is made. The other way round, a stored value of 2 would check the
    // box, send toggled and be rewritten as 1 merely by opening the page.
    connected->setChecked(s->FloodAdjacentArea != 0);
    connect(connected, &QCheckBox::toggled, this,
            [s](bool on) { s->FloodAdjacentArea = on ? 1 : 0; });
    auto* transparent = new QCheckBox(QStringLiteral("Allow painting on transparent areas."), this);
    transparent->setObjectName(QStringLiteral("transparentAreas"));
    transparent->setChecked(s->FloodTransparence != 0);
    // The setting is an integer used as a flag: any non-zero value shows as checked, but the box
    // itself writes only 1 or 0.
    connect(transparent, &QCheckBox::toggled, this,
            [s](bool on) { s->FloodTransparence = on ? 1 : 0; });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addWidget(connected);
    layout->addWidget(transparent);
    layout->addStretch(1);
}

}  // namespace mirabel

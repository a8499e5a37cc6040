// The flood fill's page of the options panel: the fill's transparency and colour tolerance,
// whether only connected pixels are filled, and whether a click on a transparent spot fills.
#pragma once

#include <QWidget>

namespace mirabel {

struct AppSettings;

class CFloodFillSettingPage : public QWidget {
    Q_OBJECT
public:
    explicit CFloodFillSettingPage(AppSettings& settings, QWidget* parent = nullptr);
};

}  // namespace mirabel

// The line page of the options panel, in two instances: the eraser's and the pencil's. Every
// field, button pair and check box writes its setting at once; the tools read the settings when
// they act.
#pragma once

#include <QWidget>

namespace mirabel {

struct AppSettings;

class CEraseSettingPage : public QWidget {
    Q_OBJECT
public:
    // eraser: the page edits the eraser's settings, else the pencil's.
    CEraseSettingPage(AppSettings& settings, bool eraser, QWidget* parent = nullptr);

    bool servesEraser() const { return eraser_; }

private:
    AppSettings& settings_;
    bool eraser_;
};

}  // namespace mirabel

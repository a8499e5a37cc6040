// The shape tools' page of the options panel: the new object's transparency, the outline
// width, the corner rounding (rectangle only), whether the shape has an interior, and solid
// colours or one of five gradients. Every change is written into the settings at once.
#pragma once

#include <QWidget>

#include <array>

class QButtonGroup;
class QCheckBox;
class QSpinBox;
class QToolButton;

namespace mirabel {

struct AppSettings;
class CDigitEdit;

class CShapeSettingPage : public QWidget {
    Q_OBJECT
public:
    explicit CShapeSettingPage(AppSettings& settings, QWidget* parent = nullptr);

    // The options panel's parameter: whether the round-corner field and its arrows are enabled.
    void SetCornerEnabled(bool on);

    QCheckBox* gradientBox() const { return gradient_; }
    QToolButton* modeButton(int mode) const { return modes_[mode - 1]; }  // mode 1..5

private:
    void SetGradient(bool on);

    AppSettings& settings_;
    CDigitEdit* corner_ = nullptr;
    QSpinBox* cornerSpin_ = nullptr;
    QCheckBox* gradient_ = nullptr;
    QButtonGroup* group_ = nullptr;
    std::array<QToolButton*, 5> modes_{};
};

}  // namespace mirabel

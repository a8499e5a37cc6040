// One parameter of an effect dialog: a horizontal slider, a range edit and a spin with the same
// range, kept in step. The dialog previews when `committed` fires: at the end of a slider move
// (mouse released, key released, wheel settled), at the end of a spin action, and at once when
// the edit reports an accepted value.
#pragma once

#include <QObject>

#include "document/dialog_fields.h"

class QSlider;
class QSpinBox;
class QTimer;
class QWidget;

namespace mirabel {

class CRangeEdit;

// Whether moving the slider also moves the spin (most dialogs) or only rewrites the edit's text
// (the RGB dialog, whose spins keep their position until used).
enum class SpinFollow { Slider, EditOnly };

class ParamControl : public QObject {
    Q_OBJECT
public:
    // tick 0 makes a control without a slider (the emboss and rotate angles).
    ParamControl(QWidget* parent, int id, int minimum, int maximum, int start, int tick,
                 SpinFollow follow = SpinFollow::Slider);

    QSlider* slider() const { return slider_; }
    CRangeEdit* edit() const { return field_.edit; }
    QSpinBox* spin() const { return field_.spin; }

    // The parameter's current value: the slider position, or the edit's value without a slider.
    int value() const { return value_; }
    // Shows a value in every part without committing it.
    void SetValue(int value);
    void SetEnabled(bool enabled);

signals:
    void committed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void OnSliderMoved(int position);
    void OnSpinMoved(int position);
    void OnEditReported(int value);

    QSlider* slider_ = nullptr;
    RangeField field_;
    QTimer* wheelSettle_ = nullptr;
    SpinFollow follow_;
    int value_ = 0;
};

}  // namespace mirabel

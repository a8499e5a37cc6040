// The "Emboss" dialog: elevation, weight and the azimuth (four directions or a custom angle).
// It previews once as it opens.
#pragma once

#include "effects/dialogs/transform_dlg.h"

class QRadioButton;

namespace mirabel {

class CEmbossDialog : public CTransformDlg {
    Q_OBJECT
public:
    enum class Azimuth { Right = 0, Up = 1, Left = 2, Down = 3, Custom = 4 };

    CEmbossDialog(CMirabelDoc& doc, QWidget* mainWindow);

    ParamControl* elevation() const { return elevation_; }
    ParamControl* weight() const { return weight_; }
    ParamControl* angle() const { return angle_; }
    QRadioButton* azimuthButton(Azimuth which) const { return azimuth_[int(which)]; }
    Azimuth azimuth() const { return chosen_; }

protected:
    void Preview() override;
    void OnOk() override;
    std::vector<int> Parameters() const override;
    void Started() override;

private:
    void Choose(Azimuth which);
    Effect Kernel() const;

    ParamControl* elevation_ = nullptr;
    ParamControl* weight_ = nullptr;
    ParamControl* angle_ = nullptr;
    QRadioButton* azimuth_[5] = {};
    Azimuth chosen_ = Azimuth::Right;
};

}  // namespace mirabel

// The "Adjust HSL" dialog: hue (-180..180), saturation and lightness (-100..100).
#pragma once

#include <array>

#include "effects/dialogs/transform_dlg.h"

namespace mirabel {

// Keeps its three controls in one array whose order is shared by the effect, the parameter list
// and the OK test.
class CAdjustHSLDialog : public CTransformDlg {
    Q_OBJECT
public:
    CAdjustHSLDialog(CMirabelDoc& doc, QWidget* mainWindow);

    // Index 0 is hue, 1 saturation, 2 lightness; i is not range-checked.
    ParamControl* parameter(int i) const { return params_[i]; }

protected:
    void Preview() override;
    void OnOk() override;
    std::vector<int> Parameters() const override;

private:
    Effect Adjustment() const;

    std::array<ParamControl*, 3> params_{};
};

}  // namespace mirabel

// The "Adjust BC" dialog: brightness (-255..255) and contrast (-127..127).
#pragma once

#include <array>

#include "effects/dialogs/transform_dlg.h"

namespace mirabel {

// Keeps its two controls in a fixed order that the preview, the commit and the parameter list all
// share.
class CAdjustBCDialog : public CTransformDlg {
    Q_OBJECT
public:
    CAdjustBCDialog(CMirabelDoc& doc, QWidget* mainWindow);

    // Index 0 is brightness and 1 is contrast; i is not range-checked.
    ParamControl* parameter(int i) const { return params_[i]; }

protected:
    void Preview() override;
    void OnOk() override;
    std::vector<int> Parameters() const override;

private:
    Effect Adjustment() const;

    std::array<ParamControl*, 2> params_{};
};

}  // namespace mirabel

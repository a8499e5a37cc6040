// The "Adjust RGB" dialog: red, green and blue shifts from -255 to 255. Moving a slider rewrites
// only its edit box; each spin keeps its position until it is used.
#pragma once

#include <array>

#include "effects/dialogs/transform_dlg.h"

namespace mirabel {

class CAdjustRGBDialog : public CTransformDlg {
    Q_OBJECT
public:
    CAdjustRGBDialog(CMirabelDoc& doc, QWidget* mainWindow);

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

// The "Sunspot" dialog: the light point (percent of the width from the left, of the height from
// the bottom) and the brightness it adds. It previews once as it opens; OK always records.
#pragma once

#include "effects/dialogs/transform_dlg.h"

namespace mirabel {

class CSunspotDialog : public CTransformDlg {
    Q_OBJECT
public:
    CSunspotDialog(CMirabelDoc& doc, QWidget* mainWindow);

    ParamControl* horizontal() const { return horizontal_; }
    ParamControl* vertical() const { return vertical_; }
    ParamControl* brightness() const { return brightness_; }

protected:
    void Preview() override;
    void OnOk() override;
    std::vector<int> Parameters() const override;
    void Started() override;

private:
    Effect Kernel() const;

    ParamControl* horizontal_ = nullptr;
    ParamControl* vertical_ = nullptr;
    ParamControl* brightness_ = nullptr;
};

}  // namespace mirabel

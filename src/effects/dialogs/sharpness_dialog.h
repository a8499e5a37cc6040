// The "Sharpness" dialog: one amount from 0 to 255; 0 means no change.
#pragma once

#include "effects/dialogs/transform_dlg.h"

namespace mirabel {

class CSharpnessDialog : public CTransformDlg {
    Q_OBJECT
public:
    CSharpnessDialog(CMirabelDoc& doc, QWidget* mainWindow);

    ParamControl* amount() const { return amount_; }

protected:
    void Preview() override;
    void OnOk() override;
    std::vector<int> Parameters() const override;

private:
    Effect Kernel() const;

    ParamControl* amount_ = nullptr;
};

}  // namespace mirabel

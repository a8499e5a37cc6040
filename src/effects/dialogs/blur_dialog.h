// The "Blur" dialog, also opened as "Gaussian Blur": one size from 1 to 50; sizes of 2 or less
// show the objects unchanged.
#pragma once

#include "effects/dialogs/transform_dlg.h"

namespace mirabel {

class CBlurDialog : public CTransformDlg {
    Q_OBJECT
public:
    CBlurDialog(CMirabelDoc& doc, QWidget* mainWindow, bool gaussian);

    ParamControl* size() const { return size_; }
    bool gaussian() const { return gaussian_; }

protected:
    void Preview() override;
    void OnOk() override;
    std::vector<int> Parameters() const override;

private:
    Effect Kernel() const;

    ParamControl* size_ = nullptr;
    bool gaussian_;
};

}  // namespace mirabel

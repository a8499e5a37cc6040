// The "Resize Image" dialog: the new canvas size in pixels or in percent of the old one, with
// the four boxes coupled through ResizeCoupling.
#pragma once

#include <QDialog>

#include "document/dialog_fields.h"
#include "document/resize_coupling.h"

class QCheckBox;
class QRadioButton;

namespace mirabel {

class CResizeDialog : public QDialog {
    Q_OBJECT
public:
    CResizeDialog(int w0, int h0, bool keepRatio, QWidget* parent = nullptr);

    int newWidth() const { return coupling_.width(); }
    int newHeight() const { return coupling_.height(); }
    bool keepRatio() const { return coupling_.keepRatio(); }
    const ResizeCoupling& coupling() const { return coupling_; }

    const RangeField& field(ResizeField which) const;
    QRadioButton* pixelsButton() const { return pixels_; }
    QRadioButton* percentButton() const { return percent_; }
    QCheckBox* ratioBox() const { return ratio_; }

    // A box committed (or its spin moved to) a value.
    void Commit(ResizeField which, int value);

private:
    void ShowValues();
    void UsePercent(bool percent);

    ResizeCoupling coupling_;
    RangeField fields_[4];
    QRadioButton* pixels_ = nullptr;
    QRadioButton* percent_ = nullptr;
    QCheckBox* ratio_ = nullptr;
};

}  // namespace mirabel

// The "New Image" dialog: the size of the new picture and its initial appearance, a plain colour
// or transparent. It opens with the settings and writes the choice back into them on OK.
#pragma once

#include <QDialog>

#include "document/dialog_fields.h"

class QRadioButton;

namespace mirabel {

struct AppSettings;
class CColorButton;

class CNewImageDialog : public QDialog {
    Q_OBJECT
public:
    explicit CNewImageDialog(AppSettings& settings, QWidget* parent = nullptr);

    const RangeField& widthField() const { return width_; }
    const RangeField& heightField() const { return height_; }
    QRadioButton* simpleColorButton() const { return simple_; }
    QRadioButton* transparentButton() const { return transparent_; }
    CColorButton* colorButton() const { return color_; }

    void accept() override;

private:
    AppSettings& settings_;
    RangeField width_;
    RangeField height_;
    QRadioButton* simple_ = nullptr;
    QRadioButton* transparent_ = nullptr;
    CColorButton* color_ = nullptr;
};

}  // namespace mirabel

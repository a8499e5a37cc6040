// The colour picker's page of the options panel: a swatch and the red, green, blue and
// transparency values of the colour under the pointer. Display only.
#pragma once

#include <QWidget>

#include <cstdint>

class QLineEdit;

namespace mirabel {

class CPickColorPage : public QWidget {
    Q_OBJECT
public:
    explicit CPickColorPage(QWidget* parent = nullptr);

    // A sampled colour, 0xAARRGGBB: the transparency shown is 255 - alpha; a fully transparent
    // sample empties the channel fields and shows no colour.
    void ShowColor(std::uint32_t pixel);
    // The swatch's colour; invalid for no colour.
    QColor swatchColor() const { return swatch_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* swatchArea_ = nullptr;
    QLineEdit* red_ = nullptr;
    QLineEdit* green_ = nullptr;
    QLineEdit* blue_ = nullptr;
    QLineEdit* transparent_ = nullptr;
    QColor swatch_;
};

}  // namespace mirabel

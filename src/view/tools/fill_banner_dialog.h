// The "Fill Banner" dialog: a single colour, or a gradient between two colours (with a button
// that swaps them) in one of the five gradient modes.
#pragma once

#include <QDialog>

#include <cstdint>

class QAbstractButton;
class QButtonGroup;
class QRadioButton;
class QWidget;

namespace mirabel {

class CColorButton;

struct BannerFill {
    int mode = 0;  // 0 single colour, 1..5 gradient mode
    std::uint32_t single = 0, start = 0xFFFFFF, end = 0;
    bool operator==(const BannerFill&) const = default;
};

class CFillBannerDialog : public QDialog {
    Q_OBJECT
public:
    CFillBannerDialog(const BannerFill& fill, QWidget* parent = nullptr);

    // What the dialog shows now.
    BannerFill fill() const;

    QRadioButton* singleButton() const { return single_; }
    QRadioButton* gradientButton() const { return gradient_; }
    CColorButton* singleColor() const { return singleColor_; }
    CColorButton* startColor() const { return start_; }
    CColorButton* endColor() const { return end_; }
    QAbstractButton* swapButton() const { return swap_; }
    // The button of gradient mode 1..5.
    QAbstractButton* modeButton(int mode) const;

private:
    void ShowKind();

    QRadioButton* single_ = nullptr;
    QRadioButton* gradient_ = nullptr;
    CColorButton* singleColor_ = nullptr;
    CColorButton* start_ = nullptr;
    CColorButton* end_ = nullptr;
    QAbstractButton* swap_ = nullptr;
    QButtonGroup* modes_ = nullptr;
    QWidget* singlePage_ = nullptr;
    QWidget* gradientPage_ = nullptr;
    int lastMode_ = 1;
};

}  // namespace mirabel

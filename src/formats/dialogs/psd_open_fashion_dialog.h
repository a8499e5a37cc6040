// The question asked before a layered PSD file opens: its layers as objects, or the composite
// image as one; "Show this tip next time" switched off stops the question.
#pragma once

#include <QDialog>

#include <functional>

#include "formats/psd.h"

class QCheckBox;
class QRadioButton;

namespace mirabel {

class CPsdOpenFashionDialog : public QDialog {
    Q_OBJECT
public:
    explicit CPsdOpenFashionDialog(const PsdOpenSettings& settings, QWidget* parent = nullptr);

    // The answers as the dialog shows them.
    PsdOpenSettings answers() const;
    QRadioButton* layersButton() const { return layers_; }
    QRadioButton* compositeButton() const { return composite_; }
    QCheckBox* showTipBox() const { return showTip_; }

private:
    QRadioButton* layers_ = nullptr;
    QRadioButton* composite_ = nullptr;
    QCheckBox* showTip_ = nullptr;
};

// The import's question in the window: the dialog above, its answers stored on OK.
class PsdOpenQuestion : public PsdOpenChoice {
public:
    explicit PsdOpenQuestion(std::function<QWidget*()> parent) : parent_(std::move(parent)) {}
    bool Ask(PsdOpenSettings& settings) override;

private:
    std::function<QWidget*()> parent_;
};

}  // namespace mirabel

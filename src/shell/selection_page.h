// The selection tools' page of the options panel: the magic wand's "Similarity:" (0..255,
// typed or stepped with the spin arrows) and "Only connected pixels". Both write the settings
// at once; they are disabled for the rectangle, ellipse and lasso tools.
#pragma once

#include <QWidget>

class QCheckBox;
class QToolButton;

namespace mirabel {

struct AppSettings;
class CDigitEdit;

class CSelectionPage : public QWidget {
    Q_OBJECT
public:
    explicit CSelectionPage(AppSettings& settings, QWidget* parent = nullptr);

    // The options panel's parameter: whether the wand's controls are enabled.
    void SetSimilarityEnabled(bool on);

    CDigitEdit* similarityField() const { return similarity_; }
    QToolButton* upButton() const { return up_; }
    QToolButton* downButton() const { return down_; }
    QCheckBox* connectedBox() const { return connected_; }

private:
    void Step(int delta);

    AppSettings& settings_;
    CDigitEdit* similarity_ = nullptr;
    QToolButton* up_ = nullptr;
    QToolButton* down_ = nullptr;
    QCheckBox* connected_ = nullptr;
};

}  // namespace mirabel

// The Preferences dialog: the undo depth, how layered PSD files open and the colour that fills
// transparent areas on export. OK stores the three values; Cancel keeps the old ones.
#pragma once

#include <QDialog>

class QLineEdit;
class QRadioButton;
class QToolButton;

namespace mirabel {

struct AppSettings;
class CColorButton;

class CPreferencesDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kMinUndo = 1;
    static constexpr int kMaxUndo = 1000;

    explicit CPreferencesDlg(AppSettings& settings, QWidget* parent = nullptr);

    QLineEdit* undoEdit() const { return undoEdit_; }
    QRadioButton* layersRadio() const { return layers_; }
    QRadioButton* compositeRadio() const { return composite_; }
    CColorButton* colorButton() const { return color_; }

    // Checks the fields and stores them; false (and a message) when the undo depth is refused.
    bool Apply();
    void accept() override;

    // The message shown for a refused undo depth; replaceable so tests need no modal box.
    using ShowError = std::function<void(QWidget*, const QString&)>;
    void SetShowError(ShowError show);

private:
    void Step(int delta);

    AppSettings& settings_;
    QLineEdit* undoEdit_ = nullptr;
    QRadioButton* layers_ = nullptr;
    QRadioButton* composite_ = nullptr;
    CColorButton* color_ = nullptr;
    ShowError showError_;
};

}  // namespace mirabel

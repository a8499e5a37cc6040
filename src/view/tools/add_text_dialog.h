// The "Add Text" dialog: a rich-text box whose characters each keep their face, size, bold,
// italic, outline, baseline shift and spacing, with the banner's line spacing, alignment,
// vertical layout, smoothing, fill and transparency. After every change it hands the text's runs
// and the choices to its preview sink, which shows the banner on the view.
#pragma once

#include <QDialog>
#include <QTimer>

#include <functional>
#include <memory>
#include <vector>

#include "document/dialog_fields.h"
#include "platform/banner/banner_render.h"
#include "view/tools/banner_choice.h"

class QAbstractButton;
class QCheckBox;
class QComboBox;
class QFontComboBox;
class QPushButton;
class QSlider;
class QTextCharFormat;
class QTextEdit;
class QToolButton;

namespace mirabel {

// A numeric field of the dialog: a range edit with spin arrows and, optionally, a slider. A
// slider move writes its value into the box and reports it once the thumb is released (or at
// once when moved by a step); a spin step moves the slider too; a number typed into the box is
// reported when the box accepts it, and the slider stays where it was.
class BannerNumber {
public:
    BannerNumber(QWidget* parent, int id, int minimum, int maximum, int value, int sliderStep);

    int value() const { return value_; }
    // Shows a value without reporting it.
    void Show(int value);
    void OnChange(std::function<void(int)> changed) { changed_ = std::move(changed); }

    CRangeEdit* edit() const { return field_.edit; }
    QSpinBox* spin() const { return field_.spin; }
    QSlider* slider() const { return slider_; }

private:
    void Report(int value);

    RangeField field_;
    QSlider* slider_ = nullptr;
    int value_ = 0;
    std::function<void(int)> changed_;
};

class CAddTextDialog : public QDialog {
    Q_OBJECT
public:
    // runs is null when the box holds no text.
    using PreviewSink =
        std::function<void(const std::vector<TextRun>* runs, const BannerChoice& choice)>;

    CAddTextDialog(const BannerChoice& choice, QWidget* parent = nullptr);
    ~CAddTextDialog() override;

    void SetPreviewSink(PreviewSink sink) { preview_ = std::move(sink); }
    // The choices the dialog shows now, and the text's runs.
    BannerChoice choice() const;
    std::vector<TextRun> runs() const;

    QTextEdit* textBox() const { return text_; }
    QFontComboBox* fontList() const { return font_; }
    QComboBox* sizeList() const { return size_; }
    QToolButton* boldButton() const { return bold_; }
    QToolButton* italicButton() const { return italic_; }
    QToolButton* outlineButton() const { return outline_; }
    QToolButton* alignButton(BannerAlign align) const;
    QCheckBox* verticalBox() const { return vertical_; }
    QCheckBox* smoothBox() const { return smooth_; }
    QPushButton* fillButton() const { return fill_; }
    BannerNumber& lineField() const { return *line_; }
    BannerNumber& baselineField() const { return *baseline_; }
    BannerNumber& characterField() const { return *character_; }
    BannerNumber& transparentField() const { return *transparent_; }

    // Shows the format at the text box's selection in the font controls (the dialog does this
    // twice a second while the box has the focus, and whenever the caret's format changes).
    void ShowCaretFormat();
    // Renders the preview again.
    void Rerender();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void ApplyFormat(const QTextCharFormat& format);
    void SetAlign(BannerAlign align);
    void DrawAlignIcons();
    void FillSizes(const QString& face, int keep);
    void ChooseFill();

    BannerChoice choice_;
    PreviewSink preview_;
    QTextEdit* text_ = nullptr;
    QFontComboBox* font_ = nullptr;
    QComboBox* size_ = nullptr;
    QToolButton* bold_ = nullptr;
    QToolButton* italic_ = nullptr;
    QToolButton* outline_ = nullptr;
    QToolButton* left_ = nullptr;
    QToolButton* centre_ = nullptr;
    QToolButton* right_ = nullptr;
    QCheckBox* vertical_ = nullptr;
    QCheckBox* smooth_ = nullptr;
    QPushButton* fill_ = nullptr;
    std::unique_ptr<BannerNumber> line_, baseline_, character_, transparent_;
    QTimer caretTimer_;
    bool applying_ = false;
};

}  // namespace mirabel

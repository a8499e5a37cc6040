// A colour button: shows its colour; a click drops down a palette with a "More..." entry that
// opens the full colour chooser. Colours are 0x00BBGGRR values.
#pragma once

#include <QColor>
#include <QToolButton>

class QMenu;

namespace mirabel {

QColor ColorFromRef(int colorRef);
int RefFromColor(const QColor& color);

class CColorButton : public QToolButton {
    Q_OBJECT
public:
    explicit CColorButton(QWidget* parent = nullptr);

    void SetColorRef(int colorRef);
    int colorRef() const { return colorRef_; }

    QMenu* paletteMenu() const { return menu_; }
    // The 40 colours of the drop-down, in order.
    static const QList<int>& PaletteColors();
    // Opens the full chooser; replaceable so tests need no modal dialog.
    using ChooseColor = std::function<QColor(QWidget* parent, const QColor& initial)>;
    void SetChooser(ChooseColor choose);
    void ChooseMore();

    // Wide enough that the colour shows as a swatch beside the drop-down arrow.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    void colorChanged(int colorRef);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int colorRef_ = 0;
    QMenu* menu_ = nullptr;
    ChooseColor choose_;
};

}  // namespace mirabel

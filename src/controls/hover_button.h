// Flat buttons that light up under the pointer: the hover button, the icon button of the panels,
// the latched bitmap button of the tool pages (a row of them acts as radio buttons) and the
// image-list button.
#pragma once

#include <QPixmap>
#include <QPushButton>

namespace mirabel {

class CHoverButton : public QPushButton {
    Q_OBJECT
public:
    explicit CHoverButton(QWidget* parent = nullptr);

    bool IsHot() const { return hot_; }
    // How many times the button has painted itself; lets tests see that a repaint was skipped.
    int paintCount() const { return paintCount_; }

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

    // Whether to draw the button pressed.
    virtual bool LooksPressed() const;
    // Draws what sits on the face: icon, bitmap or caption.
    virtual void DrawContent(QPainter& painter);

private:
    bool hot_ = false;
    int paintCount_ = 0;
};

// Shows one 16 x 16 icon of the panel icon strip.
class CImageButton : public CHoverButton {
    Q_OBJECT
public:
    explicit CImageButton(QWidget* parent = nullptr);

    // The strip the panel buttons take their icons from: 16-pixel cells side by side.
    static void SetIconStrip(const QPixmap& strip);
    void SetIcon(int index);
    int iconIndex() const { return index_; }

protected:
    void DrawContent(QPainter& painter) override;

private:
    int index_ = -1;
};

// A bitmap button that stays pressed while latched and then ignores clicks; a click while not
// latched reports the button's id through latchClicked.
class CLatchedBitmapButton : public CHoverButton {
    Q_OBJECT
public:
    explicit CLatchedBitmapButton(QWidget* parent = nullptr);

    // RGB (236, 233, 216) in the bitmap is transparent.
    void SetBitmap(const QPixmap& bitmap);
    // Repaints only when the flag changes.
    void SetLatched(bool latched);
    bool IsLatched() const { return latched_; }

signals:
    void latchClicked(int controlId);

protected:
    bool LooksPressed() const override;
    void DrawContent(QPainter& painter) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

    // Whether a click reports latchClicked (the image-list button is an ordinary push button).
    virtual bool ReportsLatchClick() const { return true; }

private:
    void OnClicked();

    QPixmap bitmap_;
    bool latched_ = false;
};

// Takes its picture from a shared image list: a strip of 16 x 15 icons whose light gray
// (0xC0C0C0) is transparent. Clicked like an ordinary push button.
class CImageListButton : public CLatchedBitmapButton {
    Q_OBJECT
public:
    explicit CImageListButton(QWidget* parent = nullptr);

    static void SetImageStrip(const QImage& strip);
    void SetImage(int index);

protected:
    void DrawContent(QPainter& painter) override;
    bool ReportsLatchClick() const override { return false; }

private:
    int index_ = -1;
};

// Makes one colour of an image transparent.
QPixmap MaskedPixmap(const QImage& image, QRgb transparent);

}  // namespace mirabel

// The export preview of the save dialogs: the picture as it will be written, fitted into a
// 200 x 150 area inside a sunken frame.
#pragma once

#include <QImage>
#include <QWidget>

namespace mirabel {

class CExportPreview : public QWidget {
    Q_OBJECT
public:
    explicit CExportPreview(QWidget* parent = nullptr);

    void SetImage(QImage image);
    const QImage& image() const { return image_; }
    // How often the image was replaced (tests check that no needless redraw happens).
    int renderCount() const { return renders_; }
    // The rectangle the image is drawn into.
    QRect ImageRect() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
    QImage scaled_;
    int renders_ = 0;
};

}  // namespace mirabel

// The CUR and ANI save dialog: "Define HotSpot:" with X and Y edits and spins, a zoomable preview
// of the picture on which a click places the hot spot, and three zoom buttons.
#pragma once

#include <QFileDialog>
#include <QImage>
#include <QWidget>

#include "dib/geometry.h"

class QSpinBox;
class QToolButton;
class QScrollArea;

namespace mirabel {

class CDigitEdit;
class CPicture;
struct AppSettings;

// Preview zoom steps: positive n is n times, negative n one n-th.
int CursorZoomIn(int zoom);
int CursorZoomOut(int zoom);
// The starting hot spot of a w x h picture: (1, 8), each lowered to fit.
Point InitialHotSpot(int w, int h);

// The picture at the zoom with the hot spot marked; a click moves the hot spot.
class CHotSpotPreview : public QWidget {
    Q_OBJECT
public:
    explicit CHotSpotPreview(QImage image, QWidget* parent = nullptr);
    void SetZoom(int zoom);
    void SetHotSpot(Point p);
    int zoom() const { return zoom_; }
    Point hotSpot() const { return hotSpot_; }
    // The widget position of a picture pixel's top-left corner.
    QPoint ToWidget(Point p) const;

signals:
    void hotSpotClicked(Point p);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    QSize ZoomedSize() const;
    QImage image_;
    int zoom_ = 1;
    Point hotSpot_;
};

class CCursorExportDialog : public QFileDialog {
    Q_OBJECT
public:
    CCursorExportDialog(const CPicture& picture, const QString& filter,
                        const QString& defaultExtension, const QString& proposed,
                        QWidget* parent = nullptr);

    Point hotSpot() const { return hotSpot_; }
    CDigitEdit* xEdit() const { return xEdit_; }
    CDigitEdit* yEdit() const { return yEdit_; }
    QSpinBox* xSpin() const { return xSpin_; }
    QSpinBox* ySpin() const { return ySpin_; }
    CHotSpotPreview* preview() const { return preview_; }
    QToolButton* zoomInButton() const { return zoomIn_; }
    QToolButton* zoomOutButton() const { return zoomOut_; }
    QToolButton* actualSizeButton() const { return actual_; }

private:
    void SetHotSpot(Point p, bool updateEdits);
    void SetZoom(int zoom);

    int width_ = 1, height_ = 1;
    Point hotSpot_;
    CDigitEdit* xEdit_ = nullptr;
    CDigitEdit* yEdit_ = nullptr;
    QSpinBox* xSpin_ = nullptr;
    QSpinBox* ySpin_ = nullptr;
    QScrollArea* scroll_ = nullptr;
    CHotSpotPreview* preview_ = nullptr;
    QToolButton* zoomIn_ = nullptr;
    QToolButton* zoomOut_ = nullptr;
    QToolButton* actual_ = nullptr;
};

}  // namespace mirabel

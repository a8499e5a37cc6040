// The open dialog of images with a preview: while the user moves through the files, the first
// image of the selected file is loaded into a scratch picture and shown fitted into the preview
// area with its width, height and colour depth. "Show &preview" mirrors the PreviewPic setting.
#pragma once

#include <QFileDialog>
#include <QWidget>

#include "model/picture.h"

class QCheckBox;
class QLabel;

namespace mirabel {

struct AppSettings;

// The depth text of a bit count: "Hicolor" for 16, "Truecolor" above 8, else 2^bits.
QString ColorDepthText(int bitCount);

// The owner-drawn preview area: the scratch picture's first image fitted 2 pixels inside the
// area, and a double 3D frame in colours derived from the dialog's face colour.
class CPreviewArea : public QWidget {
    Q_OBJECT
public:
    CPreviewArea(const CPicture& picture, const bool& enabled, QWidget* parent = nullptr);
    // The image shown (rebuilt from the picture by Reload), and where it is drawn.
    const QImage& image() const { return image_; }
    QRect ImageRect() const;
    void Reload();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    const CPicture& picture_;
    const bool& enabled_;
    QImage image_;
};

class CBrowseImageDialog : public QFileDialog {
    Q_OBJECT
public:
    // multiple: several files at once (Add Image(s)).
    CBrowseImageDialog(AppSettings& settings, const QString& caption, const QString& filter,
                       bool multiple, QWidget* parent = nullptr);

    const CPicture& scratch() const { return scratch_; }
    CPreviewArea* previewArea() const { return area_; }
    QCheckBox* previewBox() const { return box_; }
    QString widthText() const;
    QString heightText() const;
    QString colorsText() const;

private:
    void OnSelectionChanged(const QString& path);
    void ShowPreview(const QString& path);
    void ClearPreview();

    AppSettings& settings_;
    CPicture scratch_;
    bool previewOn_ = true;
    QString current_;
    CPreviewArea* area_ = nullptr;
    QCheckBox* box_ = nullptr;
    QLabel* width_ = nullptr;
    QLabel* height_ = nullptr;
    QLabel* colors_ = nullptr;
};

}  // namespace mirabel

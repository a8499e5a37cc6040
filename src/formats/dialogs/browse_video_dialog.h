// The open dialog of videos: the selected AVI's width, height and frame count from its header,
// and the video playing in the preview area while "Auto &play" (the AutoPlay setting) is on.
#pragma once

#include <QFileDialog>

class QCheckBox;
class QLabel;

namespace mirabel {

class CVideoPlayer;
struct AppSettings;

class CBrowseVideoDialog : public QFileDialog {
    Q_OBJECT
public:
    CBrowseVideoDialog(AppSettings& settings, const QString& caption, const QString& filter,
                       QWidget* parent = nullptr);

    QCheckBox* autoPlayBox() const { return box_; }
    CVideoPlayer* player() const { return player_; }
    QWidget* previewArea() const { return area_; }
    QString widthText() const;
    QString heightText() const;
    QString framesText() const;

private:
    void OnFileChanged(const QString& path);
    void Probe(const QString& path);
    void Clear();

    AppSettings& settings_;
    QString current_;
    QCheckBox* box_ = nullptr;
    QLabel* width_ = nullptr;
    QLabel* height_ = nullptr;
    QLabel* frames_ = nullptr;
    QWidget* area_ = nullptr;
    CVideoPlayer* player_ = nullptr;
};

}  // namespace mirabel

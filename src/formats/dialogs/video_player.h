// The video preview of the AVI browse dialog: a child window that plays a file's frames once,
// from the start, at the stream's rate (the header probe's frames through the AVI frame source).
#pragma once

#include <QImage>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace mirabel {

class CAviReader;

class CVideoPlayer : public QWidget {
    Q_OBJECT
public:
    explicit CVideoPlayer(QWidget* parent = nullptr);
    ~CVideoPlayer() override;

    // Opens the file for playing, the window fitted and centred into area of the parent; false
    // when the file cannot be decoded.
    bool Open(const QString& path, const QRect& area);
    // Plays from the first frame.
    bool Play();
    void Close();

    bool isOpen() const { return reader_ != nullptr; }
    bool isPlaying() const { return timer_.isActive(); }
    int framesShown() const { return shown_; }
    const QImage& frame() const { return frame_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void NextFrame();

    std::unique_ptr<CAviReader> reader_;
    QString path_;
    QTimer timer_;
    QImage frame_;
    int shown_ = 0;
};

}  // namespace mirabel

/*
 * Plays the first stream of an AVI file in a widget driven by a timer. Open() fits the widget into
 * the given area and shows it black, Play() starts the timer, and NextFrame() takes one frame per
 * tick until the reader returns none. Opening another file and destroying the widget both go
 * through Close().
 */
#include "formats/dialogs/video_player.h"

#include <QPainter>

#include <algorithm>

#include "formats/avi_reader.h"
#include "formats/dialogs/dib_image.h"

namespace mirabel {

CVideoPlayer::CVideoPlayer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("videoPlayer"));
    hide();
    connect(&timer_, &QTimer::timeout, this, &CVideoPlayer::NextFrame);
}

CVideoPlayer::~CVideoPlayer() { Close(); }

bool CVideoPlayer::Open(const QString& path, const QRect& area) {
    // Comes first, so after a failed open the widget is hidden and has no reader.
    Close();
    auto reader = std::make_unique<CAviReader>();
    const std::string file = path.toStdString();
    if (!reader->ReadHeader(file) || !reader->Open(file) || !reader->OpenFirstStream())
        return false;
    reader_ = std::move(reader);
    path_ = path;
    // A width or height of 0 counts as 1.
    setGeometry(FitIntoArea(static_cast<int>(std::max<std::uint32_t>(1, reader_->Width())),
                            static_cast<int>(std::max<std::uint32_t>(1, reader_->Height())), area));
    show();
    return true;
}

bool CVideoPlayer::Play() {
    if (!reader_) return false;
    // From the start: the stream is opened again when frames were already taken.
    if (reader_->FrameIndex() > 0 || reader_->StreamIndex() > 0) {
        const QRect area = geometry();
        auto reader = std::make_unique<CAviReader>();
        const std::string file = path_.toStdString();
        if (!reader->ReadHeader(file) || !reader->Open(file) || !reader->OpenFirstStream())
            return false;
        // Replaced only once the new reader is open; a failure above keeps the old one.
        reader_ = std::move(reader);
        setGeometry(area);
    }
    const double fps =
        reader_->Scale() ? static_cast<double>(reader_->Rate()) / reader_->Scale() : 25.0;
    // A rate of 30000 with a scale of 1001 gives about 29.97 frames a second and a 33 ms interval.
    // A rate of 0 is raised to 0.1, and its 10000 ms are cut to 1000.
    timer_.start(std::clamp(static_cast<int>(1000.0 / std::max(fps, 0.1)), 1, 1000));
    // Shows the first frame without waiting for a tick. The timer must already run, since
    // NextFrame() stops it when there is no frame.
    NextFrame();
    return true;
}

void CVideoPlayer::Close() {
    timer_.stop();
    if (reader_) reader_->Close();
    reader_.reset();
    frame_ = QImage();
    shown_ = 0;
    hide();
}

void CVideoPlayer::NextFrame() {
    if (!reader_) return;
    const DibPtr dib = reader_->GetNextFrame();
    if (!dib) {
        timer_.stop();  // played once; the last frame stays
        return;
    }
    frame_ = DibToImage(dib.get());
    ++shown_;
    update();
}

void CVideoPlayer::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    if (frame_.isNull())
        painter.fillRect(rect(), Qt::black);
    else
        painter.drawImage(rect(), frame_);
}

}  // namespace mirabel

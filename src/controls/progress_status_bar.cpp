/*
 * Lends the message pane to a running operation and gives it back afterwards. A ProgressScope
 * saves the current text through BeginProgress, puts the bar at 0 and hands out the sink; reports
 * then move the bar, and the scope's destructor restores the text. The label and the bar have no
 * layout, so PlaceBar positions them when the pane is resized and when an operation begins.
 */
#include "controls/progress_status_bar.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>

namespace mirabel {

// The guarded pointer turns reports into no-ops once the bar has been destroyed.
void StatusProgressSink::ReportProgress(int percent) {
    // Readers report often (per row, per record); only a new position is worth a repaint, so an
    // operation paints the bar at most 101 times.
    if (!bar_ || bar_->value() == percent) return;
    bar_->setValue(percent);
    // Paint the bar now; the rest of the window waits until the operation ends.
    if (bar_->isVisible()) bar_->repaint();
}

CProgressStatusBar::CProgressStatusBar(QWidget* parent) : QStatusBar(parent), sink_(nullptr) {
    pane_ = new QWidget(this);
    pane_->setObjectName(QStringLiteral("messagePane"));
    message_ = new QLabel(pane_);
    message_->setObjectName(QStringLiteral("messageText"));
    bar_ = new QProgressBar(pane_);
    bar_->setObjectName(QStringLiteral("progressBar"));
    bar_->setTextVisible(false);
    bar_->setRange(0, 100);
    bar_->hide();
    // The bar did not exist yet when the initializer list ran, so the sink receives it here.
    sink_ = StatusProgressSink(bar_);
    pane_->installEventFilter(this);
    // A pane without a layout asks for no height of its own, so it takes the label's.
    pane_->setMinimumHeight(message_->sizeHint().height());
    addWidget(pane_, 1);

    coordinates_ = new QLabel(this);
    coordinates_->setObjectName(QStringLiteral("coordinatesPane"));
    coordinates_->setFixedWidth(90);
    coordinates_->setFrameShape(QFrame::StyledPanel);
    coordinates_->setFrameShadow(QFrame::Sunken);
    addPermanentWidget(coordinates_);
    setSizeGripEnabled(true);
}

void CProgressStatusBar::SetMessageText(const QString& text) {
    if (inProgress_ && labelWidth_ > 0) {
        // The label of the running operation stays; the prompt comes back afterwards.
        savedText_ = text;
        return;
    }
    message_->setText(text);
}

QString CProgressStatusBar::MessageText() const { return message_->text(); }

void CProgressStatusBar::SetCoordinatesText(const QString& text) { coordinates_->setText(text); }

QString CProgressStatusBar::CoordinatesText() const { return coordinates_->text(); }

void CProgressStatusBar::BeginProgress(const QString& label) {
    savedText_ = message_->text();
    labelWidth_ = 0;
    if (!label.isEmpty()) {
        labelWidth_ = QFontMetrics(message_->font()).horizontalAdvance(label) + 2;
        message_->setText(label);
    }
    // Must be set before PlaceBar, which leaves the bar alone while no operation runs.
    inProgress_ = true;
    PlaceBar();
    bar_->show();
}

void CProgressStatusBar::EndProgress() {
    bar_->hide();
    bar_->setGeometry(QRect());
    inProgress_ = false;
    labelWidth_ = 0;
    message_->setText(savedText_);
}

void CProgressStatusBar::PlaceBar() {
    const QRect inner = pane_->rect().adjusted(1, 1, -1, -1);
    message_->setGeometry(pane_->rect());
    if (!inProgress_) return;
    QRect barRect = inner;
    // A label 50 pixels wide gives labelWidth_ 52, so the bar starts at x = 53; setLeft keeps the
    // right edge where it was.
    barRect.setLeft(inner.left() + labelWidth_);
    bar_->setGeometry(barRect);
}

bool CProgressStatusBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == pane_ && event->type() == QEvent::Resize) PlaceBar();
    return QStatusBar::eventFilter(watched, event);
}

ProgressScope::ProgressScope(CProgressStatusBar* bar, const QString& label) : bar_(bar) {
    if (!bar_) return;
    bar_->BeginProgress(label);
    bar_->progressBar()->setRange(0, 100);
    // A position left over from the last operation would make ReportProgress drop a first report
    // of the same value.
    bar_->progressBar()->setValue(0);
}

ProgressScope::~ProgressScope() {
    if (bar_) bar_->EndProgress();
}

ProgressSink* ProgressScope::sink() const { return bar_ ? bar_->progressSink() : nullptr; }

}  // namespace mirabel

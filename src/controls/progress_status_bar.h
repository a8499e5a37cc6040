// The main window's status bar: a stretching message pane that shows prompts and, during a long
// operation, a label and a progress bar; and a 90-pixel pane for the pointer's coordinates.
#pragma once

#include <QPointer>
#include <QProgressBar>
#include <QStatusBar>

#include "platform/services/progress.h"

class QLabel;

namespace mirabel {

class CProgressStatusBar;

// The progress bar as readers and writers see it: each report sets the bar's position and
// repaints that one widget at once, without serving any other event.
class StatusProgressSink : public ProgressSink {
public:
    explicit StatusProgressSink(QProgressBar* bar) : bar_(bar) {}
    void ReportProgress(int percent) override;

private:
    QPointer<QProgressBar> bar_;
};

class CProgressStatusBar : public QStatusBar {
    Q_OBJECT
public:
    explicit CProgressStatusBar(QWidget* parent = nullptr);

    // The text of the message pane (prompts, "Ready").
    void SetMessageText(const QString& text);
    QString MessageText() const;
    void SetCoordinatesText(const QString& text);
    QString CoordinatesText() const;

    // Shows the label and the progress bar to its right in the message pane.
    void BeginProgress(const QString& label);
    // Hides the bar and restores the pane's previous text.
    void EndProgress();
    bool InProgress() const { return inProgress_; }

    QProgressBar* progressBar() const { return bar_; }
    ProgressSink* progressSink() { return &sink_; }
    QWidget* messagePane() const { return pane_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceBar();

    QWidget* pane_ = nullptr;
    QLabel* message_ = nullptr;
    QLabel* coordinates_ = nullptr;
    QProgressBar* bar_ = nullptr;
    StatusProgressSink sink_;
    QString savedText_;
    int labelWidth_ = 0;
    bool inProgress_ = false;
};

// Shows "<label>" with the bar from construction to destruction; the bar runs 0..100 from 0.
class ProgressScope {
public:
    ProgressScope(CProgressStatusBar* bar, const QString& label);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;
    // Null when there is no status bar: the operation then runs without progress.
    ProgressSink* sink() const;

private:
    QPointer<CProgressStatusBar> bar_;
};

}  // namespace mirabel

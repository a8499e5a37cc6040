// A numeric edit field that checks its value against a range, half a second after typing stops
// and when it loses focus, and reports an accepted value to its parent.
#pragma once

#include <QElapsedTimer>
#include <QLineEdit>
#include <QTimer>

#include <functional>

namespace mirabel {

class CRangeEdit : public QLineEdit {
    Q_OBJECT
public:
    struct Timing {
        int checkIntervalMs = 500;  // period of the check timer while the field has focus
        int quietMs = 1000;         // typing pause after which the timer checks the value
    };
    using Clock = std::function<qint64()>;  // milliseconds
    using ShowError = std::function<void(CRangeEdit*, const QString&)>;

    explicit CRangeEdit(QWidget* parent = nullptr);

    void SetRange(int minimum, int maximum);
    int minimum() const { return minimum_; }
    int maximum() const { return maximum_; }
    int lastValue() const { return lastValue_; }

    // Tests shorten the intervals, drive the clock and record the error box.
    void SetTiming(Timing timing);
    void SetClock(Clock clock);
    void SetShowError(ShowError show);

    bool IsCheckTimerActive() const { return timer_.isActive(); }
    // One tick of the check timer.
    void OnCheckTimer();

signals:
    // The field holds a new accepted value.
    void valueReported(int controlId, int value);

protected:
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;

private:
    enum class CheckKind { Timer, Focus };
    void Check(CheckKind kind);
    qint64 Now() const;

    int minimum_ = -2147483647;
    int maximum_ = 2147483647;
    int lastValue_ = 0;
    qint64 lastEdit_ = 0;
    bool pending_ = false;
    bool blocked_ = false;
    Timing timing_;
    QTimer timer_;
    Clock clock_;
    ShowError showError_;
    QElapsedTimer elapsed_;
};

}  // namespace mirabel

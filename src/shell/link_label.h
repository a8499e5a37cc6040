// A hyperlink label: underlined blue text (purple once visited, the highlight colour under the
// pointer), a hand pointer, a tooltip naming the target, and a click that opens the target.
#pragma once

#include <QLabel>

#include <functional>

namespace mirabel {

// What opening a link gives back: 0 on success, else a failure code (see LinkErrorText).
inline constexpr int kLinkOk = 0;
inline constexpr int kLinkFileNotFound = 2;
inline constexpr int kLinkNoHandler = 31;

// "Unable to open hyperlink:\n\n" and the reason for a failure code.
QString LinkErrorText(int code);

class CLinkLabel : public QLabel {
    Q_OBJECT
public:
    using Opener = std::function<int(const QString& target)>;
    using ShowError = std::function<void(QWidget* parent, const QString& text)>;

    explicit CLinkLabel(const QString& text, const QString& target, QWidget* parent = nullptr);

    const QString& target() const { return target_; }
    bool IsVisited() const { return visited_; }
    bool IsHot() const { return hot_; }
    // The colour the text is drawn in now.
    QColor CurrentColor() const;

    void SetOpener(Opener opener);
    void SetShowError(ShowError show);
    // Opens the target as a click does.
    void Follow();

    // The standard opener: files by their path (a missing one fails), anything else as a URL.
    static int OpenWithDesktop(const QString& target);

protected:
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void Restyle();

    QString target_;
    bool visited_ = false;
    bool hot_ = false;
    Opener opener_;
    ShowError showError_;
};

}  // namespace mirabel

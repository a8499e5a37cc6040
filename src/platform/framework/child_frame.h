// A child frame of the multi-document area: it holds one document's view, opens maximised, carries
// the document's title (with "*" while modified) and tells the main window when it is activated
// and when it is being destroyed.
#pragma once

#include <QMdiSubWindow>
#include <QPointer>

namespace mirabel {

class CDocument;

class CChildFrame : public QMdiSubWindow {
    Q_OBJECT
public:
    CChildFrame(CDocument* document, QWidget* view, QWidget* parent = nullptr);
    ~CChildFrame() override;

    CDocument* document() const { return document_; }
    QWidget* view() const { return widget(); }

signals:
    // The frame is about to go away; the main window empties what showed its document.
    void frameDestroying(mirabel::CChildFrame* frame);
    // The frame became the active one.
    void frameActivated(mirabel::CChildFrame* frame);

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void UpdateTitle();

    QPointer<CDocument> document_;
    bool announcedDestroy_ = false;
};

}  // namespace mirabel

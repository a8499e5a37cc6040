/*
 * Keeps one optional page widget per option kind inside a shared area and makes at most the page
 * of shown_ visible. SetPage fills the slot, and ShowOptionsPage passes on the tool's parameter
 * and swaps pages. Pages are centred again whenever one is installed or the area is resized, which
 * an event filter notices.
 */
#include "shell/options_panel.h"

#include <QEvent>

namespace mirabel {

COptionsPanelBar::COptionsPanelBar(QWidget* parent)
    : QDockWidget(QStringLiteral("Options Panel"), parent) {
    setObjectName(QStringLiteral("optionsPanel"));
    setFeatures(QDockWidget::DockWidgetClosable | QDockWidget::DockWidgetMovable |
                QDockWidget::DockWidgetFloatable);
    area_ = new QWidget(this);
    area_->setObjectName(QStringLiteral("optionsArea"));
    // The dialog face colour behind the pages.
    area_->setBackgroundRole(QPalette::Window);
    area_->setAutoFillBackground(true);
    area_->installEventFilter(this);
    setWidget(area_);
}

namespace {

// The slot of a kind in the page arrays; -1 for a value outside the kinds.
int Slot(OptionsPage kind) {
    const int n = static_cast<int>(kind);
    return n >= 0 && n <= COptionsPanelBar::kPageCount ? n : -1;
}

}  // namespace

void COptionsPanelBar::SetPage(OptionsPage kind, QWidget* page,
                               std::function<void(int)> setParameter) {
    const int slot = Slot(kind);
    // Slot 0 is valid for showing, where it means an empty panel, but it never holds a page.
    if (slot < 1) return;
    delete pages_[slot];
    pages_[slot] = page;
    setters_[slot] = std::move(setParameter);
    if (!page) return;
    page->setParent(area_);
    page->resize(page->sizeHint());
    // setParent hides a widget, so a page installed for the kind already shown must be made
    // visible here.
    page->setVisible(kind == shown_);
    // The minimum only grows: after a 200 wide page, one of 150 leaves it at 200.
    area_->setMinimumWidth(std::max(area_->minimumWidth(), page->width()));
    PlacePages();
}

QWidget* COptionsPanelBar::page(OptionsPage kind) const {
    const int slot = Slot(kind);
    return slot >= 1 ? pages_[slot] : nullptr;
}

void COptionsPanelBar::ShowOptionsPage(OptionsPage kind, int parameter) {
    const int slot = Slot(kind);
    if (slot < 0) return;
    // Runs before the early return below, so a new parameter reaches a page that is already
    // showing.
    if ((kind == OptionsPage::Selection || kind == OptionsPage::Shape) && setters_[slot])
        setters_[slot](parameter);
    if (kind == shown_) return;
    if (QWidget* old = page(shown_)) old->hide();
    shown_ = kind;
    if (QWidget* now = page(shown_)) now->show();
    area_->update();
}

void COptionsPanelBar::PlacePages() {
    for (QWidget* p : pages_) {
        if (!p) continue;
        // A 200 wide page in a 300 wide area starts at x = 50; in a narrower area it starts at 0.
        p->move(std::max(0, (area_->width() - p->width()) / 2), 0);
    }
}

bool COptionsPanelBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) PlacePages();
    return QDockWidget::eventFilter(watched, event);
}

}  // namespace mirabel

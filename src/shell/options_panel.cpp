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

void COptionsPanelBar::SetPage(int kind, QWidget* page, std::function<void(int)> setParameter) {
    if (kind < 1 || kind > kPageCount) return;
    delete pages_[kind];
    pages_[kind] = page;
    setters_[kind] = std::move(setParameter);
    if (!page) return;
    page->setParent(area_);
    page->resize(page->sizeHint());
    page->setVisible(kind == shown_);
    area_->setMinimumWidth(std::max(area_->minimumWidth(), page->width()));
    PlacePages();
}

QWidget* COptionsPanelBar::page(int kind) const {
    return kind >= 1 && kind <= kPageCount ? pages_[kind] : nullptr;
}

void COptionsPanelBar::ShowOptionsPage(int kind, int parameter) {
    if (kind < 0 || kind > kPageCount) return;
    if ((kind == 2 || kind == 5) && setters_[kind]) setters_[kind](parameter);
    if (kind == shown_) return;
    if (QWidget* old = page(shown_)) old->hide();
    shown_ = kind;
    if (QWidget* now = page(shown_)) now->show();
    area_->update();
}

void COptionsPanelBar::PlacePages() {
    for (QWidget* p : pages_) {
        if (!p) continue;
        p->move(std::max(0, (area_->width() - p->width()) / 2), 0);
    }
}

bool COptionsPanelBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == area_ && event->type() == QEvent::Resize) PlacePages();
    return QDockWidget::eventFilter(watched, event);
}

}  // namespace mirabel

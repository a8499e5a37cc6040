// The "Options Panel" docking bar: holds the seven tool option pages and shows the one the
// current tool asks for. Pages are installed by the features that own them.
#pragma once

#include <QDockWidget>

#include <array>
#include <functional>

#include "view/options_page.h"

namespace mirabel {

class COptionsPanelBar : public QDockWidget {
    Q_OBJECT
public:
    static constexpr int kPageCount = kOptionsPageCount;

    explicit COptionsPanelBar(QWidget* parent = nullptr);

    // Installs the page of a kind (every kind but None). The selection and shape pages receive
    // the parameter of ShowOptionsPage through setParameter.
    void SetPage(OptionsPage kind, QWidget* page, std::function<void(int)> setParameter = {});
    QWidget* page(OptionsPage kind) const;

    void ShowOptionsPage(OptionsPage kind, int parameter);
    OptionsPage shownKind() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlacePages();

    QWidget* area_ = nullptr;
    std::array<QWidget*, kPageCount + 1> pages_{};
    std::array<std::function<void(int)>, kPageCount + 1> setters_{};
    OptionsPage shown_ = OptionsPage::Layout;  // shows until a tool asks for another
};

}  // namespace mirabel

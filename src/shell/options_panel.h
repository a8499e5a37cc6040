// The "Options Panel" docking bar: holds the seven tool option pages and shows the one the
// current tool asks for. Pages are installed by the features that own them.
#pragma once

#include <QDockWidget>

#include <array>
#include <functional>

namespace mirabel {

class COptionsPanelBar : public QDockWidget {
    Q_OBJECT
public:
    // Kinds: 0 none, 1 layout, 2 selection, 3 first pen, 4 second pen, 5 shape, 6 pick colour,
    // 7 flood fill.
    static constexpr int kPageCount = 7;

    explicit COptionsPanelBar(QWidget* parent = nullptr);

    // Installs the page of a kind (1 .. 7). The selection and shape pages receive the parameter
    // of ShowOptionsPage through setParameter.
    void SetPage(int kind, QWidget* page, std::function<void(int)> setParameter = {});
    QWidget* page(int kind) const;

    void ShowOptionsPage(int kind, int parameter);
    int shownKind() const { return shown_; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlacePages();

    QWidget* area_ = nullptr;
    std::array<QWidget*, kPageCount + 1> pages_{};
    std::array<std::function<void(int)>, kPageCount + 1> setters_{};
    int shown_ = 1;  // the first page shows until a tool asks for another
};

}  // namespace mirabel

#include "controls/dialog_fit.h"

#include <QApplication>
#include <QDialog>
#include <QEvent>
#include <QFontMetrics>
#include <QLayout>

#include <algorithm>

namespace mirabel {

namespace {

// Fits each dialog once, as it first shows: before the window is mapped, so it never shows
// smaller first.
class DialogFitter : public QObject {
public:
    using QObject::QObject;

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() != QEvent::Show) return false;
        auto* dialog = qobject_cast<QDialog*>(watched);
        if (!dialog || !dialog->isWindow() || dialog->property(kFitted).toBool()) return false;
        dialog->setProperty(kFitted, true);
        QSize size = dialog->size();
        size.setWidth(std::max(size.width(), TitleBarWidth(*dialog)));
        // Wrapped text is not part of a layout's minimum size; on a small screen the dialog
        // can come out shorter than its text needs at its width, squashing the rows below it.
        if (QLayout* layout = dialog->layout(); layout && layout->hasHeightForWidth())
            size.setHeight(std::max(size.height(), layout->totalHeightForWidth(size.width())));
        if (size != dialog->size()) dialog->resize(size);
        return false;
    }

private:
    static constexpr const char* kFitted = "mirabelTitleFitted";
};

}  // namespace

int TitleBarWidth(const QWidget& window) {
    QFont font = window.font();
    font.setBold(true);
    const QFontMetrics metrics(font);
    // The window icon and three buttons (minimise, maximise, close) take about a square of the
    // bar's height each, and the bar has margins at both ends.
    const int bar = metrics.height() + 8;
    return metrics.horizontalAdvance(window.windowTitle()) + 4 * bar + 2 * metrics.height();
}

void InstallDialogFitting(QCoreApplication* app) {
    const QString name = QStringLiteral("mirabelDialogFitter");
    if (!app || app->findChild<QObject*>(name, Qt::FindDirectChildrenOnly)) return;
    auto* fitter = new DialogFitter(app);
    fitter->setObjectName(name);
    app->installEventFilter(fitter);
}

}  // namespace mirabel

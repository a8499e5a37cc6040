/*
 * Drives a CProgressStatusBar inside a shown main window and checks what its panes hold while a
 * long operation reports its position. The fixture builds the window, waits until it is exposed
 * and sets the message "Ready", a text two of the tests expect to find again. Progress starts
 * either directly, with BeginProgress and EndProgress, or through a ProgressScope whose sink is
 * handed to ReportProgress. An event filter counts paints and posted events, which tells a direct
 * repaint from a run of the event loop.
 */
#include <QApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QMainWindow>
#include <QTest>

#include <gtest/gtest.h>

#include "controls/progress_status_bar.h"
#include "support/qt_print.h"

namespace mirabel {
namespace {

// Counts the events of one kind that reach an object.
class EventCounter : public QObject {
public:
    // Qt removes a filter when the filter object is destroyed, so a counter local to a test needs
    // no clean-up.
    EventCounter(QObject* target, QEvent::Type type) : type_(type) {
        target->installEventFilter(this);
    }
    int count = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == type_) ++count;
        // False lets the event go on to its target, so counting does not change how the widget
        // behaves.
        return false;
    }

private:
    QEvent::Type type_;
};

class ProgressTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The window owns the bar from here on; the fixture just keeps a pointer to it.
        bar = new CProgressStatusBar(&window);
        window.setStatusBar(bar);
        window.setCentralWidget(new QLabel(QStringLiteral("canvas")));
        window.resize(800, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        bar->SetMessageText(QStringLiteral("Ready"));
    }

    QMainWindow window;
    CProgressStatusBar* bar = nullptr;
};

TEST_F(ProgressTest, LabelThenBarAndThePreviousTextComesBack) {
    const QString label = QStringLiteral("Saving file holiday.mrb");
    bar->BeginProgress(label);
    EXPECT_TRUE(bar->InProgress());
    EXPECT_EQ(bar->MessageText(), label);
    EXPECT_TRUE(bar->progressBar()->isVisible());
    const QRect pane = bar->messagePane()->rect();
    // The label takes its text width plus 2 pixels. For a text of 120 pixels labelWidth is 122,
    // the bar starts at x = 123 and is pane.width() - 124 wide, which leaves one free pixel at the
    // right edge.
    const int labelWidth =
        QFontMetrics(bar->messagePane()->findChild<QLabel*>()->font()).horizontalAdvance(label) + 2;
    EXPECT_EQ(bar->progressBar()->geometry(),
              QRect(1 + labelWidth, 1, pane.width() - 2 - labelWidth, pane.height() - 2));
    // A prompt arriving meanwhile does not overwrite the label; it is what returns afterwards.
    bar->SetMessageText(QStringLiteral("Open image file"));
    EXPECT_EQ(bar->MessageText(), label);

    bar->EndProgress();
    EXPECT_FALSE(bar->InProgress());
    EXPECT_FALSE(bar->progressBar()->isVisible());
    EXPECT_EQ(bar->MessageText(), QStringLiteral("Open image file"));
}

TEST_F(ProgressTest, EmptyLabelGivesTheBarTheWholePane) {
    bar->BeginProgress(QString());
    EXPECT_EQ(bar->progressBar()->geometry(), bar->messagePane()->rect().adjusted(1, 1, -1, -1));
    bar->EndProgress();
    EXPECT_EQ(bar->MessageText(), QStringLiteral("Ready"));
}

TEST_F(ProgressTest, ReportRepaintsOnlyTheBarAtOnce) {
    ProgressScope scope(bar, QStringLiteral("Reading file a.mrb"));
    // Serves the paint caused by showing the bar, so that the counter below starts after it.
    QApplication::processEvents();
    EXPECT_EQ(bar->progressBar()->value(), 0);
    EventCounter barPaints(bar->progressBar(), QEvent::Paint);
    auto* other = window.centralWidget();
    EventCounter otherEvents(other, QEvent::User);
    // This event stays queued unless the report runs the event loop.
    QApplication::postEvent(other, new QEvent(QEvent::User));

    ReportProgress(scope.sink(), 40);
    EXPECT_EQ(bar->progressBar()->value(), 40);
    EXPECT_GE(barPaints.count, 1) << "the bar paints during the report, not later";
    EXPECT_EQ(otherEvents.count, 0) << "no other event is served";
    const int painted = barPaints.count;
    for (int i = 0; i < 1000; ++i) ReportProgress(scope.sink(), 40);
    EXPECT_EQ(barPaints.count, painted) << "the same position is not painted again";
    // A position above the range ends at 100.
    ReportProgress(scope.sink(), 250);
    EXPECT_EQ(bar->progressBar()->value(), 100);

    QApplication::processEvents();
    EXPECT_EQ(otherEvents.count, 1);
}

TEST_F(ProgressTest, NoBarMeansNoProgressAndCoordinatesHaveTheirOwnPane) {
    ProgressScope none(nullptr, QStringLiteral("Reading file a.mrb"));
    EXPECT_EQ(none.sink(), nullptr);
    ReportProgress(none.sink(), 50);  // nothing to do, nothing breaks
    EXPECT_FALSE(bar->progressBar()->isVisible());

    bar->SetCoordinatesText(QStringLiteral("-3, 12"));
    EXPECT_EQ(bar->CoordinatesText(), QStringLiteral("-3, 12"));
    EXPECT_EQ(bar->MessageText(), QStringLiteral("Ready"));
    auto* coordinates = bar->findChild<QLabel*>(QStringLiteral("coordinatesPane"));
    ASSERT_NE(coordinates, nullptr);
    EXPECT_EQ(coordinates->width(), 90);
}

}  // namespace
}  // namespace mirabel

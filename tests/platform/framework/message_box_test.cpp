// The message box the user sees: the text, and the informative text under it when one is given.
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include "support/qt_print.h"

#include "platform/framework/message_box.h"

namespace mirabel {
namespace {

TEST(AppMessageBoxTest, ShowsTheInformativeTextUnderTheText) {
    // The second pass gives a null string, for which the box must show no informative text.
    for (const QString& informative : {QStringLiteral("MRB: header cut short"), QString()}) {
        QString text, shown;
        bool found = false;
        // The timer is queued before the call because the modal box blocks until it is answered;
        // the lambda then runs inside the event loop of the box.
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) return;
            found = true;
            text = box->text();
            shown = box->informativeText();
            // Return presses the default button, which ends the modal loop and lets AppMessageBox
            // return Ok.
            QTest::keyClick(box, Qt::Key_Return);
        });
        EXPECT_EQ(AppMessageBox(QStringLiteral("Load file a.mrb fail!"), QStringLiteral("Error"),
                                MessageIcon::Error, MessageButtons::Ok, nullptr, informative),
                  MessageAnswer::Ok);
        ASSERT_TRUE(found);
        EXPECT_EQ(text, QStringLiteral("Load file a.mrb fail!"));
        EXPECT_EQ(shown, informative);
    }
}

}  // namespace
}  // namespace mirabel

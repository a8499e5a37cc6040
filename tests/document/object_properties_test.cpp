// Object properties: the size arithmetic, the dialog applying every change at once, OK recording
// one action that undoes every field, Cancel putting everything back, and the Properties
// command's rule and message. The dialog is driven with real mouse and key events.
#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>
#include <functional>

#include "controls/range_edit.h"
#include "document/doc_commands.h"
#include "document/object_properties_dialog.h"
#include "document/properties_command.h"
#include "document/properties_sizing.h"
#include "platform/framework/command_ids.h"
#include "platform/framework/command_table.h"
#include "support/doc_test_support.h"

namespace mirabel {
namespace {

using testing::DocEnvironment;
using F = PropertiesField;

// Checks the sizing class on plain numbers first, then the dialog built on it. The fixture makes a
// document with one object, and OpenWith() runs a script of user input inside the dialog's own
// event loop, then hands the resulting action back to the command. Scripts look at the object
// while the dialog is open; after it closes, the tests compare snapshots from Now() and look at
// the undo history. Pixel buffers are compared by address, so putting an image back means the same
// buffer, not an equal copy.
TEST(PropertiesSizingTest, FieldsRangesAndCoupling) {
    struct Case {
        const char* name;
        SizeUnit unit;
        bool ratio;
        bool width;  // which field takes the value
        int value;
        int widthPx, heightPx, widthField, heightField;
    };
    // The start size is 100 x 50. In the case limited by the height percentage, a width of 1 %
    // gives 1 pixel, but the height field cannot go below 100 / 50 = 2 %, which is 1 pixel as
    // well, so the two fields end up different although the ratio is kept.
    const Case cases[] = {
        {"pixels, ratio: width 50", SizeUnit::Pixels, true, true, 50, 50, 25, 50, 25},
        {"pixels, ratio: height 10", SizeUnit::Pixels, true, false, 10, 20, 10, 20, 10},
        {"pixels, no ratio", SizeUnit::Pixels, false, true, 300, 300, 50, 300, 50},
        {"pixels, ratio, height limited", SizeUnit::Pixels, true, true, 2000, 2000, 1000, 2000,
         1000},
        {"percent, ratio: width 10 %", SizeUnit::Percentage, true, true, 10, 10, 5, 10, 10},
        {"percent, no ratio", SizeUnit::Percentage, false, true, 10, 10, 50, 10, 100},
        {"percent, ratio: height % limited", SizeUnit::Percentage, true, true, 1, 1, 1, 1, 2},
        {"value above the range is clamped", SizeUnit::Pixels, false, true, 9999, 2000, 50, 2000,
         50},
    };
    for (const Case& c : cases) {
        PropertiesSizing s(100, 50);
        // The unit and the ratio come before the value, because they decide how it is read and
        // whether the other field follows: 10 means 10 pixels or 10 % of the initial size.
        s.SetUnit(c.unit);
        s.SetPreserveRatio(c.ratio);
        if (c.width)
            s.SetWidth(c.value);
        else
            s.SetHeight(c.value);
        EXPECT_EQ(s.width(), c.widthPx) << c.name;
        EXPECT_EQ(s.height(), c.heightPx) << c.name;
        EXPECT_EQ(s.widthField().value, c.widthField) << c.name;
        EXPECT_EQ(s.heightField().value, c.heightField) << c.name;
    }

    // Limits: pixels 1 .. max(2000, size); percent ceil(100 / size) .. max(2000, size) x 100 /
    // size.
    PropertiesSizing s(30, 3000);
    EXPECT_EQ(s.widthField().maximum, 2000);
    EXPECT_EQ(s.heightField().maximum, 3000);
    s.SetUnit(SizeUnit::Percentage);
    // 100 / 30 is 3.33 and rounds up to 4, since 3 % of 30 pixels would be less than one pixel.
    // The upper limit rounds down: 200000 / 30 gives 6666.
    EXPECT_EQ(s.widthField().minimum, 4);
    EXPECT_EQ(s.widthField().maximum, 6666);
    EXPECT_EQ(s.heightField().minimum, 1);
    EXPECT_EQ(s.heightField().maximum, 100);

    // Switching the unit converts both fields; the pixel size stays until a field changes.
    PropertiesSizing t(30, 50);
    // Without the ratio, the width of 1 leaves the height at 50, so the conversion of each field
    // can be followed separately.
    t.SetPreserveRatio(false);
    t.SetWidth(1);
    t.SetUnit(SizeUnit::Percentage);
    EXPECT_EQ(t.widthField().value, 4);  // 3 % lies below the range
    EXPECT_EQ(t.heightField().value, 100);
    EXPECT_EQ(t.width(), 1);
    // Going back to pixels starts from the percent field and not from the kept pixel size: 30 x 4
    // / 100 is 1.2, cut to 1.
    t.SetUnit(SizeUnit::Pixels);
    EXPECT_EQ(t.widthField().value, 1);  // 30 x 4 / 100
    EXPECT_EQ(t.heightField().value, 50);
}

// A document with one visible, selected 100 x 50 object "Obj - 1" at (10, 20).
class PropertiesTest : public ::testing::Test {
protected:
    // Declared before the document, which is built from its context; members are destroyed in
    // reverse order, so the environment also outlives the document.
    DocEnvironment env;
    CMirabelDoc doc{env.context};
    // Borrowed from the document's object list; valid as long as the object stays in that list or
    // in the history.
    CImageObject* object = nullptr;
    // Address of the pixels the object starts with, kept to tell the initial buffer from a
    // rescaled one.
    const std::uint8_t* pixels = nullptr;

    void SetUp() override {
        // The size must be in the settings before OnNewDocument(), which takes the first object's
        // size from them.
        env.settings.NewImageWidth = 100;
        env.settings.NewImageHeight = 50;
        ASSERT_TRUE(doc.OnNewDocument());
        object = doc.objects.Head();
        object->SetPosition(10, 20);
        pixels = object->Buffer()->Dib();
    }

    // The Properties command opens the real dialog modally, as the program does; the script
    // acts in it as the user and must close it.
    void OpenWith(std::function<void(CObjectPropertiesDialog&)> user) {
        // The command reaches the dialog through this hook. The script is captured by value,
        // because the hook stays in the environment after OpenWith() has returned.
        env.ui.properties = [user](CImageObject& o, DocumentObserver& d) {
            CObjectPropertiesDialog dialog(o, d);
            // exec() blocks, so the script is queued beforehand and runs once the dialog's event
            // loop starts. The window must be active first, since PressKey() sends its keys to
            // whichever widget has the focus.
            QTimer::singleShot(0, &dialog, [&dialog, user] {
                dialog.activateWindow();
                EXPECT_TRUE(QTest::qWaitForWindowActive(&dialog));
                user(dialog);
                // A failed ASSERT in a helper such as ChooseItem() leaves only that helper, so a
                // script can end without closing the dialog. Without this reject() exec() would
                // not return and the test would hang.
                if (dialog.isVisible()) {
                    ADD_FAILURE() << "the script left the dialog open";
                    dialog.reject();
                }
            });
            dialog.exec();
            // Taken after exec() has ended, so that it reflects whether the user chose OK or
            // Cancel; the command receives it as the hook's result.
            return dialog.TakeAction();
        };
        OnObjectProperties(doc);
    }

    // Everything the dialog can change, in one comparable value. The defaulted comparison covers
    // each member, so a field added here is checked by the undo and cancel tests without further
    // changes.
    struct State {
        std::string name;
        Point position;
        std::uint8_t transparency;
        bool locked, visible;
        const std::uint8_t* pixels;
        std::uint32_t width, height;
        bool operator==(const State&) const = default;
    };
    // The values are listed in the order in which State declares its members, and the two must be
    // kept in step.
    State Now() const {
        const CPixelBuffer* b = object->Buffer();
        return {b->Name(),        object->Position(), object->Transparency(),
                object->Locked(), object->Visible(),  b->Dib(),
                b->Width(),       b->Height()};
    }
};

// Types into a field: a click puts the caret there, the text is replaced, Tab leaves the field
// (which runs its range check and reports the value).
void TypeInto(QLineEdit* edit, const QString& text, bool leave = true) {
    // Name edits reach the object while typing, but number fields report only when they are left
    // or OK is pressed. Passing false for leave therefore keeps a number pending.
    QTest::mouseClick(edit, Qt::LeftButton);
    edit->selectAll();
    QTest::keyClicks(edit, text);
    if (leave) QTest::keyClick(edit, Qt::Key_Tab);
}

// Clicks near the left edge, on the box itself: the default position is the widget's centre, which
// in a wide check box can lie past the label, where a click does not toggle it.
void ClickCheckBox(QCheckBox* box) {
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(6, box->height() / 2));
}

// The arrows are not child widgets but areas drawn by the style, so the style is asked where the
// up arrow lies and the click goes to the spin box at that point.
void ClickSpinUp(QSpinBox* spin) {
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxUp;
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect up =
        spin->style()->subControlRect(QStyle::CC_SpinBox, &option, QStyle::SC_SpinBoxUp, spin);
    QTest::mouseClick(spin, Qt::LeftButton, {}, up.center());
}

// Opens the combo box's list with a click and walks down to the item with the keyboard (a click
// right after the list opens is ignored, as a release of the opening click would be).
void ChooseItem(QComboBox* combo, int index) {
    QTest::mouseClick(combo, Qt::LeftButton);
    QAbstractItemView* view = combo->view();
    // The list may appear with a delay, so this waits up to 50 x 10 ms, about half a second,
    // before the check below fails.
    for (int i = 0; i < 50 && !view->isVisible(); ++i) QTest::qWait(10);
    ASSERT_TRUE(view->isVisible());
    // Only moves down, so index must not be above the current item; from item 0 to item 1 it sends
    // one Down key. With a smaller index, Return would just choose the current item again.
    for (int i = combo->currentIndex(); i < index; ++i) QTest::keyClick(view, Qt::Key_Down);
    QTest::keyClick(view, Qt::Key_Return);
}

// Goes to the focused widget and not straight to the dialog, so Return and Escape take the same
// way as real keys, through the field being edited.
void PressKey(Qt::Key key) {
    QWidget* focus = QApplication::focusWidget();
    ASSERT_NE(focus, nullptr);
    QTest::keyClick(focus, key);
}

TEST_F(PropertiesTest, OpensWithTheObjectsValuesAndLimits) {
    object->SetTransparency(7);
    object->SetPosition(1500, -20);  // beyond the usual limit: the range takes it in
    OpenWith([&](CObjectPropertiesDialog& d) {
        EXPECT_EQ(d.windowTitle(), QStringLiteral("Properties"));
        EXPECT_EQ(d.nameEdit()->text(), QStringLiteral("Obj - 1"));
        EXPECT_TRUE(d.visibleBox()->isChecked());
        EXPECT_FALSE(d.lockBox()->isChecked());
        EXPECT_TRUE(d.ratioBox()->isChecked());
        EXPECT_EQ(d.unitBox()->currentText(), QStringLiteral("Pixel"));
        EXPECT_EQ(d.field(F::Transparency).edit->text(), QStringLiteral("7"));
        EXPECT_EQ(d.field(F::Transparency).spin->maximum(), 255);
        EXPECT_EQ(d.field(F::Left).edit->text(), QStringLiteral("1500"));
        // The range grows just enough to hold the start value: the upper limit becomes 1500
        // instead of 1000, while the top of -20 leaves the lower limit at -1000.
        EXPECT_EQ(d.field(F::Left).spin->maximum(), 1500);
        EXPECT_EQ(d.field(F::Top).spin->minimum(), -1000);
        EXPECT_EQ(d.field(F::Width).edit->text(), QStringLiteral("100"));
        EXPECT_EQ(d.field(F::Height).spin->maximum(), 2000);
        // The name stops at 48 characters.
        TypeInto(d.nameEdit(), QString(60, QLatin1Char('n')), false);
        EXPECT_EQ(d.nameEdit()->text().size(), 48);
        // The field was not left, so this also shows that a name is applied with each edit. Escape
        // below has to take it back.
        EXPECT_EQ(object->Buffer()->Name(), std::string(48, 'n'));
        PressKey(Qt::Key_Escape);
    });
    EXPECT_EQ(object->Buffer()->Name(), "Obj - 1");
}

TEST_F(PropertiesTest, ChangesApplyWhileTheDialogIsOpen) {
    QSignalSpy refreshed(&doc, &CMirabelDoc::objectsRefreshed);
    OpenWith([&](CObjectPropertiesDialog& d) {
        TypeInto(d.field(F::Left).edit, QStringLiteral("120"));
        EXPECT_EQ(object->Position(), (Point{120, 20}));
        EXPECT_EQ(d.field(F::Left).spin->value(), 120);

        ClickSpinUp(d.field(F::Top).spin);
        EXPECT_EQ(object->Y(), 21);
        EXPECT_EQ(d.field(F::Top).edit->text(), QStringLiteral("21"));

        TypeInto(d.field(F::Transparency).edit, QStringLiteral("128"));
        EXPECT_EQ(object->Transparency(), 128);

        ClickCheckBox(d.visibleBox());
        EXPECT_FALSE(object->Visible());

        // Lock disables the position fields.
        ClickCheckBox(d.lockBox());
        EXPECT_TRUE(object->Locked());
        EXPECT_FALSE(d.field(F::Left).edit->isEnabled());
        EXPECT_FALSE(d.field(F::Top).spin->isEnabled());
        ClickCheckBox(d.lockBox());
        EXPECT_TRUE(d.field(F::Left).edit->isEnabled());

        // Width with the ratio kept: 50 gives 50 x 25, rescaled from the initial pixels.
        TypeInto(d.field(F::Width).edit, QStringLiteral("50"));
        EXPECT_EQ(d.field(F::Height).edit->text(), QStringLiteral("25"));
        EXPECT_EQ(object->Buffer()->Width(), 50u);
        EXPECT_EQ(object->Buffer()->Height(), 25u);

        // Percent: 10 % is 10 x 5 pixels.
        ChooseItem(d.unitBox(), 1);
        EXPECT_EQ(d.unitBox()->currentText(), QStringLiteral("Percentage"));
        // Changing the unit only converts the field: 50 of the initial 100 pixels is 50 %. The 10
        // % typed next also refers to the initial 100 x 50 and not to the current 50 x 25, which
        // would give a width of 5.
        EXPECT_EQ(d.field(F::Width).edit->text(), QStringLiteral("50"));
        TypeInto(d.field(F::Width).edit, QStringLiteral("10"));
        EXPECT_EQ(object->Buffer()->Width(), 10u);
        EXPECT_EQ(object->Buffer()->Height(), 5u);
        PressKey(Qt::Key_Escape);
    });
    // One refresh for each edit of the object: left, top, transparency, visible, lock on and off,
    // and two widths. It is a lower bound, so additional refreshes do not fail the test.
    EXPECT_GE(refreshed.count(), 8);
}

TEST_F(PropertiesTest, OkRecordsOneStepThatUndoesEveryField) {
    const State before = Now();
    OpenWith([&](CObjectPropertiesDialog& d) {
        TypeInto(d.nameEdit(), QStringLiteral("Sky"));
        TypeInto(d.field(F::Left).edit, QStringLiteral("-30"));
        TypeInto(d.field(F::Top).edit, QStringLiteral("44"));
        TypeInto(d.field(F::Transparency).edit, QStringLiteral("200"));
        TypeInto(d.field(F::Width).edit, QStringLiteral("300"));
        // Locking comes after the position has been typed, because it disables the Left and Top
        // fields.
        ClickCheckBox(d.lockBox());
        ClickCheckBox(d.visibleBox());
        // The last value is still in its field when Enter is pressed: OK takes it.
        TypeInto(d.field(F::Height).edit, QStringLiteral("30"), false);
        PressKey(Qt::Key_Return);
    });
    const State after = Now();
    EXPECT_EQ(after.name, "Sky");
    EXPECT_EQ(after.position, (Point{-30, 44}));
    EXPECT_EQ(after.transparency, 200);
    EXPECT_TRUE(after.locked);
    EXPECT_FALSE(after.visible);
    // The height typed last decides: with the ratio kept, 30 gives 30 x 100 / 50 = 60 and replaces
    // the width of 300 entered before.
    EXPECT_EQ(after.width, 60u);
    EXPECT_EQ(after.height, 30u);

    ASSERT_EQ(doc.history().UndoCount(), 1u);
    EXPECT_EQ(doc.history().PeekUndo()->Label(), "Undo modify object's properties");
    EXPECT_TRUE(doc.IsModified());
    doc.OnEditUndo();
    EXPECT_EQ(Now(), before);  // the very pixels the object had
    EXPECT_EQ(doc.history().PeekRedo()->Label(), "Redo modify object's properties");
    doc.OnEditRedo();
    // The snapshot holds the pixel address too, so redo must bring back the same rescaled buffer
    // and not scale again.
    EXPECT_EQ(Now(), after);
}

TEST_F(PropertiesTest, CancelPutsEverythingBackAndRecordsNothing) {
    const State before = Now();
    OpenWith([&](CObjectPropertiesDialog& d) {
        TypeInto(d.field(F::Left).edit, QStringLiteral("77"));
        // Two sizes in a row, 40 x 20 and then 250 x 125, so that Cancel must return to the
        // initial pixels and not merely to the previous size.
        TypeInto(d.field(F::Width).edit, QStringLiteral("40"));
        TypeInto(d.field(F::Width).edit, QStringLiteral("250"));
        ClickCheckBox(d.visibleBox());
        TypeInto(d.nameEdit(), QStringLiteral("Gone"));
        // Makes sure the edits really reached the object; otherwise the comparison after Cancel
        // would prove nothing.
        EXPECT_NE(Now(), before);
        PressKey(Qt::Key_Escape);
    });
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(doc.history().UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());

    // The Cancel button does the same.
    OpenWith([&](CObjectPropertiesDialog& d) {
        ClickCheckBox(d.lockBox());
        TypeInto(d.field(F::Height).edit, QStringLiteral("10"));
        auto* cancel = d.findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Cancel);
        QTest::mouseClick(cancel, Qt::LeftButton);
    });
    EXPECT_EQ(Now(), before);
    EXPECT_EQ(doc.history().UndoCount(), 0u);
}

TEST_F(PropertiesTest, OkWithoutChangesOrBackAtTheStartRecordsNothing) {
    OpenWith([&](CObjectPropertiesDialog&) { PressKey(Qt::Key_Return); });
    EXPECT_EQ(doc.history().UndoCount(), 0u);
    EXPECT_FALSE(doc.IsModified());

    // 300 x 150, then back to 100 x 50: the initial pixels are back and no image is recorded.
    OpenWith([&](CObjectPropertiesDialog& d) {
        TypeInto(d.field(F::Width).edit, QStringLiteral("300"));
        EXPECT_EQ(object->Buffer()->Height(), 150u);
        TypeInto(d.field(F::Width).edit, QStringLiteral("100"));
        // The initial buffer is kept while the dialog is open and is put back at the initial size.
        // Scaling down from 300 x 150 would give another buffer with altered pixels.
        EXPECT_EQ(object->Buffer()->Dib(), pixels);
        // Renaming gives OK something to record, so the undo below runs on an action in which the
        // size did not change.
        TypeInto(d.nameEdit(), QStringLiteral("Renamed"));
        QTest::mouseClick(d.okButton(), Qt::LeftButton);
    });
    ASSERT_EQ(doc.history().UndoCount(), 1u);
    doc.OnEditUndo();
    EXPECT_EQ(object->Buffer()->Name(), "Obj - 1");
    EXPECT_EQ(object->Buffer()->Dib(), pixels);
}

TEST_F(PropertiesTest, AValueOutOfRangeKeepsTheDialogOpen) {
    OpenWith([&](CObjectPropertiesDialog& d) {
        QStringList errors;
        // Collects the error texts in a list, so the test can compare the message and see that it
        // came exactly once.
        d.field(F::Left).edit->SetShowError(
            [&](CRangeEdit*, const QString& text) { errors.append(text); });
        // The field is not left, so the range check is set off by Return. It fails, OK is refused
        // and the object stays at its x of 10.
        TypeInto(d.field(F::Left).edit, QStringLiteral("5000"), false);
        PressKey(Qt::Key_Return);
        EXPECT_TRUE(d.isVisible());
        EXPECT_EQ(errors,
                  QStringList{QStringLiteral("Please input a digital between -1000 and 1000!")});
        EXPECT_EQ(object->X(), 10);
        PressKey(Qt::Key_Escape);
    });
    EXPECT_EQ(doc.history().UndoCount(), 0u);
}

TEST_F(PropertiesTest, TheCommandsRuleAndTheOnlyOneVisibleObjectMessage) {
    CMirabelDoc* active = &doc;
    CommandTable commands;
    // The callback captures the variable by reference, so setting active to null later acts as if
    // no document were open.
    RegisterDocumentCommands(commands, [&] { return active; });
    QAction* properties = commands.Action(cmd::kObjectProperties);

    // The returned pointer is borrowed: the local reference ends here and the document's list
    // keeps the object alive.
    auto add = [&](bool visible, bool selected) {
        auto buffer = MakeRef<CPixelBuffer>();
        buffer->SetDib(CreateTransparentDib(4, 4));
        buffer->SetSelected(selected);
        auto o = MakeRef<CImageObject>();
        o->SetBuffer(buffer.get());
        o->SetVisible(visible);
        doc.objects.AddTail(o.get());
        return o.get();
    };
    CImageObject* hiddenSelected = add(false, true);
    CImageObject* second = add(true, true);

    commands.UpdateAll();
    // Three objects are selected and two of them are visible. The command is still enabled; the
    // limit to one visible object is checked only when it runs, and then gives the message.
    EXPECT_TRUE(properties->isEnabled());
    commands.Execute(cmd::kObjectProperties);
    ASSERT_EQ(env.ui.messages.size(), 1u);
    EXPECT_EQ(env.ui.messages[0].text, "Please select only one visible object!");
    EXPECT_TRUE(env.ui.propertiesAsked.empty());

    // One selected hidden and one selected visible object: the dialog edits the visible one.
    object->Buffer()->SetSelected(false);
    commands.Execute(cmd::kObjectProperties);
    EXPECT_EQ(env.ui.propertiesAsked, (std::vector<CImageObject*>{second}));
    EXPECT_EQ(env.ui.messages.size(), 1u);
    (void)hiddenSelected;

    // Only the hidden object is selected now, which is not enough to enable the command.
    second->Buffer()->SetSelected(false);
    commands.UpdateAll();
    EXPECT_FALSE(properties->isEnabled());
    active = nullptr;
    commands.UpdateAll();
    EXPECT_FALSE(properties->isEnabled());
}

TEST_F(PropertiesTest, TheDialogSitsAtTheMainWindowsBottomRightCorner) {
    // Declared before the dialog, which is its child: the dialog is then destroyed first and
    // leaves its parent. In the other order the parent would delete an object that lives on the
    // stack.
    QWidget main;
    main.setGeometry(50, 40, 900, 700);
    // Shown before the dialog is built, so that its frame, which the corner is measured from, is
    // already known.
    main.show();
    CObjectPropertiesDialog dialog(*object, doc, &main);
    dialog.show();
    EXPECT_EQ(dialog.frameGeometry().bottomRight(), main.frameGeometry().bottomRight());
    dialog.reject();
}

}  // namespace
}  // namespace mirabel

// A document with objects of varied pixels for the effect dialogs, and the user's gestures on
// their controls: keys and clicks on sliders, spin arrows and edit boxes.
#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QStyleOptionSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "controls/range_edit.h"
#include "dib/dib.h"
#include "document/mirabel_doc.h"
#include "effects/dialogs/param_control.h"
#include "effects/dialogs/transform_dlg.h"
#include "model/image_object.h"
#include "support/doc_test_support.h"

namespace mirabel::testing {

// Every byte of a block, to compare contents.
inline std::vector<std::uint8_t> Bytes(const std::uint8_t* dib) {
    return {dib, dib + DibSize(dib)};
}

// A w x h object whose pixels differ from their neighbours (so every filter changes them), with
// partly transparent pixels.
inline RefPtr<CImageObject> PatternObject(int w, int h, std::uint32_t seed, bool visible = true,
                                          bool selected = true) {
    auto buffer = MakeRef<CPixelBuffer>();
    DibPtr dib = CreateDib(w, h, 32, 0);
    const Dib32View v = View32(dib.get());
    std::uint32_t s = seed * 2654435761u + 1;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            s = s * 1664525u + 1013904223u;
            v.Row(y)[x] = (s >> 8) | (((x + y) % 3 == 0 ? 0x80u : 0xFFu) << 24);
        }
    buffer->SetDib(std::move(dib));
    buffer->SetSelected(selected);
    auto object = MakeRef<CImageObject>();
    object->SetBuffer(buffer.get());
    object->SetVisible(visible);
    return object;
}

// A document holding two visible selected objects, one visible unselected and one hidden
// selected object.
class EffectDialogTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc.canvasWidth = 64;
        doc.canvasHeight = 48;
        AddObject(PatternObject(20, 16, 1), 3, 4);
        AddObject(PatternObject(9, 7, 2, true, false), 0, 0);
        AddObject(PatternObject(12, 10, 3), 30, 20);
        AddObject(PatternObject(8, 8, 4, false, true), 1, 1);
        mainWindow.setGeometry(100, 80, 900, 700);
    }

    void AddObject(RefPtr<CImageObject> object, int x, int y) {
        object->SetPosition(x, y);
        doc.objects.AddTail(object.get());
    }

    CImageObject* Object(std::size_t i) { return doc.objects.At(i); }
    const std::uint8_t* Block(std::size_t i) { return Object(i)->Buffer()->Dib(); }

    // Shows a dialog non-modally, as exec() would, with every visible, selected object added.
    void Open(CTransformDlg& dialog) {
        dialog.AddSelectedObjects();
        dialog.show();
        dialog.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&dialog));
        Settle();
    }

    // Lets posted events (the end of a slider or spin move) arrive.
    static void Settle() {
        for (int i = 0; i < 3; ++i) QCoreApplication::processEvents();
    }

    std::string UndoLabel() {
        const CUndoAction* a = doc.history().PeekUndo();
        return a ? a->Label() : std::string();
    }
    std::size_t UndoCount() { return doc.history().UndoCount(); }

    DocEnvironment env;
    CMirabelDoc doc{env.context};
    QWidget mainWindow;
};

// A key pressed and released on a control that has the focus.
inline void PressKey(QWidget* widget, Qt::Key key) {
    widget->setFocus(Qt::TabFocusReason);
    QTest::keyClick(widget, key);
    QCoreApplication::processEvents();
}

// The spin's up or down arrow clicked `times` times.
inline void ClickSpin(QSpinBox* spin, bool up, int times = 1) {
    QStyleOptionSpinBox option;
    option.initFrom(spin);
    option.subControls = QStyle::SC_SpinBoxUp | QStyle::SC_SpinBoxDown;
    option.buttonSymbols = spin->buttonSymbols();
    option.stepEnabled = QAbstractSpinBox::StepUpEnabled | QAbstractSpinBox::StepDownEnabled;
    const QRect r = spin->style()->subControlRect(
        QStyle::CC_SpinBox, &option, up ? QStyle::SC_SpinBoxUp : QStyle::SC_SpinBoxDown, spin);
    for (int i = 0; i < times; ++i) {
        QTest::mouseClick(spin, Qt::LeftButton, {}, r.center());
        QCoreApplication::processEvents();
    }
}

// The slider's handle dragged with the mouse to the position of `value`.
inline void DragSlider(QSlider* slider, int value) {
    QStyleOptionSlider option;
    option.initFrom(slider);
    option.orientation = slider->orientation();
    option.minimum = slider->minimum();
    option.maximum = slider->maximum();
    option.sliderPosition = slider->sliderPosition();
    option.sliderValue = slider->value();
    option.subControls = QStyle::SC_SliderHandle | QStyle::SC_SliderGroove;
    QStyle* style = slider->style();
    const QRect handle =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, slider);
    const QRect groove =
        style->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderGroove, slider);
    const int span = groove.width() - handle.width();
    const int offset =
        QStyle::sliderPositionFromValue(slider->minimum(), slider->maximum(), value, span);
    const QPoint start = handle.center();
    const QPoint end(groove.x() + offset + handle.width() / 2, start.y());
    QTest::mousePress(slider, Qt::LeftButton, {}, start);
    QTest::mouseMove(slider, (start + end) / 2);
    QTest::mouseMove(slider, end);
    QTest::mouseRelease(slider, Qt::LeftButton, {}, end);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

// Types a number into an edit box and commits it by moving the focus on with Tab.
inline void TypeValue(CRangeEdit* edit, const QString& text) {
    edit->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(edit, text);
    QTest::keyClick(edit, Qt::Key_Tab);
    QCoreApplication::processEvents();
}

// A radio button clicked on its indicator (its widget may be wider than its text).
inline void ClickRadio(QAbstractButton* button) {
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(6, button->height() / 2));
    QCoreApplication::processEvents();
}

// The dialog's OK or Cancel pressed with the mouse.
inline void Click(QPushButton* button) {
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
}

}  // namespace mirabel::testing

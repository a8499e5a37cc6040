// One drag step of the default mode: a selected 4000 x 3000 object (mixed alpha) on a canvas of
// the same size at zoom 1 in a 1600 x 1000 view, moved by one pixel with a real pointer-move
// event, its old and new rectangles invalidated and the view repainted through the window
// system. The peer is the repaint alone (the same view, no move). Goal: a step under 16 ms (60
// frames a second) on one core; run it pinned, e.g. under taskset -c 0.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdio>

#include "document/doc_ui.h"
#include "document/mirabel_doc.h"
#include "mixed_alpha.h"
#include "platform/settings/settings.h"
#include "view/mirabel_view.h"
#include "view/tools/default_tool.h"

using namespace mirabel;

namespace {

constexpr int kObjectW = 4000, kObjectH = 3000;
constexpr int kClientW = 1600, kClientH = 1000;

// Counts the paint events the viewport receives.
class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint) ++paints;
        return false;
    }
};

struct Fixture {
    AppSettings settings;
    ObjectNamer namer;
    DocumentContext context;
    CMirabelDoc* doc;
    CMirabelView* view;
    CImageObject* object;
    PaintCounter counter;
    Fixture() {
        context.settings = &settings;
        context.namer = &namer;
        doc = new CMirabelDoc(context);
        doc->canvasWidth = kObjectW;
        doc->canvasHeight = kObjectH;
        auto buffer = MakeRef<CPixelBuffer>();
        buffer->SetDib(bench::MixedAlphaImage(kObjectW, kObjectH, 11));
        buffer->SetSelected(true);
        auto o = MakeRef<CImageObject>();
        o->SetBuffer(buffer.get());
        o->SetVisible(true);
        doc->objects.AddTail(o.get());
        object = o.get();
        view = new CMirabelView(doc);
        view->SetTool(ToolMode::Default, std::make_unique<DefaultTool>());
        view->resize(kClientW, kClientH);
        view->show();
        QApplication::processEvents();
        view->UpdateScrollSizes();
        view->viewport()->installEventFilter(&counter);
    }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

// The pointer goes down on an opaque pixel of the object and moves one pixel right and back on
// each step; every step moves the object, invalidates both rectangles and repaints.
void BM_DragStep(benchmark::State& state) {
    Fixture& f = Shared();
    QPoint at(800, 500);
    while (!f.object->HitTest({f.view->ViewToPicture(f.view->ClientToView(at)).x(),
                               f.view->ViewToPicture(f.view->ClientToView(at)).y()}))
        at.rx() += 1;
    f.Send(QEvent::MouseButtonPress, at, Qt::LeftButton);
    QApplication::processEvents();
    const int paintsBefore = f.counter.paints;
    int step = 0;
    for (auto _ : state) {
        f.Send(QEvent::MouseMove, at + QPoint(++step % 2, 0), Qt::LeftButton);
        QApplication::processEvents();
    }
    f.Send(QEvent::MouseButtonRelease, at, Qt::NoButton);
    QApplication::processEvents();
    state.counters["paints/step"] =
        benchmark::Counter(double(f.counter.paints - paintsBefore) / double(state.iterations()));
}

// The peer: the same full repaint without moving anything.
void BM_RepaintOnly(benchmark::State& state) {
    Fixture& f = Shared();
    for (auto _ : state) {
        f.view->viewport()->update();
        QApplication::processEvents();
    }
}

BENCHMARK(BM_DragStep)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RepaintOnly)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf("\ndrag step goal: under 16 ms (client %dx%d)\n",
                Shared().view->viewport()->width(), Shared().view->viewport()->height());
    return 0;
}

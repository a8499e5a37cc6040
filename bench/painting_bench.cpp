// The painting tools on a 4000 x 3000 object. Segments: one 40-pixel freehand segment, its mask
// built and applied to a canvas-sized floating image, at widths 1, 8 and 50 with softening 0
// and 100 (goal: under 1 ms at width 50 softened; the cost follows the segment's box, not the
// object). A straight 3000-pixel line at width 50 softened. The pencil: the commit of a
// 2000-segment gesture, and one whole pointer move with the repaint of a 1600 x 1000 view
// (goal: under 16 ms). Fills of the 12-megapixel object, connected and global (goal: under
// 150 ms). The peer: memcpy of the object's pixels.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>

#include <cstdio>
#include <cstring>

#include "document/mirabel_doc.h"
#include "effects/flood_fill.h"
#include "effects/stroke_mask.h"
#include "model/composite.h"
#include "platform/settings/settings.h"
#include "view/mirabel_view.h"
#include "view/tools/pencil_tool.h"

using namespace mirabel;

namespace {

constexpr int kW = 4000, kH = 3000;

void BM_Segment(benchmark::State& state) {
    const int width = int(state.range(0)), degree = int(state.range(1));
    const int s = SofteningSize(degree, width);
    DibPtr floating = CreateFilledDib(kW, kH, 0x0000FF, 0);
    int step = 0;
    for (auto _ : state) {
        const Point p0{2000 + (step % 50), 1500}, p1{p0.x + 32, p0.y + 24};  // 40 pixels long
        ++step;
        const auto mask = BuildStrokeMask({kW, kH}, p0, p1, width, s, true, nullptr);
        AddMaskAlpha(floating.get(), *mask, 255, s, nullptr, nullptr);
        benchmark::DoNotOptimize(floating.get());
    }
}

void BM_StraightLine3000(benchmark::State& state) {
    DibPtr floating = CreateFilledDib(kW, kH, 0x0000FF, 0);
    for (auto _ : state) {
        const auto mask =
            BuildStrokeMask({kW, kH}, {500, 1500}, {3500, 1500}, 50, 50, true, nullptr);
        AddMaskAlpha(floating.get(), *mask, 255, 50, nullptr, nullptr);
        benchmark::DoNotOptimize(floating.get());
    }
}

void BM_FloodFill(benchmark::State& state) {
    const bool connected = state.range(0) != 0;
    DibPtr image = CreateFilledDib(kW, kH, 0xFFFFFF, 255);
    std::uint32_t color = 0x000000;
    for (auto _ : state) {
        // Each pass refills the whole object with the other colour.
        FloodFillColor(image.get(), {10, 10}, 0, connected, color, 255, nullptr);
        color ^= 0xFFFFFF;
        benchmark::DoNotOptimize(image.get());
    }
}

void BM_MemcpyPeer(benchmark::State& state) {
    DibPtr a = CreateFilledDib(kW, kH, 0xFFFFFF, 255);
    DibPtr b = CreateFilledDib(kW, kH, 0, 255);
    for (auto _ : state) {
        std::memcpy(View32(b.get()).bits, View32(a.get()).bits, std::size_t{4} * kW * kH);
        benchmark::DoNotOptimize(b.get());
    }
}

// A pencil in a 1600 x 1000 view over the object, driven by real pointer events.
struct ViewFixture {
    AppSettings settings;
    ObjectNamer namer;
    DocumentContext context;
    CMirabelDoc* doc;
    CMirabelView* view;
    ViewFixture() {
        context.settings = &settings;
        context.namer = &namer;
        settings.PaintLineWidth = 50;
        settings.LineSmoothDegree = 100;
        doc = new CMirabelDoc(context);
        doc->canvasWidth = kW;
        doc->canvasHeight = kH;
        auto buffer = MakeRef<CPixelBuffer>();
        buffer->SetDib(CreateFilledDib(kW, kH, 0xFFFFFF, 255));
        auto o = MakeRef<CImageObject>();
        o->SetBuffer(buffer.get());
        o->SetVisible(true);
        doc->objects.AddTail(o.get());
        view = new CMirabelView(doc);
        view->SetTool(ToolMode::Pencil, std::make_unique<PencilTool>());
        view->resize(1600, 1000);
        view->show();
        QApplication::processEvents();
        view->UpdateScrollSizes();
    }
    void Send(QEvent::Type type, QPoint at, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), view->viewport()->mapToGlobal(QPointF(at)),
                      type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton, buttons,
                      Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &e);
    }
};

ViewFixture& Shared() {
    static ViewFixture f;
    return f;
}

void BM_PencilMoveWithRepaint(benchmark::State& state) {
    ViewFixture& f = Shared();
    const QPoint start(400, 500);
    f.Send(QEvent::MouseButtonPress, start, Qt::LeftButton);
    int step = 0;
    for (auto _ : state) {
        ++step;
        f.Send(QEvent::MouseMove, start + QPoint(32 * (step % 20), 24 * ((step / 20) % 10)),
               Qt::LeftButton);
        QApplication::processEvents();
    }
    f.Send(QEvent::MouseButtonRelease, start, Qt::NoButton);
    f.doc->history().Clear();
}

void BM_PencilCommit2000(benchmark::State& state) {
    ViewFixture& f = Shared();
    f.settings.PaintLineWidth = 8;
    for (auto _ : state) {
        state.PauseTiming();
        const QPoint start(200, 200);
        f.Send(QEvent::MouseButtonPress, start, Qt::LeftButton);
        for (int i = 1; i <= 2000; ++i)
            f.Send(QEvent::MouseMove, start + QPoint((i * 7) % 1200, (i * 3) % 700),
                   Qt::LeftButton);
        state.ResumeTiming();
        f.Send(QEvent::MouseButtonRelease, start, Qt::NoButton);
        state.PauseTiming();
        f.doc->history().Clear();
        state.ResumeTiming();
    }
    f.settings.PaintLineWidth = 50;
}

BENCHMARK(BM_Segment)
    ->ArgsProduct({{1, 8, 50}, {0, 100}})
    ->ArgNames({"width", "smooth"})
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StraightLine3000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FloodFill)->Arg(1)->Arg(0)->ArgName("connected")->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PencilMoveWithRepaint)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PencilCommit2000)->Unit(benchmark::kMillisecond)->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    std::printf(
        "\ngoals: segment under 1 ms at width 50 softened; fill under 150 ms; pointer "
        "move with repaint under 16 ms\n");
    return 0;
}

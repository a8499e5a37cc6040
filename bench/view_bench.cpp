// The view's paint path (face fill, bevel, checkerboard, objects, selection frames and the copy
// into the window image) on a 2000 x 2000 picture of ten overlapping objects, next to Draw alone
// on the same objects and the same visible part. Prints view / Draw ratios at the end (run with
// --benchmark_repetitions=N to take the fastest of N).
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "document/doc_ui.h"
#include "document/mirabel_doc.h"
#include "mixed_alpha.h"
#include "model/composite.h"
#include "platform/settings/settings.h"
#include "view/mirabel_view.h"

using namespace mirabel;

namespace {

// Times the view's full rendering against the document's own drawing over the same visible pixels,
// and reports the quotient per zoom. Both benchmarks work on one shared Fixture and set its zoom
// themselves, so neither relies on the order of runs. RatioReporter collects the fastest time
// under each benchmark name while the usual table is printed, and main then looks the pairs up by
// name.
constexpr int kCanvas = 2000;
constexpr int kClientW = 1600, kClientH = 1000;

struct Fixture {
    AppSettings settings;
    ObjectNamer namer;
    DocumentContext context;
    CMirabelDoc* doc;
    CMirabelView* view;
    Fixture() {
        context.settings = &settings;
        context.namer = &namer;
        doc = new CMirabelDoc(context);
        doc->canvasWidth = doc->canvasHeight = kCanvas;
        for (int i = 0; i < 10; ++i) {
            auto buffer = MakeRef<CPixelBuffer>();
            buffer->SetDib(bench::MixedAlphaImage(900, 900, 7 + i));
            // Selects objects 0, 3, 6 and 9, so the view has selection frames to paint.
            buffer->SetSelected(i % 3 == 0);
            auto object = MakeRef<CImageObject>();
            object->SetBuffer(buffer.get());
            // Object 7 lands at (550, 650). The farthest right edge is 1100 + 900 = 2000, so every
            // object stays inside the canvas.
            object->SetPosition((i % 5) * 275, (i / 5) * 550 + (i % 2) * 100);
            object->SetVisible(true);
            doc->objects.AddTail(object.get());
        }
        view = new CMirabelView(doc);
        view->resize(kClientW, kClientH);
        view->show();
        QApplication::processEvents();
        view->UpdateScrollSizes();
    }
};

// Built on first use, because the view is a widget and needs the QApplication that main creates.
Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_ViewPaint(benchmark::State& state) {
    Fixture& f = Shared();
    f.view->SetZoom(int(state.range(0)));
    const QRect client(QPoint(0, 0), f.view->viewport()->size());
    for (auto _ : state) benchmark::DoNotOptimize(f.view->RenderClip(client).constBits());
}

void BM_DrawOnly(benchmark::State& state) {
    Fixture& f = Shared();
    const int zoom = int(state.range(0));
    f.view->SetZoom(zoom);
    const QRect client(QPoint(0, 0), f.view->viewport()->size());
    // The picture's rectangle in viewport coordinates, cut to what the viewport shows.
    const QRect part =
        f.view->pictureRect().translated(-f.view->scrollPosition()).intersected(client);
    DibPtr target = CreateDib(part.width(), part.height(), 32, 0);
    // Where the visible part begins inside the zoomed picture: with the picture at (0, 0) and a
    // scroll of (300, 200), part starts at (0, 0) and the offset is (300, 200).
    const QPoint offset =
        part.topLeft() - (f.view->pictureRect().topLeft() - f.view->scrollPosition());
    for (auto _ : state) {
        f.doc->Draw(target.get(), {offset.x(), offset.y()}, zoom);
        benchmark::DoNotOptimize(target.get());
    }
}

// The arguments become part of the names, as in BM_ViewPaint/-4, so the zoom list in main must
// match them.
BENCHMARK(BM_ViewPaint)->Arg(1)->Arg(4)->Arg(-4)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawOnly)->Arg(1)->Arg(4)->Arg(-4)->Unit(benchmark::kMillisecond);

class RatioReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> fastestMs;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With --benchmark_repetitions the fastest repetition counts: other load only adds time.
        for (const Run& r : runs) {
            // Aggregate rows such as mean and stddev are not single measurements and would distort
            // a minimum.
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const double ms = r.GetAdjustedRealTime();
            // emplace leaves an existing entry alone, so times of 12.4, 11.9 and 12.1 end as 11.9.
            const auto [it, added] = fastestMs.emplace(r.benchmark_name(), ms);
            if (!added) it->second = std::min(it->second, ms);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.fastestMs;
    const QSize client = Shared().view->viewport()->size();
    std::printf("\nview paint / Draw alone, client %dx%d (goal < 1.1)\n", client.width(),
                client.height());
    for (const char* zoom : {"1", "4", "-4"}) {
        const std::string a = std::string("BM_ViewPaint/") + zoom,
                          b = std::string("BM_DrawOnly/") + zoom;
        // A command-line filter can leave out either side; the counts are checked first because
        // indexing a missing name would insert a zero.
        if (t.count(a) && t.count(b) && t[b] > 0)
            std::printf("  zoom %-3s %8.3f ms / %8.3f ms = %.2f\n", zoom, t[a], t[b], t[a] / t[b]);
    }
    return 0;
}

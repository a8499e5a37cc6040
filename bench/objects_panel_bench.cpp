// The objects panel on a picture of 3000 objects: refilling the list, and repainting one
// screenful of rows (a 1000-pixel-high list) at each of the six thumbnail sizes, where every row
// scales and composites its thumbnail anew. Peers in the same run: filling a bare list widget
// with the same 3000 names, and the same screenful drawn from thumbnails made beforehand (what
// a cache would give). Single-threaded; pin it with taskset -c 0 for one core. Run with
// --benchmark_repetitions=N to take the fastest of N.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QImage>
#include <QListWidget>
#include <QPainter>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "document/mirabel_doc.h"
#include "mixed_alpha.h"
#include "platform/settings/settings.h"
#include "shell/object_row.h"
#include "shell/objects_list_view.h"

using namespace mirabel;

namespace {

constexpr int kObjects = 3000;
constexpr int kObjectW = 128, kObjectH = 96;
constexpr int kListW = 300, kListH = 1000;

struct Fixture {
    AppSettings settings;
    ObjectNamer namer;
    DocumentContext context;
    CMirabelDoc* doc;
    CObjectsListView* list;
    QImage screen{kListW, kListH, QImage::Format_ARGB32_Premultiplied};
    Fixture() {
        context.settings = &settings;
        context.namer = &namer;
        doc = new CMirabelDoc(context);
        doc->canvasWidth = 1600;
        doc->canvasHeight = 1200;
        for (int i = 0; i < kObjects; ++i) {
            auto buffer = MakeRef<CPixelBuffer>();
            buffer->SetDib(bench::MixedAlphaImage(kObjectW, kObjectH, 11 + i));
            buffer->SetName(namer.NextObjectName());
            buffer->SetSelected(i % 7 == 0);
            auto object = MakeRef<CImageObject>();
            object->SetBuffer(buffer.get());
            object->SetPosition((i * 37) % 1500, (i * 53) % 1100);
            object->SetVisible(i % 5 != 0);
            object->SetTransparency(static_cast<std::uint8_t>(i % 3 == 0 ? 60 : 0));
            doc->objects.AddTail(object.get());
        }
        list = new CObjectsListView(&settings);
        list->resize(kListW, kListH);
        list->show();
        list->SetDocument(doc);
        QApplication::processEvents();
    }
};

Fixture& Shared() {
    static Fixture f;
    return f;
}

void BM_Refill(benchmark::State& state) {
    Fixture& f = Shared();
    f.settings.ThumbnailSizeOption = 1;
    for (auto _ : state) {
        f.list->Refill();
        benchmark::DoNotOptimize(f.list->rowCount());
    }
}

// Peer: a plain list widget taking the same names.
void BM_RefillPeerBareList(benchmark::State& state) {
    Fixture& f = Shared();
    QStringList names;
    for (const auto& o : f.doc->objects) names << QString::fromStdString(o->Buffer()->Name());
    QListWidget bare;
    bare.setUniformItemSizes(true);
    for (auto _ : state) {
        bare.clear();
        bare.addItems(names);
        benchmark::DoNotOptimize(bare.count());
    }
}

void BM_Screenful(benchmark::State& state) {
    Fixture& f = Shared();
    f.list->SetThumbnailSize(int(state.range(0)));
    QApplication::processEvents();
    for (auto _ : state) {
        f.list->viewport()->render(&f.screen);
        benchmark::DoNotOptimize(f.screen.constBits());
    }
    state.counters["rows"] =
        (kListH + RowHeight(int(state.range(0))) - 1) / RowHeight(int(state.range(0)));
}

// Peer: the same rows' thumbnails made beforehand and only copied to the screen.
void BM_ScreenfulPeerCached(benchmark::State& state) {
    Fixture& f = Shared();
    const int k = int(state.range(0));
    const int rows = (kListH + RowHeight(k) - 1) / RowHeight(k);
    std::vector<QImage> thumbs;
    for (int row = 0; row < rows; ++row)
        thumbs.push_back(RenderThumbnail(*f.list->ObjectAt(row), ThumbnailBox(k)));
    for (auto _ : state) {
        QPainter p(&f.screen);
        for (int row = 0; row < rows; ++row) p.drawImage(4, row * RowHeight(k) + 2, thumbs[row]);
        p.end();
        benchmark::DoNotOptimize(f.screen.constBits());
    }
}

BENCHMARK(BM_Refill)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RefillPeerBareList)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Screenful)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScreenfulPeerCached)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);

class FastestReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> fastestMs;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const double ms = r.GetAdjustedRealTime();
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
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto& t = reporter.fastestMs;
    std::printf("\n%d objects of %dx%d, list %dx%d\n", kObjects, kObjectW, kObjectH, kListW,
                kListH);
    if (t.count("BM_Refill") && t.count("BM_RefillPeerBareList"))
        std::printf("  refill %8.3f ms (goal < 50), bare list %8.3f ms\n", t["BM_Refill"],
                    t["BM_RefillPeerBareList"]);
    for (int k = 0; k < kThumbnailSizeOptions; ++k) {
        const std::string a = "BM_Screenful/" + std::to_string(k),
                          b = "BM_ScreenfulPeerCached/" + std::to_string(k);
        if (t.count(a) && t.count(b))
            std::printf(
                "  size %d (%3d px): screenful %7.3f ms (goal < 16), cached peer %7.3f ms\n", k,
                ThumbnailBox(k), t[a], t[b]);
    }
    return 0;
}

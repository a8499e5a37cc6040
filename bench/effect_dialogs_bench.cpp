// The effect dialogs' preview path: from a value committed in an edit box to the repainted view,
// for the largest value of each parameter, on one selected object of 4000 x 3000 and of
// 2000 x 2000, next to the bare kernel or library call on the same block. Prints what the dialog
// adds to the kernel (goal < 20 ms) and the 2000 x 2000 previews (goal < 100 ms); run with
// --benchmark_repetitions=N to take the fastest of N.
#include <benchmark/benchmark.h>

#include <QApplication>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "controls/range_edit.h"
#include "document/mirabel_doc.h"
#include "effects/dialogs/adjust_bc_dialog.h"
#include "effects/dialogs/adjust_hsl_dialog.h"
#include "effects/dialogs/adjust_rgb_dialog.h"
#include "effects/dialogs/blur_dialog.h"
#include "effects/dialogs/emboss_dialog.h"
#include "effects/dialogs/param_control.h"
#include "effects/dialogs/rotate_dialog.h"
#include "effects/dialogs/sharpness_dialog.h"
#include "effects/dialogs/sunspot_dialog.h"
#include "effects/kernels.h"
#include "mixed_alpha.h"
#include "platform/framework/control_id.h"
#include "platform/settings/settings.h"
#include "platform/transform/transform.h"
#include "view/mirabel_view.h"

using namespace mirabel;

namespace {

// For each effect and each picture size, main registers a pair of benchmarks: one drives the real
// dialog on a selected object until the view has repainted, the other calls the effect's function
// on the same pixels. Both use one Picture per size, built on first use and kept until main clears
// g_pictures. FastestReporter keeps the shortest time per name. main looks the pairs up through
// Name, the function that also named them at registration, and prints the difference as the
// dialog's own cost.
constexpr int kClientW = 1600, kClientH = 1000;
// The loops in main run sizeIndex over 0 and 1, so a size added here needs a change there. Both
// pictures are larger than the view.
const QSize kSizes[] = {{4000, 3000}, {2000, 2000}};

// One dialog: how to make it, the parameter to commit with its largest value (alternating with
// the next lower one so that every commit computes), and the bare call at the largest value.
struct Case {
    const char* name;
    std::function<std::unique_ptr<CTransformDlg>(CMirabelDoc&)> make;
    std::function<ParamControl*(CTransformDlg&)> param;
    // largest - 1 is committed as well, so it too has to be a valid value for the parameter.
    int largest;
    // Its fixed arguments have to match the dialog's settings for the parameters left untouched,
    // or the difference of the two times compares unlike work.
    std::function<DibPtr(const std::uint8_t*)> kernel;
};

// The downcast is unchecked. It holds because each case's param receives only dialogs made by the
// same case's make, so the two have to name the same class.
template <class D>
D& As(CTransformDlg& d) {
    return static_cast<D&>(d);
}

const std::vector<Case>& Cases() {
    static const std::vector<Case> cases = {
        {"Gaussian",
         [](CMirabelDoc& doc) { return std::make_unique<CBlurDialog>(doc, nullptr, true); },
         [](CTransformDlg& d) { return As<CBlurDialog>(d).size(); }, 50,
         [](const std::uint8_t* s) { return GaussianBlurDib(s, 50); }},
        {"Blur",
         [](CMirabelDoc& doc) { return std::make_unique<CBlurDialog>(doc, nullptr, false); },
         [](CTransformDlg& d) { return As<CBlurDialog>(d).size(); }, 50,
         [](const std::uint8_t* s) { return BlurDib(s, 50); }},
        {"Sharpness",
         [](CMirabelDoc& doc) { return std::make_unique<CSharpnessDialog>(doc, nullptr); },
         [](CTransformDlg& d) { return As<CSharpnessDialog>(d).amount(); }, 255,
         [](const std::uint8_t* s) { return SharpenDib(s, 255); }},
        {"Emboss", [](CMirabelDoc& doc) { return std::make_unique<CEmbossDialog>(doc, nullptr); },
         [](CTransformDlg& d) { return As<CEmbossDialog>(d).elevation(); }, 255,
         [](const std::uint8_t* s) { return EmbossDib(s, 255, 1, 0); }},
        {"Sunspot", [](CMirabelDoc& doc) { return std::make_unique<CSunspotDialog>(doc, nullptr); },
         [](CTransformDlg& d) { return As<CSunspotDialog>(d).brightness(); }, 255,
         [](const std::uint8_t* s) { return SunspotDib(s, 20, 80, 255); }},
        {"BC", [](CMirabelDoc& doc) { return std::make_unique<CAdjustBCDialog>(doc, nullptr); },
         [](CTransformDlg& d) { return As<CAdjustBCDialog>(d).parameter(0); }, 255,
         [](const std::uint8_t* s) { return AdjustDIBBrightAndConstract(s, 255, 0, nullptr, 0); }},
        {"RGB", [](CMirabelDoc& doc) { return std::make_unique<CAdjustRGBDialog>(doc, nullptr); },
         [](CTransformDlg& d) { return As<CAdjustRGBDialog>(d).parameter(0); }, 255,
         [](const std::uint8_t* s) { return AdjustDIBRGB(s, 255, 0, 0, nullptr, 0); }},
        {"HSL", [](CMirabelDoc& doc) { return std::make_unique<CAdjustHSLDialog>(doc, nullptr); },
         [](CTransformDlg& d) { return As<CAdjustHSLDialog>(d).parameter(0); }, 180,
         [](const std::uint8_t* s) { return AdjustDIBHSL(s, 180, 0, 0, nullptr, 0); }},
        {"Rotate45",
         [](CMirabelDoc& doc) {
             return std::make_unique<CRotateDialog>(doc, nullptr, CRotateDialog::Mode::Custom);
         },
         [](CTransformDlg& d) { return As<CRotateDialog>(d).angle(); }, 45,
         [](const std::uint8_t* s) { return RotateDib(s, 45, 0); }},
    };
    return cases;
}

// A document with one selected object filling its canvas, shown in a view.
struct Picture {
    // Members are destroyed in reverse order: the view goes before the document it shows, and the
    // document before the context, namer and settings it was built on. Reordering them could leave
    // pointers to dead objects during teardown.
    AppSettings settings;
    ObjectNamer namer;
    DocumentContext context;
    std::unique_ptr<CMirabelDoc> doc;
    std::unique_ptr<CMirabelView> view;
    explicit Picture(QSize size) {
        // The context stores addresses of members of this same Picture, so a Picture must not
        // move; Shared keeps each one behind a unique_ptr.
        context.settings = &settings;
        context.namer = &namer;
        doc = std::make_unique<CMirabelDoc>(context);
        doc->canvasWidth = size.width();
        doc->canvasHeight = size.height();
        auto buffer = MakeRef<CPixelBuffer>();
        buffer->SetDib(bench::MixedAlphaImage(size.width(), size.height(), 11));
        buffer->SetSelected(true);
        auto object = MakeRef<CImageObject>();
        object->SetBuffer(buffer.get());
        object->SetVisible(true);
        doc->objects.AddTail(object.get());
        view = std::make_unique<CMirabelView>(doc.get());
        view->resize(kClientW, kClientH);
        view->show();
        // Delivers the pending show and resize events, so that UpdateScrollSizes sees the view at
        // its final size.
        QApplication::processEvents();
        view->UpdateScrollSizes();
    }
};

// Released before the application object goes, since the views need it.
std::map<int, std::unique_ptr<Picture>> g_pictures;

Picture& Shared(int sizeIndex) {
    auto& p = g_pictures[sizeIndex];
    // operator[] has just inserted an empty pointer for a new index, and p is a reference into the
    // map, so this fills the entry. A filtered run builds only the sizes it needs.
    if (!p) p = std::make_unique<Picture>(kSizes[sizeIndex]);
    return *p;
}

// Gives names such as Dialog/Gaussian/4000x3000, the key for both registration and lookup.
std::string Name(const char* what, int caseIndex, int sizeIndex) {
    const QSize s = kSizes[sizeIndex];
    return std::string(what) + "/" + Cases()[caseIndex].name + "/" + std::to_string(s.width()) +
           "x" + std::to_string(s.height());
}

// Committed value to repainted view: the edit reports the value as after typing it, then the
// pending paint runs.
void DialogPreview(benchmark::State& state, int caseIndex, int sizeIndex) {
    const Case& c = Cases()[caseIndex];
    Picture& p = Shared(sizeIndex);
    std::unique_ptr<CTransformDlg> dialog = c.make(*p.doc);
    dialog->AddSelectedObjects();
    dialog->show();
    // Works off the dialog's opening events now, so that they do not count towards the first
    // iteration.
    QApplication::processEvents();
    CRangeEdit* edit = c.param(*dialog)->edit();
    const int id = ControlId(edit);
    int value = c.largest;
    for (auto _ : state) {
        // Emitting the edit's own signal runs the directly connected slots before this line
        // returns; processEvents then handles the posted events. Half of the steps use largest -
        // 1, while the bare kernel runs at largest every time.
        emit edit->valueReported(id, value);
        QApplication::processEvents();
        value = value == c.largest ? c.largest - 1 : c.largest;
    }
    // Later benchmarks use the same document, so the dialog is cancelled rather than accepted, and
    // its closing events are handled while it still exists.
    dialog->reject();
    QApplication::processEvents();
}

void BareKernel(benchmark::State& state, int caseIndex, int sizeIndex) {
    const Case& c = Cases()[caseIndex];
    Picture& p = Shared(sizeIndex);
    const std::uint8_t* source = p.doc->objects.Head()->Buffer()->Dib();
    for (auto _ : state) {
        DibPtr result = c.kernel(source);
        benchmark::DoNotOptimize(result.get());
    }
}

class FastestReporter : public benchmark::ConsoleReporter {
public:
    std::map<std::string, double> fastestMs;
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs) {
            if (r.error_occurred || r.run_type != Run::RT_Iteration) continue;
            const double ms = r.GetAdjustedRealTime();
            std::string name = r.benchmark_name();
            // MinTime appends a "/min_time" suffix, which is cut off so that the key equals the
            // result of Name. Without a suffix find returns npos and substr keeps the whole name.
            name = name.substr(0, name.find("/min_time"));
            // emplace leaves an existing entry alone and reports that through added: repetitions
            // of 31, 28 and 30 ms end as 28.
            const auto [it, added] = fastestMs.emplace(name, ms);
            if (!added) it->second = std::min(it->second, ms);
        }
    }
};

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < int(Cases().size()); ++c) {
            // c and s are captured by value because the runs start only after both loops have
            // ended.
            benchmark::RegisterBenchmark(
                Name("Dialog", c, s).c_str(),
                [c, s](benchmark::State& state) { DialogPreview(state, c, s); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
            benchmark::RegisterBenchmark(
                Name("Kernel", c, s).c_str(),
                [c, s](benchmark::State& state) { BareKernel(state, c, s); })
                ->Unit(benchmark::kMillisecond)
                ->MinTime(0.5);
        }
    benchmark::Initialize(&argc, argv);
    FastestReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    g_pictures.clear();
    auto& t = reporter.fastestMs;
    std::printf("\ncommitted value to repainted view, dialog vs bare kernel (view %dx%d)\n",
                kClientW, kClientH);
    std::printf("  %-10s %-10s %10s %10s %10s\n", "dialog", "object", "dialog ms", "kernel ms",
                "added ms");
    for (int s = 0; s < 2; ++s)
        for (int c = 0; c < int(Cases().size()); ++c) {
            const std::string a = Name("Dialog", c, s), b = Name("Kernel", c, s);
            // A filter can leave one half of a pair out; such a row has no difference to show.
            if (!t.count(a) || !t.count(b)) continue;
            const QSize size = kSizes[s];
            std::printf("  %-10s %4dx%-5d %10.2f %10.2f %10.2f\n", Cases()[c].name, size.width(),
                        size.height(), t[a], t[b], t[a] - t[b]);
        }
    std::printf("goals: added < 20 ms at 4000x3000; dialog < 100 ms at 2000x2000\n");
    return 0;
}

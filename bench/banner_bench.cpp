// Text banners. A 20-line banner of mixed fonts (DejaVu Sans, Serif and Mono; regular, bold,
// italic, an outlined line) at 48 points: the mask alone, and the mask coloured with a gradient
// and smoothing as the preview shows it (goal: under 100 ms on one core). The "Add Text"
// dialog's live preview for a 200-character text: one key typed into the real text box, through
// its runs, the banner and the repaint of the view (goal: under 50 ms a keystroke). The peer:
// Qt's own drawing of the same 20 lines, anti-aliased, into a 32-bit image.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QTextEdit>

#include "document/mirabel_doc.h"
#include "effects/banner_colour.h"
#include "platform/banner/banner_render.h"
#include "platform/settings/settings.h"
#include "view/mirabel_view.h"
#include "view/tools/add_text_dialog.h"
#include "view/tools/text_tool.h"

using namespace mirabel;

namespace {

const QString kFaces[3] = {QStringLiteral("DejaVu Sans"), QStringLiteral("DejaVu Serif"),
                           QStringLiteral("DejaVu Sans Mono")};

std::vector<TextRun> TwentyLines() {
    std::vector<TextRun> runs;
    for (int line = 0; line < 20; ++line) {
        for (int part = 0; part < 2; ++part) {
            TextRun r;
            r.text = part == 0 ? QStringLiteral("Line %1 of mixed ").arg(line + 1)
                               : QStringLiteral("fonts, 48 pt");
            r.face = kFaces[(line + part) % 3];
            r.size = 48;
            r.bold = (line + part) % 2 == 0;
            r.italic = line % 3 == 1;
            r.outline = line == 7 && part == 1;
            r.spacing = line == 11 ? 2 : 0;
            r.shift = line == 13 && part == 1 ? -6 : 0;
            r.endsLine = part == 1;
            runs.push_back(r);
        }
    }
    return runs;
}

void BM_BannerMask20Lines48pt(benchmark::State& state) {
    const std::vector<TextRun> runs = TwentyLines();
    for (auto _ : state) {
        DibPtr mask = RenderBanner(runs, 4, BannerAlign::Centre, false);
        benchmark::DoNotOptimize(mask.get());
    }
    DibPtr mask = RenderBanner(runs, 4, BannerAlign::Centre, false);
    state.counters["width"] = DibWidth(mask.get());
    state.counters["height"] = DibHeight(mask.get());
}

void BM_BannerColoured20Lines48pt(benchmark::State& state) {
    const std::vector<TextRun> runs = TwentyLines();
    const bool vertical = state.range(0) != 0;
    BannerChoice choice;
    choice.line = 4;
    choice.align = BannerAlign::Centre;
    choice.vertical = vertical;
    choice.smooth = true;
    choice.fillMode = 5;
    choice.gradient1 = 0x0000FF;
    choice.gradient2 = 0xFF8000;
    for (auto _ : state) {
        BannerImage banner = BuildBannerImage(runs, choice);
        benchmark::DoNotOptimize(banner.image.get());
    }
}

// The peer: the same lines drawn by Qt, anti-aliased, each in its first run's font.
void BM_QtDrawTextPeer(benchmark::State& state) {
    const std::vector<TextRun> runs = TwentyLines();
    DibPtr mask = RenderBanner(runs, 4, BannerAlign::Centre, false);
    QImage image(DibWidth(mask.get()), DibHeight(mask.get()), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        int y = 0;
        for (const TextRun& r : runs) {
            QFont f(r.face);
            f.setPixelSize(64);
            f.setBold(r.bold);
            f.setItalic(r.italic);
            p.setFont(f);
            if (!r.endsLine) {
                y += 68;
                p.drawText(0, y, r.text);
            } else {
                p.drawText(600, y, r.text);
            }
        }
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
}

// One keystroke in the dialog's text box with 200 characters in it, to the repainted view.
void BM_LivePreviewKeystroke200(benchmark::State& state) {
    AppSettings settings;
    ObjectNamer namer;
    DocumentContext context;
    context.settings = &settings;
    context.namer = &namer;
    CMirabelDoc doc(context);
    doc.canvasWidth = 1600;
    doc.canvasHeight = 1000;
    CMirabelView view(&doc);
    view.resize(1600, 1000);
    view.show();
    QApplication::processEvents();
    view.UpdateScrollSizes();

    DibPtr shown;
    BannerChoice start;
    start.smooth = true;
    start.fillMode = 1;
    start.gradient1 = 0x0000FF;
    start.gradient2 = 0xFF0000;
    CAddTextDialog dialog(start);
    dialog.SetPreviewSink([&](const std::vector<TextRun>* runs, const BannerChoice& choice) {
        BannerImage next = runs ? BuildBannerImage(*runs, choice) : BannerImage{};
        view.SetFloatingImage({nullptr,
                               next.image.get(),
                               {20 - next.origin.x, 20 - next.origin.y},
                               std::uint8_t(choice.transparency)});
        shown = std::move(next.image);
        view.viewport()->repaint();
    });
    dialog.show();
    QTextEdit* box = dialog.textBox();
    QTextCharFormat sans;
    sans.setFontFamilies({kFaces[0]});
    box->mergeCurrentCharFormat(sans);
    // Five lines of 40 characters.
    for (int line = 0; line < 5; ++line) {
        box->insertPlainText(QStringLiteral("The quick brown fox jumps over a lazy do"));
        if (line < 4) box->insertPlainText(QStringLiteral("\n"));
    }
    QApplication::processEvents();
    bool add = true;
    for (auto _ : state) {
        // Typing and deleting a letter in turn keeps the text at about 200 characters.
        QKeyEvent press(QEvent::KeyPress, add ? Qt::Key_G : Qt::Key_Backspace, Qt::NoModifier,
                        add ? QStringLiteral("g") : QString());
        QApplication::sendEvent(box, &press);
        add = !add;
        benchmark::DoNotOptimize(shown.get());
    }
    state.counters["chars"] = double(box->toPlainText().size());
}

}  // namespace

BENCHMARK(BM_BannerMask20Lines48pt)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BannerColoured20Lines48pt)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_QtDrawTextPeer)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LivePreviewKeystroke200)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

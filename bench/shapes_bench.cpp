// The shape tools on a 4000 x 3000 shape, on one core: a filled rounded rectangle (RoundRadius
// 10, outline 8) built into its object image with solid colours and each of the five gradient
// modes, edges smoothed (goal: under 100 ms each); the same rectangle's rasterising alone; a
// filled ellipse; 1000-vertex polygons, a star and a self-crossing one (goal: under 100 ms).
// Peers in the same run: Qt's raster engine filling the same antialiased rounded rectangle
// with a linear gradient and an 8-pixel pen, and memcpy of the 48 MB image.
#include <benchmark/benchmark.h>

#include <QImage>
#include <QLinearGradient>
#include <QPainter>

#include <cmath>
#include <cstring>
#include <numbers>
#include <random>
#include <vector>

#include "effects/shape_raster.h"
#include "platform/settings/settings.h"
#include "platform/threads/parallel_rows.h"
#include "view/tools/shape_object.h"

using namespace mirabel;

namespace {

constexpr int kW = 4000, kH = 3000;
constexpr ToolColors kColors{0x2040E0, 0xF0C010};

AppSettings ShapeSettings(int mode) {
    AppSettings s;
    s.PaintShapeWidth = 8;
    s.FillInsideShape = 1;
    s.RoundRadius = 10;
    s.FillShapeMode = mode;
    return s;
}

void BM_RoundedRectangle(benchmark::State& state) {
    const AppSettings s = ShapeSettings(int(state.range(0)));
    for (auto _ : state) {
        auto image = BuildShapeObjectImage(ShapeKind::Rectangle, {0, 0}, {kW, kH}, s, kColors);
        benchmark::DoNotOptimize(image->dib.get());
    }
}

void BM_RoundedRectangleRasterOnly(benchmark::State& state) {
    for (auto _ : state) {
        auto shape = PaintShapeOnPic({0, 0, kW, kH}, 8, false, true, {300, 300});
        benchmark::DoNotOptimize(shape->classes.data());
    }
}

void BM_Ellipse(benchmark::State& state) {
    const AppSettings s = ShapeSettings(int(state.range(0)));
    for (auto _ : state) {
        auto image = BuildShapeObjectImage(ShapeKind::Ellipse, {0, 0}, {kW, kH}, s, kColors);
        benchmark::DoNotOptimize(image->dib.get());
    }
}

std::vector<Point> Star() {
    std::vector<Point> v;
    for (int i = 0; i < 1000; ++i) {
        const double t = 2 * std::numbers::pi * i / 1000;
        const double r = i % 2 ? 1450 : 900;
        v.push_back({static_cast<std::int32_t>(2000 + r * std::cos(t)),
                     static_cast<std::int32_t>(1500 + r * std::sin(t))});
    }
    return v;
}

std::vector<Point> Crossing() {
    std::mt19937 rng(7);
    std::uniform_int_distribution<int> x(0, kW - 1), y(0, kH - 1);
    std::vector<Point> v;
    for (int i = 0; i < 1000; ++i) v.push_back({x(rng), y(rng)});
    return v;
}

void BM_Polygon1000(benchmark::State& state) {
    const std::vector<Point> v = state.range(0) == 0 ? Star() : Crossing();
    const AppSettings s = ShapeSettings(1);
    for (auto _ : state) {
        auto image = BuildPolygonObjectImage(v, s, kColors);
        benchmark::DoNotOptimize(image->dib.get());
    }
}

void BM_Polygon1000RasterOnly(benchmark::State& state) {
    const std::vector<Point> v = state.range(0) == 0 ? Star() : Crossing();
    for (auto _ : state) {
        auto shape = PaintPolygonOnPic(v.data(), v.size(), 8, true);
        benchmark::DoNotOptimize(shape->classes.data());
    }
}

void BM_PeerQtRoundedRectangle(benchmark::State& state) {
    QImage image(kW, kH, QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter p(&image);
        p.setRenderHint(QPainter::Antialiasing);
        QLinearGradient g(0, 0, kW, 0);
        g.setColorAt(0, QColor(0xE0, 0x40, 0x20));
        g.setColorAt(1, QColor(0x10, 0xC0, 0xF0));
        p.setBrush(g);
        p.setPen(QPen(QBrush(g), 8));
        p.drawRoundedRect(QRectF(4, 4, kW - 8, kH - 8), 150, 150);
        p.end();
        benchmark::DoNotOptimize(image.bits());
    }
}

void BM_PeerMemcpy(benchmark::State& state) {
    std::vector<std::uint32_t> a(std::size_t{kW} * kH, 1), b(a.size());
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
}

}  // namespace

BENCHMARK(BM_RoundedRectangle)->DenseRange(0, 5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RoundedRectangleRasterOnly)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Ellipse)->Arg(0)->Arg(5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polygon1000)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Polygon1000RasterOnly)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerQtRoundedRectangle)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PeerMemcpy)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    SetWorkerThreadCount(1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

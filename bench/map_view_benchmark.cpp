// The window's map of a 1,000 x 1,000 world, drawn whole as it is for every round shown while a
// run plays, and one moved cell's pixel painted again: each pixel pools about five cells. The
// world is the start that a run of seed 1 draws at density 0.8 and shares 90/10. Run on the
// offscreen platform.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdint>
#include <memory>

#include "ui/map_view.h"
#include "tests/support/scenario_settings.h"
#include "tests/support/seeded_world.h"

namespace vantiro {
namespace {

constexpr int32_t Side = 1000;

std::unique_ptr<WorldState> LargeStart() {
    RunSettings settings;
    settings.World = testing::DenseSquareWorld(Side);
    return testing::SeededStartWorld(settings, 1);
}

void DrawLargeMap(benchmark::State& state) {
    const auto world = LargeStart();
    const MapScale scale(world->Rows(), world->Cols());
    QImage image(MapWidth, MapHeight, QImage::Format_RGB32);
    Canvas canvas(image);
    for (auto _ : state) {
        DrawMap(canvas, scale, *world);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void RepaintLargeMapCell(benchmark::State& state) {
    const auto world = LargeStart();
    const MapScale scale(world->Rows(), world->Cols());
    QImage image(MapWidth, MapHeight, QImage::Format_RGB32);
    Canvas canvas(image);
    int32_t row = 1;
    for (auto _ : state) {
        RepaintCell(canvas, scale, *world, row, 500, 1);
        row = row % Side + 1;
        benchmark::DoNotOptimize(image.constBits());
    }
}

BENCHMARK(DrawLargeMap)->Unit(benchmark::kMillisecond);
BENCHMARK(RepaintLargeMapCell)->Unit(benchmark::kNanosecond);

}  // namespace
}  // namespace vantiro

// The window's map of a 1,000 x 1,000 world, drawn whole as it is for every round shown while a
// run plays, and one moved cell's pixel painted again: each pixel pools about five cells. The
// world is a start of shares 90/10 at density 0.8. Run on the offscreen platform.
#include <benchmark/benchmark.h>

#include <QImage>

#include <cstdint>
#include <memory>

#include "ui/map_view.h"
#include "model/random_source.h"

namespace vantiro {
namespace {

constexpr int32_t Side = 1000;

std::unique_ptr<WorldState> LargeStart() {
    auto world = std::make_unique<WorldState>(Side, Side, Side * Side * 4 / 5);
    MersenneSource random(1);
    random.Reseed();
    for (int32_t row = 1; row <= Side; ++row) {
        for (int32_t col = 1; col <= Side; ++col) {
            const int32_t draw = random.UniformInt(100);
            world->CellGrid[row][col].Group = draw < 20 ? 0 : draw < 92 ? 1 : 2;
        }
    }
    return world;
}

void DrawLargeMap(benchmark::State& state) {
    const auto world = LargeStart();
    const MapScale scale(world->Rows, world->Cols);
    QImage image(MapWidth, MapHeight, QImage::Format_RGB32);
    Canvas canvas(image);
    for (auto _ : state) {
        DrawMap(canvas, scale, *world);
        benchmark::DoNotOptimize(image.constBits());
    }
}

void RepaintLargeMapCell(benchmark::State& state) {
    const auto world = LargeStart();
    const MapScale scale(world->Rows, world->Cols);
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

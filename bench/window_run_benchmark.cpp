// A whole default run shown in the window against the same run without one: same seed, same
// model code, same log. Run on the offscreen platform in the C locale.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPlainTextEdit>

#include <cstdlib>
#include <memory>
#include <string>

#include "fonts.h"
#include "main_window.h"
#include "run_driver.h"
#include "run_log.h"

namespace vantiro {
namespace {

constexpr uint32_t Seed = 7;

QString HeadlessLog() {
    QString log;
    RunLogLines collector([&log](const std::string& line) {
        if (!log.isEmpty()) log += '\n';
        log += QString::fromStdString(line);
    });
    auto world = std::make_unique<WorldState>();
    MersenneSource random(Seed);
    ExecuteRun(RunSettings{}, collector, *world, random);
    return log;
}

void HeadlessDefaultRun(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(HeadlessLog());
}

void WindowDefaultRun(benchmark::State& state) {
    TForm1 form;
    form.SeedForTesting(Seed);
    form.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        form.Memo1->clear();
        form.BitBtn1Click();
        QCoreApplication::processEvents();
    }
    if (form.Memo1->toPlainText() != HeadlessLog()) state.SkipWithError("the window's log differs from the headless run's");
}

BENCHMARK(HeadlessDefaultRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WindowDefaultRun)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
}  // namespace vantiro

int main(int argc, char** argv) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    setenv("LC_ALL", "C", 1);
    QApplication application(argc, argv);
    vantiro::InstallFontSubstitutes();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}

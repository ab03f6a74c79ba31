// A whole default run shown in the window at full speed against the same run without one:
// same seed, same model code, same log. And a run at the Normal pace, read on the real clock.
// Run on the offscreen platform in the C locale.
#include <benchmark/benchmark.h>

#include <QAction>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QPlainTextEdit>

#include <memory>
#include <string>

#include "ui/form.h"
#include "ui/main_window.h"
#include "model/run_driver.h"
#include "model/run_log.h"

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

/// The window plays from its event loop, as the program does.
void PlayInEventLoop(MainWindow& window) {
    while (window.Player().CurrentState() != RunPlayer::State::Idle) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
}

/// state.range(0): the Measures window and the inspector open too.
void WindowDefaultRun(benchmark::State& state) {
    const SteadyClock clock;
    MainWindow window(clock);
    window.SetSeed(Seed);
    window.Actions().Find(ActionName::Pace, 3)->trigger();  // full speed
    window.show();
    if (state.range(0) != 0) {
        window.Actions().Find(ActionName::Measures)->trigger();
        window.Actions().Find(ActionName::Inspector)->trigger();
    }
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.Form().runLog->clear();
        window.Actions().Find(ActionName::Start)->trigger();
        PlayInEventLoop(window);
    }
    // The log box heads the run with the command that repeats it; the run's lines follow.
    QStringList lines = window.Form().runLog->toPlainText().split('\n');
    if (!lines.isEmpty() && lines.front().startsWith(QStringLiteral("# "))) lines.removeFirst();
    if (lines.join('\n') != HeadlessLog()) state.SkipWithError("the window's log differs from the headless run's");
}

/// Where a run at the Normal pace (4 rounds a second) stands after two seconds: round 8.
void WindowNormalPaceAfterTwoSeconds(benchmark::State& state) {
    const SteadyClock clock;
    MainWindow window(clock);
    window.SetSeed(5);
    window.show();
    QCoreApplication::processEvents();
    for (auto _ : state) {
        window.Form().runLog->clear();
        window.Actions().Find(ActionName::Start)->trigger();
        QElapsedTimer elapsed;
        elapsed.start();
        while (elapsed.elapsed() < 2000) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
        state.counters["round"] = window.Player().Run()->Round();
        window.Actions().Find(ActionName::Stop)->trigger();
    }
}

BENCHMARK(HeadlessDefaultRun)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WindowDefaultRun)->ArgName("views")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(WindowNormalPaceAfterTwoSeconds)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
}  // namespace vantiro

#pragma once

// A program window with a fake clock, and what its tests compare it with.
#include <gtest/gtest.h>

#include <QAction>
#include <QCoreApplication>
#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "tests/support/default_world.h"
#include "tests/support/ui/fake_clock.h"
#include "ui/form.h"
#include "ui/main_window.h"
#include "ui/radio_group.h"
#include "model/run_driver.h"
#include "model/run_log.h"

namespace vantiro::testing {

using namespace std::chrono_literals;

/// The grid as vantiro-run's --grid-out writes it.
inline std::string GridText(const WorldState& world) {
    std::string text;
    for (int32_t row = 1; row <= world.Rows(); ++row) {
        for (int32_t col = 1; col <= world.Cols(); ++col) text += static_cast<char>('0' + world.CellGrid[row][col].Group);
        text += '\n';
    }
    return text;
}

/// The run of `settings` and `seed` without a window: its log lines and its final grid.
struct Headless {
    std::vector<std::string> Log;
    std::string Grid;
};

inline Headless HeadlessRun(const RunSettings& settings, uint32_t seed) {
    Headless run;
    RunLogLines collector([&run](const std::string& line) { run.Log.push_back(line); });
    auto world = std::make_unique<WorldState>();
    MersenneSource random(seed);
    ExecuteRun(settings, collector, *world, random);
    run.Grid = GridText(*world);
    return run;
}

/// The runs' lines in the log box: without the command line (`# vantiro-run ...`) that heads
/// each run, what vantiro-run writes.
inline std::vector<std::string> MemoLines(const MainForm& form) {
    std::vector<std::string> lines;
    if (form.runLog->toPlainText().isEmpty()) return lines;
    for (const QString& line : form.runLog->toPlainText().split('\n')) {
        if (!line.startsWith("# ")) lines.push_back(line.toStdString());
    }
    return lines;
}

/// The runs' lines in the log box as one text, as vantiro-run prints them.
inline std::string MemoText(const MainForm& form) {
    std::string text;
    for (const std::string& line : MemoLines(form)) text.append(line).push_back('\n');
    return text;
}

class WindowTest : public ::testing::Test {
protected:
    WindowTest() : window(clock) {
        QLocale::setDefault(QLocale::c());
        window.ChooseFile = [this](const QString&, const QString&) { return chosenFile; };
        window.Warn = [this](const QString& message) { warnings.push_back(message.toStdString()); };
        window.AskDiscardRun = [this] {
            ++discardAsked;
            return discardAnswer;
        };
        // Short runs: 50 rounds, search distance 3, seed 7.
        form().roundLimitChoice->SetItemIndex(0);
        form().searchChoice->SetItemIndex(0);
        window.SetSeed(7);
    }
    ~WindowTest() override { QLocale::setDefault(QLocale::system()); }

    MainForm& form() { return window.Form(); }
    RunPlayer& player() { return window.Player(); }
    /// The world the window shows.
    const WorldState& world() { return player().World(); }
    RunPlayer::State state() { return player().CurrentState(); }
    static void Settle() {
        for (int i = 0; i < 5; ++i) QCoreApplication::processEvents();
    }
    /// Turns played since the run began.
    int64_t Turns() {
        const RunDriver* run = player().Run();
        return run->Round() == 0 ? 0 : int64_t{run->Round() - 1} * AgentCount + run->TurnsPlayed();
    }
    /// Lets the fake clock run on and the player catch up with it.
    void Wait(std::chrono::nanoseconds time) {
        clock.Advance(time);
        player().Tick();
    }
    /// The rest of the run at full speed.
    void PlayToTheEnd() {
        window.Actions().Find(ActionName::Pace, 3)->trigger();
        while (state() == RunPlayer::State::Playing) player().Tick();
    }
    std::string Status() { return window.Bar().RunStatus->text().toStdString(); }
    /// Settings and a seed under which agents move in every round: runs last their limit.
    void BusyRuns() {
        form().shapeChoice->SetItemIndex(0);  // d^2
        form().decayChoice->SetItemIndex(0);  // nb
        form().roundLimitChoice->SetItemIndex(3);  // 500 rounds
        window.SetSeed(5);
    }

    FakeClock clock;
    MainWindow window;
    QString chosenFile;
    std::vector<std::string> warnings;
    /// How often closing asked whether to discard the run, and what it was answered: Quit.
    int discardAsked = 0;
    bool discardAnswer = true;
};

/// Whether Help > Keys lists `item` with `key`.
inline bool ListsKey(const MainWindow& window, const char* item, const char* key) {
    for (const auto& [name, sequence] : window.Actions().KeyTable()) {
        if (name == item && sequence == key) return true;
    }
    return false;
}

}  // namespace vantiro::testing

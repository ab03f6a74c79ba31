/*
 * Checks that a snapshot holds all that a run needs to play on exactly as it would have. A
 * LoggedRun plays some turns, gives its snapshot and plays to the end; then another run, and the
 * first one again, restore that snapshot and must reach the same log, grid and outcome. The log is
 * not part of the snapshot, so the tests carry its lines over themselves. The last test spoils a
 * good snapshot in one way at a time and expects SnapshotProblem to say what is wrong.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "run_driver.h"
#include "run_log.h"
#include "run_snapshot.h"

namespace vantiro {
namespace {

/// A run with its own world and generator, its log collected.
struct LoggedRun {
    // The log's function keeps a pointer to this object, so a LoggedRun must stay where it was
    // built: a copy would still write its lines into the first one.
    LoggedRun(const RunSettings& settings, uint32_t seed, ChoiceMethod method = ChoiceMethod::Fast)
        : random(seed), log([this](const std::string& line) { lines.push_back(line); }),
          run(settings, world, random, log, method) {}
    // Members are initialized in the order of their declaration. The driver is built from the
    // world, the generator and the log, so it has to stay below them.
    WorldState world;
    MersenneSource random;
    std::vector<std::string> lines;
    RunLogLines log;
    RunDriver run;

    /// The log and the final grid of playing on to the end.
    std::pair<std::vector<std::string>, CellTable<Cell>> PlayToTheEnd() {
        while (!run.Finished()) run.PlayTurn();
        // The pair holds copies, so a result kept by a test does not change when the same run is
        // restored and played again.
        return {lines, world.CellGrid};
    }
};

// 0 stands for a default in two places: side 0 leaves the world's settings alone, and rings 0
// means the global search.
RunSettings Settings(int32_t side, int32_t rings, uint8_t groups) {
    RunSettings settings;
    settings.GroupCount = groups;
    settings.Search = rings == 0 ? GlobalSearch : SearchArea{rings};
    settings.RoundLimit = 12;
    if (side != 0) {
        settings.World.Rows = side;
        // Rows and columns differ, 21 by 28 for side 21, so an exchange of the two would be
        // noticed.
        settings.World.Cols = side + 7;
        settings.World.Radius = 5;
    }
    return settings;
}

// (side, 0 for the default world; rings, 0 for "Global"; groups; turns played before the
// snapshot: mid-round, at a round's end, before the first turn).
class Snapshots : public ::testing::TestWithParam<std::tuple<int32_t, int32_t, int, int32_t>> {};

TEST_P(Snapshots, TakenUpByAnotherRunPlayOnAsTheRunWouldHave) {
    const auto [side, rings, groups, turns] = GetParam();
    const RunSettings settings = Settings(side, rings, static_cast<uint8_t>(groups));
    for (const ChoiceMethod method : {ChoiceMethod::Fast, ChoiceMethod::Literal}) {
        if (method == ChoiceMethod::Literal && (side == 0 || rings == 0)) continue;  // slow term by term
        LoggedRun whole(settings, 3, method);
        whole.run.Start();
        for (int32_t t = 0; t < turns && !whole.run.Finished(); ++t) whole.run.PlayTurn();
        // The generator is handed over as well, because its state belongs to the snapshot; without
        // it the later draws would differ.
        const RunSnapshot snapshot = whole.run.Snapshot(whole.random);
        ASSERT_FALSE(SnapshotProblem(snapshot, settings)) << *SnapshotProblem(snapshot, settings);
        // Must be copied before the run plays on, since PlayToTheEnd appends to the same lines.
        const std::vector<std::string> logSoFar = whole.lines;
        const auto expected = whole.PlayToTheEnd();

        // Another run, of another seed and gone elsewhere, takes the snapshot up.
        LoggedRun other(settings, 99, method);
        // Starting and playing a round with another seed leaves this run in a different state, so
        // anything that Restore failed to overwrite would show in the comparisons.
        other.run.Start();
        other.run.PlayRound();
        other.run.Restore(snapshot, other.random);
        other.lines = logSoFar;
        // Checked before any further turn, so that a failure here points at Restore or Snapshot
        // and not at the play that follows.
        EXPECT_EQ(other.run.Snapshot(other.random), snapshot);
        EXPECT_EQ(other.PlayToTheEnd(), expected) << (method == ChoiceMethod::Fast ? "fast" : "literal");
        // The first run has already been played to its end, so both outcomes are final ones.
        EXPECT_EQ(other.run.Outcome(), whole.run.Outcome());

        // The same run taken back: the snapshot is the run's past too.
        whole.run.Restore(snapshot, whole.random);
        whole.lines = logSoFar;
        EXPECT_EQ(whole.PlayToTheEnd(), expected);
    }
}

// The default world has 2500 agents and so 2500 turns a round: 6 * 2500 + 1234 stops inside the
// seventh round, 3 * 2500 right after the third.
INSTANTIATE_TEST_SUITE_P(
    Runs, Snapshots,
    ::testing::Values(std::tuple{0, 9, 2, 6 * 2500 + 1234}, std::tuple{0, 0, 3, 2 * 2500 + 17}, std::tuple{0, 3, 4, 3 * 2500},
                      std::tuple{21, 4, 2, 5 * 330 + 100}, std::tuple{21, 0, 3, 2 * 330}, std::tuple{21, 6, 2, 0}),
    [](const auto& test) {
        return (std::get<0>(test.param) == 0 ? std::string("Default") : "Small") +
               (std::get<1>(test.param) == 0 ? "Global" : "Search" + std::to_string(std::get<1>(test.param))) +
               "Turn" + std::to_string(std::get<3>(test.param));
    });

TEST(Snapshots, OfAFinishedRunKeepItsOutcome) {
    const RunSettings settings = Settings(21, 4, 2);
    LoggedRun run(settings, 5);
    run.run.Start();
    while (!run.run.Finished()) run.run.PlayRound();
    const RunSnapshot snapshot = run.run.Snapshot(run.random);
    LoggedRun other(settings, 6);
    // This run is never started. Restore alone has to make it a finished run with the outcome and
    // grid of the other.
    other.run.Restore(snapshot, other.random);
    EXPECT_TRUE(other.run.Finished());
    EXPECT_EQ(other.run.Outcome(), run.run.Outcome());
    EXPECT_EQ(other.world.CellGrid, run.world.CellGrid);
}

TEST(SnapshotProblem, NamesWhatMakesASnapshotNoRunOfTheSettings) {
    const RunSettings settings = Settings(21, 4, 2);
    LoggedRun run(settings, 5);
    run.run.Start();
    // One turn is played so that the snapshot has a last turn, which one of the cases below needs.
    run.run.PlayTurn();
    const RunSnapshot good = run.run.Snapshot(run.random);
    struct Case {
        // A part of the message that is expected, enough to tell which rule was broken without
        // fixing the whole wording.
        const char* words;
        std::function<void(RunSnapshot&)> spoil;
    };
    // Each change breaks one rule. Copying agent entry 9 over entry 8 puts two agents on one cell,
    // and a repeated entry in the visiting order leaves some agent without a turn.
    const std::vector<Case> cases{
        {"size", [](RunSnapshot& s) { s.Rows += 1; }},
        {"size", [](RunSnapshot& s) { s.Agents.pop_back(); }},
        {"groups", [](RunSnapshot& s) { s.GroupCount = 3; }},
        {"off the grid", [](RunSnapshot& s) { s.Agents[4].Col = 0; }},
        {"off the grid", [](RunSnapshot& s) { s.Agents[4].Row = s.Rows + 1; }},
        {"no group", [](RunSnapshot& s) { s.Agents[7].Group = 3; }},
        {"one cell", [](RunSnapshot& s) { s.Agents[8] = s.Agents[9]; }},
        {"no order", [](RunSnapshot& s) { s.VisitOrder[3] = s.VisitOrder[4]; }},
        {"no order", [](RunSnapshot& s) { s.VisitOrder[3] = 0; }},
        {"counts", [](RunSnapshot& s) { s.GroupCounts[1] = -1; }},
        {"out of range", [](RunSnapshot& s) { s.TurnNo = static_cast<int32_t>(s.Agents.size()) + 1; }},
        {"out of range", [](RunSnapshot& s) { s.Generator.Taken = 625; }},
        {"last turn", [](RunSnapshot& s) { s.TurnAgent = s.VisitOrder[1]; }},
    };
    // The unspoiled snapshot has to pass, or the refusals below would not show that the change
    // caused them.
    EXPECT_FALSE(SnapshotProblem(good, settings));
    for (const Case& c : cases) {
        // A fresh copy for each case, so that the changes do not add up.
        RunSnapshot spoiled = good;
        c.spoil(spoiled);
        const auto problem = SnapshotProblem(spoiled, settings);
        ASSERT_TRUE(problem) << c.words;
        EXPECT_NE(problem->find(c.words), std::string::npos) << *problem;
    }
}

}  // namespace
}  // namespace vantiro

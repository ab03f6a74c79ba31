/*
 * Plays RecordedRun against the same run put together by hand, and checks that a RunSnapshot
 * carries a run whole. Settings and seed decide what a run does, so two runs can be compared line
 * by line, row by row or snapshot by snapshot. A run is started, or restored from a snapshot, and
 * then driven by PlayRound or PlayTurn until its driver is finished. The last tests go through the
 * snapshot's fields, whose order and names a pickled Python state relies on.
 */
#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <pthread.h>
#include <set>
#include <string>
#include <vector>

#include "model/recorded_run.h"
#include "model/round_measures.h"
#include "model/run_driver.h"
#include "model/run_log.h"
#include "model/run_snapshot.h"

namespace vantiro {
namespace {

// A ring count of 0 stands for the global search; any other count is the distance of a local one.
RunSettings Small(int32_t rounds, int32_t rings) {
    RunSettings settings;
    settings.RoundLimit = rounds;
    settings.Search = rings == 0 ? GlobalSearch : SearchArea{rings};
    settings.World.Rows = 21;
    settings.World.Cols = 28;
    settings.World.Radius = 5;
    return settings;
}

/// What a run made of its own parts records: its log lines and metrics rows, as the front ends
/// used to gather them.
struct Records {
    std::vector<std::string> Lines;
    std::vector<RoundMeasures> Rows;
};

// The reference for the recorded runs: it wires a world, a generator and the two recorders
// together itself, and ExecuteRun plays to the end on the fast choice before the records are
// returned.
Records RecordedByHand(const RunSettings& settings, uint32_t seed) {
    Records records;
    auto world = std::make_unique<WorldState>();
    MersenneSource random(seed);
    RunLogLines lines([&records](const std::string& line) { records.Lines.push_back(line); });
    MeasuresRecorder rows([&records](const RoundMeasures& row) { records.Rows.push_back(row); });
    ExecuteRun(settings, lines, *world, random, ChoiceMethod::Fast, &rows);
    return records;
}

// (rounds, rings, seed, whether the run is played turn by turn).
class RecordedRunRecords : public ::testing::TestWithParam<std::tuple<int32_t, int32_t, uint32_t, bool>> {};

TEST_P(RecordedRunRecords, AreEveryLineAndRowOfTheRunInOrder) {
    const auto [rounds, rings, seed, byTurn] = GetParam();
    const RunSettings settings = Small(rounds, rings);
    Records records;
    RecordedRun run(settings, seed,
                    {[&records](const std::string& line) { records.Lines.push_back(line); },
                     [&records](const RoundMeasures& row) { records.Rows.push_back(row); }});
    run.Start();
    while (!run.Driver().Finished()) byTurn ? static_cast<void>(run.PlayTurn()) : run.PlayRound();
    const Records expected = RecordedByHand(settings, seed);
    EXPECT_EQ(records.Lines, expected.Lines);
    ASSERT_EQ(records.Rows.size(), expected.Rows.size());
    for (std::size_t i = 0; i < records.Rows.size(); ++i) {
        EXPECT_TRUE(SameMeasuresRow(records.Rows[i], expected.Rows[i])) << "row " << i;
    }
}

// The first two cases are the same run, of 3 rounds, 4 rings and seed 5, played by round and by
// turn; both must match the one reference. The third, with 0 rings, covers the global search.
INSTANTIATE_TEST_SUITE_P(Runs, RecordedRunRecords,
                         ::testing::Values(std::tuple{3, 4, 5u, false}, std::tuple{3, 4, 5u, true},
                                           std::tuple{12, 0, 8u, false}, std::tuple{1, 2, 11u, true}));

TEST(RecordedRun, WithoutRecordsPlaysTheSameRun) {
    const RunSettings settings = Small(6, 3);
    RecordedRun quiet(settings, 4);
    Records records;
    RecordedRun logged(settings, 4, {[&records](const std::string& line) { records.Lines.push_back(line); }, {}});
    for (RecordedRun* run : {&quiet, &logged}) {
        run->Start();
        while (!run->Driver().Finished()) run->PlayRound();
    }
    // The snapshot includes the generator, so equal snapshots also show that recording took no
    // draw of its own.
    EXPECT_EQ(quiet.Snapshot(), logged.Snapshot());
    EXPECT_EQ(records.Lines, RecordedByHand(settings, 4).Lines);
}

TEST(RecordedRun, EachTurnSaysWhoWentFromWhereToWhere) {
    RecordedRun run(Small(3, 4), 6);
    run.Start();
    EXPECT_EQ(run.LastTurn(), TurnPlayed{});
    int32_t moved = 0;
    while (!run.Driver().Finished()) {
        const int32_t agent = run.NextAgent();
        // A copy, since the turn may overwrite this entry; the reference taken after the turn
        // reads the new position.
        const Agent before = run.World().AgentTable[static_cast<std::size_t>(agent)];
        const TurnPlayed turn = run.PlayTurn();
        const Agent& after = run.World().AgentTable[static_cast<std::size_t>(agent)];
        ASSERT_EQ(turn.Agent, agent);
        ASSERT_EQ(turn.From, (CellPos{before.Row, before.Col}));
        ASSERT_EQ(turn.To, (CellPos{after.Row, after.Col}));
        ASSERT_EQ(run.LastTurn(), turn);
        // An agent that stays has From equal to To. Counting real moves keeps the test from
        // passing on a run where no one went anywhere.
        if (turn.To != turn.From) ++moved;
    }
    EXPECT_GT(moved, 0);
}

TEST(RecordedRun, ItsSnapshotHoldsItsGeneratorAndItsLastTurn) {
    const RunSettings settings = Small(4, 4);
    RecordedRun run(settings, 3);
    run.Start();
    for (int t = 0; t < 700; ++t) run.PlayTurn();
    const RunSnapshot snapshot = run.Snapshot();
    // The reason is read only when the assertion fails, which is when there is a problem to
    // dereference.
    ASSERT_FALSE(SnapshotProblem(snapshot, settings)) << SnapshotProblem(snapshot, settings)->Reason;
    EXPECT_EQ(snapshot.TurnAgent, run.LastTurn().Agent);
    EXPECT_EQ(snapshot.CurrentCell, run.LastTurn().From);
    EXPECT_EQ(snapshot.Destination, run.LastTurn().To);
    // Another seed, taken to the snapshot, draws on where the snapshot's generator stood.
    RecordedRun other(settings, 99);
    // Start is not called on this run: Restore alone has to bring over the world, the generator
    // and the place in the round.
    other.Restore(snapshot);
    EXPECT_EQ(other.Snapshot(), snapshot);
    EXPECT_EQ(other.NextAgent(), run.NextAgent());
    EXPECT_EQ(other.PlayTurn(), run.PlayTurn());
    while (!run.Driver().Finished()) run.PlayRound();
    while (!other.Driver().Finished()) other.PlayRound();
    EXPECT_EQ(other.Snapshot(), run.Snapshot());
}

TEST(RecordedRun, RunsOnASmallStack) {
    // Its world and tables live on the heap, so a worker or Python thread's small stack is
    // enough; its generator is the most of what it holds itself.
    static_assert(sizeof(RecordedRun) < 8 * 1024);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 128 * 1024);
    pthread_t thread;
    // pthread_create takes a plain function pointer, so the lambda can capture nothing; a static
    // variable is reachable without a capture.
    static int32_t rounds = 0;
    ASSERT_EQ(pthread_create(
                  &thread, &attributes,
                  [](void*) -> void* {
                      RecordedRun run(Small(2, 3), 7);
                      run.Start();
                      while (!run.Driver().Finished()) run.PlayRound();
                      rounds = run.Driver().Outcome().RoundsPlayed;
                      return nullptr;
                  },
                  nullptr),
              0);
    // The join orders the thread's write to rounds before the read below.
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attributes);
    EXPECT_EQ(rounds, 2);
}

TEST(VisitSnapshotFields, VisitsEveryFieldOnceInTheOrderOfItsName) {
    // The Python state's dict is written in this order: its pickles' bytes depend on it.
    std::vector<int> visited;
    const RunSnapshot snapshot;
    VisitSnapshotFields(snapshot, [&visited](SnapshotField field, const char*, const auto&) {
        visited.push_back(static_cast<int>(field));
    });
    std::vector<int> expected;
    // Log is the bound and is left out: the visited fields are those numbered 0 up to the one
    // before it.
    for (int field = 0; field < static_cast<int>(SnapshotField::Log); ++field) expected.push_back(field);
    EXPECT_EQ(visited, expected);
}

TEST(SnapshotFieldName, NamesEveryFieldApartAsAPythonStateKeysIt) {
    std::set<std::string> names;
    // Goes on through Metrics, past the fields that VisitSnapshotFields visits, because the later
    // names must be distinct too.
    for (int field = 0; field <= static_cast<int>(SnapshotField::Metrics); ++field) {
        const std::string name = SnapshotFieldName(static_cast<SnapshotField>(field));
        EXPECT_NE(name, "?") << "field " << field;
        EXPECT_TRUE(names.insert(name).second) << name << " names two fields";
    }
    // Keys of the pickles made so far.
    EXPECT_STREQ(SnapshotFieldName(SnapshotField::PrevGroupCounts), "previous_group_counts");
    EXPECT_STREQ(SnapshotFieldName(SnapshotField::CallerAskedStop), "stop_asked");
    EXPECT_STREQ(SnapshotFieldName(SnapshotField::GeneratorTaken), "generator_taken");
    EXPECT_STREQ(SnapshotFieldName(SnapshotField::Log), "log");
}

TEST(VisitSnapshotFields, ReachesEachFieldItselfToChangeIt) {
    // Changing the field visited as the i-th, and that alone, changes the snapshot: no field is
    // visited in place of another.
    const int fields = static_cast<int>(SnapshotField::Log);
    for (int chosen = 0; chosen < fields; ++chosen) {
        RunSnapshot snapshot;
        // The visitor is instantiated for each field type, so the branches are chosen at compile
        // time; a plain if would not compile for types without the member used.
        VisitSnapshotFields(snapshot, [chosen](SnapshotField field, const char*, auto& value) {
            if (static_cast<int>(field) != chosen) return;
            using T = std::decay_t<decltype(value)>;
            // Tested before is_arithmetic, which holds for bool as well.
            if constexpr (std::is_same_v<T, bool>) {
                value = true;
            } else if constexpr (std::is_arithmetic_v<T>) {
                // Works only while the field's default is not 1, as the flag above must default to
                // false; otherwise the final comparison would see no change.
                value = 1;
            } else if constexpr (std::is_same_v<T, CellPos>) {
                value.Row = 1;
            } else if constexpr (std::is_same_v<T, std::vector<Agent>>) {
                value.push_back({});
            } else if constexpr (std::is_same_v<T, std::vector<int32_t>>) {
                value.push_back(1);
            } else {
                // What is left has data(), and flipping the lowest bit of its first byte changes
                // it whatever it held.
                reinterpret_cast<unsigned char*>(value.data())[0] ^= 1;
            }
        });
        EXPECT_NE(snapshot, RunSnapshot{}) << "field " << chosen;
    }
}

}  // namespace
}  // namespace vantiro

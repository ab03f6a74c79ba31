/*
 * Checks that a run can be stopped at a turn, stored as a RunSnapshot and taken up again with the
 * same log, grid and outcome, and that a damaged snapshot or record is refused with the right
 * field named. The resume tests play one run to its end, restore the snapshot into another run or
 * world and compare the two. The refusal tests are driven by tables: each entry damages a fresh
 * copy of good data, and SnapshotProblem or RecordsProblem must name the expected field and give a
 * reason holding the expected words. Fixed seeds make the moments repeatable, so the tables can
 * rely on exact rounds, turns and agent counts.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "model/recorded_run.h"
#include "model/run_driver.h"
#include "model/round_measures.h"
#include "model/run_log.h"
#include "model/run_snapshot.h"
#include "model/snapshot_links.h"
#include "tests/support/scenario_settings.h"

namespace vantiro {
namespace {

/// A run, its log collected.
struct LoggedRun {
    // The log callback holds this object's address, so a LoggedRun has to stay where it was built:
    // a copied or moved one would still write its lines into the first. The constructor does not
    // start the run, which lets a test restore a snapshot into a run that was never started.
    LoggedRun(const RunSettings& settings, uint32_t seed, ChoiceMethod method = ChoiceMethod::Fast)
        : run(settings, seed, {[this](const std::string& line) { lines.push_back(line); }, {}}, method) {}
    // Declared before run because members are built in this order and destroyed in reverse: the
    // callback handed to run writes here, so the vector has to exist for the whole of run's life.
    std::vector<std::string> lines;
    RecordedRun run;

    /// The log and the final grid of playing on to the end.
    std::pair<std::vector<std::string>, CellTable<Cell>> PlayToTheEnd() {
        while (!run.Driver().Finished()) run.PlayTurn();
        // Both parts are returned as copies, so a result kept by a test stays as it was when the
        // same run is later restored and played again.
        return {lines, run.World().CellGrid};
    }
};

/// The snapshot of a run on a world of the caller's, with where its generator stands.
RunSnapshot WholeSnapshot(const RunDriver& run, const MersenneSource& random) {
    // The driver works on a generator it was given from outside, so its position is added here
    // after SnapshotInto. Without it the snapshot would not tell which random numbers come next.
    RunSnapshot snapshot;
    run.SnapshotInto(snapshot);
    snapshot.Generator = random.Where();
    return snapshot;
}

// A side of 0 leaves the world's size and radius at their defaults. Any other side gives a grid
// that is not square, 21 becoming 21 x 28, so that rows and columns mixed up would show. The limit
// of 12 rounds keeps runs short and is the number the spoil tables quote in their reasons.
RunSettings Settings(int32_t side, int32_t rings, uint8_t groups) {
    RunSettings settings;
    settings.GroupCount = groups;
    settings.Search = testing::SearchOfRings(rings);
    settings.RoundLimit = 12;
    if (side != 0) {
        settings.World.Rows = side;
        settings.World.Cols = side + 7;
        settings.World.Radius = 5;
    }
    return settings;
}

// (side, 0 for the default world; rings, 0 for "Global"; groups; turns played before the
// snapshot: mid-round, at a round's end, before the first turn).
class Snapshots : public ::testing::TestWithParam<std::tuple<int32_t, int32_t, int, int32_t>> {};

// Comparing only the state right after restoring would miss anything the snapshot forgot to hold.
// Playing on to the end brings it out, because a difference in generator, visit order or counts
// changes later moves, and with them the log or the final grid.
TEST_P(Snapshots, TakenUpByAnotherRunPlayOnAsTheRunWouldHave) {
    const auto [side, rings, groups, turns] = GetParam();
    const RunSettings settings = Settings(side, rings, static_cast<uint8_t>(groups));
    for (const ChoiceMethod method : {ChoiceMethod::Fast, ChoiceMethod::Literal}) {
        // Of the six cases this leaves the literal method two, the small worlds with 4 and 6
        // rings. The fast method runs them all.
        if (method == ChoiceMethod::Literal && (side == 0 || rings == 0)) continue;  // slow term by term
        LoggedRun whole(settings, 3, method);
        whole.run.Start();
        // A run may finish before the asked number of turns, so the loop also watches Finished and
        // the snapshot is then that of the ended run.
        for (int32_t t = 0; t < turns && !whole.run.Driver().Finished(); ++t) whole.run.PlayTurn();
        const RunSnapshot snapshot = whole.run.Snapshot();
        // The text after << is evaluated only when the assertion fails, that is when a problem
        // exists. Reading Reason outside that branch would dereference an empty optional. The same
        // pattern is used in the tests below.
        ASSERT_FALSE(SnapshotProblem(snapshot, settings)) << SnapshotProblem(snapshot, settings)->Reason;
        // Has to be copied before PlayToTheEnd, which appends the rest of the log to the same
        // vector.
        const std::vector<std::string> logSoFar = whole.lines;
        const auto expected = whole.PlayToTheEnd();

        // Another run, of another seed and gone elsewhere, takes the snapshot up.
        LoggedRun other(settings, 99, method);
        other.run.Start();
        // Moves the second run away from its own start, so that restoring has to overwrite a used
        // world, order and generator and not just fresh ones.
        other.run.PlayRound();
        other.run.Restore(snapshot);
        // The collected lines belong to the test's wrapper and are not part of the snapshot. They
        // are set by hand after Restore, replacing what the other run logged on its own way, so
        // that the full logs can be compared from the first line.
        other.lines = logSoFar;
        EXPECT_EQ(other.run.Snapshot(), snapshot);
        EXPECT_EQ(other.PlayToTheEnd(), expected) << (method == ChoiceMethod::Fast ? "fast" : "literal");
        // By now both runs have been played to their end, so this compares final outcomes. It has
        // to come before the first run is taken back to the snapshot below.
        EXPECT_EQ(other.run.Driver().Outcome(), whole.run.Driver().Outcome());

        // The same run taken back: the snapshot is the run's past too.
        whole.run.Restore(snapshot);
        whole.lines = logSoFar;
        EXPECT_EQ(whole.PlayToTheEnd(), expected);
    }
}

// The default world has 2500 agents and so 2500 turns a round: 6 * 2500 + 1234 stops after turn
// 1234 of round 7, while 3 * 2500 stops exactly at the end of round 3. The last case, with 0
// turns, takes its snapshot straight after Start.
INSTANTIATE_TEST_SUITE_P(
    Runs, Snapshots,
    ::testing::Values(std::tuple{0, 9, 2, 6 * 2500 + 1234}, std::tuple{0, 0, 3, 2 * 2500 + 17}, std::tuple{0, 3, 4, 3 * 2500},
                      std::tuple{21, 4, 2, 5 * 330 + 100}, std::tuple{21, 0, 3, 2 * 330}, std::tuple{21, 6, 2, 0}),
    [](const auto& test) {
        // Test names must be unique within the suite and made of letters, digits and underscores.
        // The first case becomes DefaultSearch9Turn16234. The number of groups is not part of the
        // name, so two cases differing only in groups would clash.
        return (std::get<0>(test.param) == 0 ? std::string("Default") : "Small") +
               (std::get<1>(test.param) == 0 ? "Global" : "Search" + std::to_string(std::get<1>(test.param))) +
               "Turn" + std::to_string(std::get<3>(test.param));
    });

// Whether the world it is made in was of another size, or of the same run at another moment
// (its grid holding agents where they no longer stand).
class WorldsRestored : public ::testing::TestWithParam<bool> {};

TEST_P(WorldsRestored, AreTheSnapshotsWorldWhateverTheWorldHeldBefore) {
    const bool sameRunEarlier = GetParam();
    const RunSettings settings = Settings(21, 4, 2);
    LoggedRun run(settings, 5);
    run.run.Start();
    for (int32_t t = 0; t < 700; ++t) run.run.PlayTurn();
    WorldState world(9, 11, 30);
    // Assigned between the two loops on purpose: the world is then that of turn 700, while the
    // snapshot below is of turn 1100. Agents that moved in between have left cells that
    // RestoreWorld must empty as well as filling their new ones.
    if (sameRunEarlier) world = run.run.World();
    for (int32_t t = 0; t < 400; ++t) run.run.PlayTurn();
    RestoreWorld(run.run.Snapshot(), world);
    const WorldState& expected = run.run.World();
    EXPECT_EQ(world.CellGrid, expected.CellGrid);
    EXPECT_EQ(world.AgentTable, expected.AgentTable);
    // Gathers the remaining tallies as a tuple of references, so nothing is copied and one ==
    // compares them member by member. The references point into the world passed in, which has to
    // outlive the tuple. A tally added to WorldState is compared only once it is listed here.
    const auto tallies = [](const WorldState& w) {
        return std::tie(w.GroupCount, w.SocialDistance, w.GroupCounts, w.PrevGroupCounts, w.MoveHistory);
    };
    EXPECT_TRUE(tallies(world) == tallies(expected));
}

INSTANTIATE_TEST_SUITE_P(Worlds, WorldsRestored, ::testing::Bool(),
                         [](const auto& test) { return test.param ? "SameRunEarlier" : "OtherSize"; });

TEST(Snapshots, OfAFinishedRunKeepItsOutcome) {
    const RunSettings settings = Settings(21, 4, 2);
    LoggedRun run(settings, 5);
    run.run.Start();
    while (!run.run.Driver().Finished()) run.run.PlayRound();
    const RunSnapshot snapshot = run.run.Snapshot();
    LoggedRun other(settings, 6);
    // The other run is restored without a Start before it, so the snapshot alone has to make it a
    // finished run with an outcome.
    other.run.Restore(snapshot);
    EXPECT_TRUE(other.run.Driver().Finished());
    EXPECT_EQ(other.run.Driver().Outcome(), run.run.Driver().Outcome());
    EXPECT_EQ(other.run.World().CellGrid, run.run.World().CellGrid);
}

/// A run played to a moment and the snapshot taken there.
RunSnapshot SnapshotAfter(const RunSettings& settings, int32_t turns) {
    // The seed is fixed, so the same settings and turns give the same snapshot each time. The run
    // itself ends with this function, and the returned snapshot has to stand on its own.
    LoggedRun run(settings, 5);
    run.run.Start();
    for (int32_t t = 0; t < turns && !run.run.Driver().Finished(); ++t) run.run.PlayTurn();
    return run.run.Snapshot();
}

/// A way to spoil a snapshot, the field it spoils and words of the reason.
struct Spoil {
    const char* name;
    std::function<void(RunSnapshot&)> spoil;
    // The field the check must report, which need not be the one changed: AgentOfTheOtherGroup
    // alters an agent, yet the mismatch is reported for GroupCounts, because the agents no longer
    // add up to them.
    SnapshotField field;
    // A piece of the reason, searched for as a substring, so the rest of the wording can change
    // without breaking the test.
    const char* words;
};

/// Agents of Settings(21, ...): 21 x 28 x 100 / 121.
constexpr int32_t SmallAgents = 486;

/// Each spoils a snapshot taken mid-round in round 2 of Settings(21, 4, 2).
const std::vector<Spoil> MidRoundSpoils{
    {"Rows", [](RunSnapshot& s) { s.Rows += 1; }, SnapshotField::Rows, "the settings make 21"},
    {"Cols", [](RunSnapshot& s) { s.Cols -= 1; }, SnapshotField::Cols, "the settings make 28"},
    {"AgentMissing", [](RunSnapshot& s) { s.Agents.pop_back(); }, SnapshotField::Agents, "holds 485 agents"},
    {"GroupCount", [](RunSnapshot& s) { s.GroupCount = 3; }, SnapshotField::GroupCount, "the settings make 2"},
    {"AgentOffLeft", [](RunSnapshot& s) { s.Agents[4].Col = 0; }, SnapshotField::Agents, "agent 5 standing off"},
    {"AgentOffBelow", [](RunSnapshot& s) { s.Agents[4].Row = s.Rows + 1; }, SnapshotField::Agents, "off the grid"},
    {"AgentOfNoGroup", [](RunSnapshot& s) { s.Agents[7].Group = 3; }, SnapshotField::Agents, "of no group"},
    {"TwoOnOneCell", [](RunSnapshot& s) { s.Agents[9] = s.Agents[8]; }, SnapshotField::Agents, "on the cell of agent 9"},
    {"AgentOfTheOtherGroup", [](RunSnapshot& s) { s.Agents[7].Group = 3 - s.Agents[7].Group; }, SnapshotField::GroupCounts,
     "holds"},
    {"OrderShort", [](RunSnapshot& s) { s.VisitOrder.pop_back(); }, SnapshotField::VisitOrder, "485 turns for 486"},
    {"OrderRepeats", [](RunSnapshot& s) { s.VisitOrder[3] = s.VisitOrder[4]; }, SnapshotField::VisitOrder, "no order"},
    {"OrderOfNoAgent", [](RunSnapshot& s) { s.VisitOrder[3] = 0; }, SnapshotField::VisitOrder, "no order"},
    {"OrderFarOff", [](RunSnapshot& s) { s.VisitOrder[0] = 1 << 30; }, SnapshotField::VisitOrder, "no order"},
    {"NotStarted", [](RunSnapshot& s) { s.Started = false; }, SnapshotField::Started, "is False"},
    {"CountNegative", [](RunSnapshot& s) { s.GroupCounts[1] = -1; }, SnapshotField::GroupCounts, "group 1"},
    {"CountOfTheEmpty", [](RunSnapshot& s) { s.GroupCounts[0] = 1; }, SnapshotField::GroupCounts, "group 0"},
    {"CountAboveTheGroups", [](RunSnapshot& s) { s.GroupCounts[3] = SmallAgents + 1; }, SnapshotField::GroupCounts, "group 3"},
    {"PreviousCountAfterRecount", [](RunSnapshot& s) { ++s.PrevGroupCounts[2]; }, SnapshotField::PrevGroupCounts, "group 2"},
    {"HistoryOfNoRound", [](RunSnapshot& s) { s.MoveHistory[2] = 3; }, SnapshotField::MoveHistory, "at 2 after 1 rounds"},
    {"HistoryAtZero", [](RunSnapshot& s) { s.MoveHistory[0] = 1; }, SnapshotField::MoveHistory, "at 0"},
    {"HistoryTooMany", [](RunSnapshot& s) { s.MoveHistory[1] = SmallAgents + 1; }, SnapshotField::MoveHistory, "487 moves"},
    {"RoundNegative", [](RunSnapshot& s) { s.RoundNo = -1; }, SnapshotField::RoundNo, "rounds 0 to 12"},
    {"RoundBeyondTheLimit", [](RunSnapshot& s) { s.RoundNo = 13; }, SnapshotField::RoundNo, "rounds 0 to 12"},
    {"TurnBeyondTheAgents", [](RunSnapshot& s) { s.TurnNo = SmallAgents + 1; }, SnapshotField::TurnNo, "turns 1 to 486"},
    {"TurnZeroInARound", [](RunSnapshot& s) { s.TurnNo = 0; }, SnapshotField::TurnNo, "turns 1 to 486"},
    {"MovesBeyondTheTurns", [](RunSnapshot& s) { s.MovesThisRound = s.TurnNo + 1; }, SnapshotField::MovesThisRound, "after"},
    {"MovesNegative", [](RunSnapshot& s) { s.MovesThisRound = -1; }, SnapshotField::MovesThisRound, "is -1"},
    {"LastTurnOfAnother", [](RunSnapshot& s) { s.TurnAgent = s.VisitOrder[0]; }, SnapshotField::TurnAgent, "not the agent"},
    {"DestinationElsewhere", [](RunSnapshot& s) { s.Destination.Row = s.Destination.Row % s.Rows + 1; },
     SnapshotField::Destination, "not the cell of agent"},
    {"FromOffTheGrid", [](RunSnapshot& s) { s.CurrentCell = {0, 3}; }, SnapshotField::CurrentCell, "off the grid"},
    {"FromATakenCell",
     [](RunSnapshot& s) {
         // VisitOrder holds agent numbers counted from 1 while Agents is indexed from 0, hence the
         // - 1.
         const Agent& other = s.Agents[static_cast<std::size_t>(s.VisitOrder[0] - 1)];
         s.CurrentCell = {other.Row, other.Col};
     },
     SnapshotField::CurrentCell, "is taken"},
    {"DistanceHuge", [](RunSnapshot& s) { s.SocialDistance[1][2] = 1e308; }, SnapshotField::SocialDistance, "1e+308 at [1][2]"},
    {"DistanceNegativeZero", [](RunSnapshot& s) { s.SocialDistance[0][0] = -0.0; }, SnapshotField::SocialDistance, "[0][0]"},
    {"DistanceNotANumber", [](RunSnapshot& s) { s.SocialDistance[2][0] = std::nan(""); }, SnapshotField::SocialDistance,
     "[2][0]"},
    {"DistanceDiscriminating", [](RunSnapshot& s) { s.SocialDistance[2][1] = 4.0; }, SnapshotField::SocialDistance, "[2][1]"},
    {"DistanceOfNoSetUp", [](RunSnapshot& s) { s.SocialDistance[3][3] = 7.0; }, SnapshotField::SocialDistance, "[3][3]"},
    {"StopRequestedMidRound", [](RunSnapshot& s) { s.StopRequested = true; }, SnapshotField::StopRequested, "goes on"},
    {"FinishedMidRound", [](RunSnapshot& s) { s.Finished = s.StopRequested = true; }, SnapshotField::Finished, "middle"},
    {"PlayedBeforeTheEnd", [](RunSnapshot& s) { s.RoundsPlayed = 2; }, SnapshotField::RoundsPlayed, "before the run"},
    {"LastMovesBeforeTheEnd", [](RunSnapshot& s) { s.MovesLastRound = 4; }, SnapshotField::MovesLastRound, "before"},
    {"ReasonBeforeTheEnd", [](RunSnapshot& s) { s.Reason = 9; }, SnapshotField::Reason, "before the run"},
    {"GeneratorTakenBeyond", [](RunSnapshot& s) { s.Generator.Taken = 625; }, SnapshotField::GeneratorTaken, "0 to 624"},
    {"GeneratorTakenNegative", [](RunSnapshot& s) { s.Generator.Taken = -1; }, SnapshotField::GeneratorTaken, "0 to 624"},
    {"GeneratorOfZeros",
     [](RunSnapshot& s) {
         s.Generator.Words.fill(0);
         // Of the first word of a Mersenne Twister's state only the top bit counts. 0x7FFFFFFF
         // sets every bit but that one, so the state is as good as all zeros, from which the
         // generator would yield nothing but zeros. A check that merely looked for a nonzero word
         // would let it through.
         s.Generator.Words[0] = 0x7FFF'FFFFu;
     },
     SnapshotField::Generator, "all zero"},
};

/// Each spoils the snapshot of the start: round 0, before any turn.
const std::vector<Spoil> StartSpoils{
    {"AnOrderBeforeTheFirstRound", [](RunSnapshot& s) { s.VisitOrder[0] = 1 << 30; }, SnapshotField::VisitOrder,
     "before the first round"},
    {"ATurnBeforeTheFirstRound", [](RunSnapshot& s) { s.TurnNo = 3; }, SnapshotField::TurnNo, "before the first round"},
    {"ATurnAgent", [](RunSnapshot& s) { s.TurnAgent = 5; }, SnapshotField::TurnAgent, "before the first turn"},
    {"AFromCell", [](RunSnapshot& s) { s.CurrentCell = {1, 1}; }, SnapshotField::CurrentCell, "before the first turn"},
    {"ADestination", [](RunSnapshot& s) { s.Destination = {1, 1}; }, SnapshotField::Destination, "before the first turn"},
    {"NotStarted", [](RunSnapshot& s) { s.Started = false; }, SnapshotField::Started, "only once started"},
    {"MovesOfNoRound", [](RunSnapshot& s) { s.MoveHistory[1] = 3; }, SnapshotField::MoveHistory, "after 0 rounds"},
    {"Finished", [](RunSnapshot& s) { s.Finished = s.StopRequested = true; }, SnapshotField::Finished, "middle of round 0"},
    {"PreviousCountNegative", [](RunSnapshot& s) { s.PrevGroupCounts[1] = -1; }, SnapshotField::PrevGroupCounts, "group 1"},
};

/// Each spoils the snapshot at the end of round 3, the run going on.
const std::vector<Spoil> RoundEndSpoils{
    {"StopAskedNotEnded", [](RunSnapshot& s) { s.CallerAskedStop = true; }, SnapshotField::Finished, "ends after round 3"},
    {"EndedWithoutARule", [](RunSnapshot& s) { s.Finished = s.StopRequested = true; }, SnapshotField::Finished,
     "no stop rule holds"},
    {"HistoryOfAnotherRound", [](RunSnapshot& s) { ++s.MoveHistory[1]; }, SnapshotField::MoveHistory, "just ended"},
    {"AtTheLimitNotEnded", [](RunSnapshot& s) { s.RoundNo = 12; }, SnapshotField::Finished, "ends after round 12"},
};

/// Each spoils the snapshot of the ended run.
const std::vector<Spoil> EndSpoils{
    {"NotEnded", [](RunSnapshot& s) { s.Finished = s.StopRequested = false; }, SnapshotField::Finished, "is False"},
    {"StopNotRequested", [](RunSnapshot& s) { s.StopRequested = false; }, SnapshotField::StopRequested, "has ended"},
    {"OtherRoundsPlayed", [](RunSnapshot& s) { --s.RoundsPlayed; }, SnapshotField::RoundsPlayed, "after round"},
    {"OtherLastMoves", [](RunSnapshot& s) { ++s.MovesLastRound; }, SnapshotField::MovesLastRound, "last round's"},
    {"OtherReason", [](RunSnapshot& s) { s.Reason = static_cast<int32_t>(StopReason::OneGroup); }, SnapshotField::Reason,
     "not the stop rule"},
    {"ReasonOutOfRange", [](RunSnapshot& s) { s.Reason = 4; }, SnapshotField::Reason, "is 4"},
};

// (which spoils, the turns played before the snapshot).
class SpoiledSnapshots : public ::testing::TestWithParam<std::tuple<const std::vector<Spoil>*, int32_t>> {};

TEST_P(SpoiledSnapshots, AreRefusedNamingTheField) {
    const auto [spoils, turns] = GetParam();
    const RunSettings settings = Settings(21, 4, 2);
    const RunSnapshot good = SnapshotAfter(settings, turns);
    // The undamaged snapshot must pass first. Otherwise a refusal below could come from the base
    // snapshot and say nothing about the spoil.
    ASSERT_FALSE(SnapshotProblem(good, settings)) << SnapshotProblem(good, settings)->Reason;
    for (const Spoil& spoil : *spoils) {
        // A fresh copy for each spoil keeps the damages from adding up, so each refusal has one
        // cause.
        RunSnapshot spoiled = good;
        spoil.spoil(spoiled);
        const auto problem = SnapshotProblem(spoiled, settings);
        // Stops the test when a spoil is accepted, because the next lines dereference the problem.
        // The two expectations after it only record a failure, so the remaining spoils are still
        // tried.
        ASSERT_TRUE(problem) << spoil.name;
        EXPECT_EQ(problem->Field, spoil.field) << spoil.name << ": " << problem->Reason;
        EXPECT_NE(problem->Reason.find(spoil.words), std::string::npos) << spoil.name << ": " << problem->Reason;
    }
}

// With 486 agents, 606 turns end after turn 120 of round 2, 0 is the start, 1458 is the end of
// round 3, and 5832 would fill all 12 rounds. The spoils depend on these moments, so changing a
// turn count means checking its table again.
INSTANTIATE_TEST_SUITE_P(Moments, SpoiledSnapshots,
                         ::testing::Values(std::tuple{&MidRoundSpoils, SmallAgents + 120}, std::tuple{&StartSpoils, 0},
                                           std::tuple{&RoundEndSpoils, 3 * SmallAgents},
                                           std::tuple{&EndSpoils, 12 * SmallAgents}),
                         [](const auto& test) {
                             const auto* spoils = std::get<0>(test.param);
                             return spoils == &MidRoundSpoils ? "MidRound"
                                    : spoils == &StartSpoils  ? "Start"
                                    : spoils == &RoundEndSpoils ? "RoundEnd"
                                                                : "Ended";
                         });

TEST(SnapshotProblem, TakesAStartMapsAgentsOnlyInTheirGroups) {
    RunSettings settings = Settings(0, 1, 2);
    auto map = std::make_shared<StartMap>();
    map->Rows = 7;
    map->Cols = 9;
    map->Groups.assign(63, 0);
    // Fills the even cells only: cell 0 gets group 2, cells 2 and 4 group 1, cell 6 group 2 again.
    // That makes 32 agents, 11 of them in group 2, so 40 turns reach turn 8 of round 2.
    for (std::size_t cell = 0; cell < 63; cell += 2) map->Groups[cell] = cell % 3 == 0 ? 2 : 1;
    settings.World.Start = map;
    settings.World.Radius = 1;
    const RunSnapshot good = SnapshotAfter(settings, 40);
    ASSERT_FALSE(SnapshotProblem(good, settings)) << SnapshotProblem(good, settings)->Reason;
    RunSnapshot swapped = good;
    // Agents 1 and 2 are of groups 2 and 1: swapped, the counts stay.
    std::swap(swapped.Agents[0].Group, swapped.Agents[1].Group);
    // The totals of both groups are unchanged by the swap, so comparing counts cannot find it.
    // Only holding each agent's group against the start map does.
    const auto problem = SnapshotProblem(swapped, settings);
    ASSERT_TRUE(problem);
    EXPECT_EQ(problem->Field, SnapshotField::Agents);
    EXPECT_NE(problem->Reason.find("agent 1 of group 1, which the start map"), std::string::npos) << problem->Reason;
}

TEST(SnapshotProblem, TakesWhatAnEarlierRunOfMoreGroupsLeftInTheWorld) {
    // As the window's world, which one run after another shares.
    WorldState world;
    const RunSettings four = [] {
        RunSettings settings = Settings(21, 4, 4);
        settings.MinorityDiscrimination = true;
        return settings;
    }();
    {
        MersenneSource random(8);
        RunDisplay unseen;
        // Played for what it leaves behind in the shared world: distances and counts of groups 3
        // and 4, which the run of two groups below does not have.
        ExecuteRun(four, unseen, world, random);
    }
    const RunSettings two = Settings(21, 4, 2);
    MersenneSource random(9);
    RunDisplay unseen;
    RunDriver run(two, world, random, unseen);
    run.Start();
    for (int32_t turn = 0; turn < 2 * SmallAgents + 7; ++turn) {
        // Holds at turns 0, 486 and 972, before the turn is played: at the start and at the ends
        // of rounds 1 and 2. The snapshot after the loop, at turn 979, covers the middle of round
        // 3.
        if (turn % SmallAgents == 0) {
            const RunSnapshot snapshot = WholeSnapshot(run, random);
            ASSERT_FALSE(SnapshotProblem(snapshot, two)) << SnapshotProblem(snapshot, two)->Reason;
        }
        run.PlayTurn();
    }
    const RunSnapshot snapshot = WholeSnapshot(run, random);
    // These two lines prove that leftovers of the earlier run are really in the snapshot. If they
    // were zero, its acceptance below would show nothing.
    EXPECT_NE(snapshot.SocialDistance[3][1], 0.0);
    EXPECT_NE(snapshot.GroupCounts[4], 0);
    EXPECT_FALSE(SnapshotProblem(snapshot, two)) << SnapshotProblem(snapshot, two)->Reason;
}

/// A run that keeps its log lines and metrics rows, as the Python module's runs do.
struct KeptRun {
    // Both callbacks hold this object's address, so it must not be copied or moved, and both
    // vectors are declared before run so that they exist when it reports. Unlike LoggedRun, it
    // starts the run itself, once all members are built.
    explicit KeptRun(const RunSettings& settings)
        : run(settings, 5,
              {[this](const std::string& line) { lines.push_back(line); },
               [this](const RoundMeasures& row) { metrics.push_back(row); }}) {
        run.Start();
    }
    std::vector<std::string> lines;
    std::vector<RoundMeasures> metrics;
    RecordedRun run;
};

struct RecordsSpoil {
    const char* name;
    // Changes the log or the metrics only. The snapshot stays good, so what is tested is whether
    // the records agree with it.
    std::function<void(std::vector<std::string>&, std::vector<RoundMeasures>&)> spoil;
    SnapshotField field;
    const char* words;
};

// (turns played before the snapshot, spoils of its records).
class SpoiledRecords : public ::testing::TestWithParam<std::tuple<int32_t, std::vector<RecordsSpoil>>> {};

TEST_P(SpoiledRecords, AreRefusedNamingThem) {
    const auto& [turns, spoils] = GetParam();
    const RunSettings settings = Settings(21, 4, 2);
    KeptRun made(settings);
    for (int32_t t = 0; t < turns && !made.run.Driver().Finished(); ++t) made.run.PlayTurn();
    const RunSnapshot snapshot = made.run.Snapshot();
    ASSERT_FALSE(RecordsProblem(snapshot, made.lines, made.metrics)) << RecordsProblem(snapshot, made.lines, made.metrics)->Reason;
    for (const RecordsSpoil& spoil : spoils) {
        // Both records are copied anew for each spoil, leaving the originals as the good base for
        // the next one.
        std::vector<std::string> log = made.lines;
        std::vector<RoundMeasures> metrics = made.metrics;
        spoil.spoil(log, metrics);
        const auto problem = RecordsProblem(snapshot, log, metrics);
        ASSERT_TRUE(problem) << spoil.name;
        EXPECT_EQ(problem->Field, spoil.field) << spoil.name << ": " << problem->Reason;
        EXPECT_NE(problem->Reason.find(spoil.words), std::string::npos) << spoil.name << ": " << problem->Reason;
    }
}

using Log = std::vector<std::string>;
using Rows = std::vector<RoundMeasures>;
// These have to work at every moment tested, the start included, where the metrics may hold the
// row of round 0 alone and front() and back() are then the same row. They rely on at least that
// one row being there, as pop_back on an empty vector is undefined.
const std::vector<RecordsSpoil> AnyMoment{
    {"RowMissing", [](Log&, Rows& m) { m.pop_back(); }, SnapshotField::Metrics, "rows; rounds 0 to"},
    {"RowOfAnotherRound", [](Log&, Rows& m) { m.back().Round += 1; }, SnapshotField::Metrics, "is of round"},
    {"RowOfOtherGroups", [](Log&, Rows& m) { m.front().GroupCount = 3; }, SnapshotField::Metrics, "row 0 has 3 groups"},
    {"RowOfOtherCounts", [](Log&, Rows& m) { m.front().Counts[1] += 1; }, SnapshotField::Metrics, "counts otherwise"},
    {"MovesAtTheStart", [](Log&, Rows& m) { m.front().Moves = 1; }, SnapshotField::Metrics, "row 0 has 1 moves"},
    {"MeasureBeyondOne", [](Log&, Rows& m) { m.front().Measures.Similar = 2.0; }, SnapshotField::Metrics, "no number"},
    {"MeasureNotANumber", [](Log&, Rows& m) { m.front().Measures.Isolation[1] = std::nan(""); }, SnapshotField::Metrics,
     "no number"},
    {"IsolationOfNoGroup", [](Log&, Rows& m) { m.front().Measures.Isolation[3] = 0.5; }, SnapshotField::Metrics, "no number"},
    {"LineAdded", [](Log& l, Rows&) { l.push_back("#9 : 1  "); }, SnapshotField::Log, "lines; the run logged"},
};
// These need a round already played: the last row must be one whose moves the history also
// records, and the log must have a first line to change.
const std::vector<RecordsSpoil> MidRound{
    {"RowMovesOtherThanTheHistory", [](Log&, Rows& m) { m.back().Moves += 1; }, SnapshotField::Metrics, "history"},
    {"LineChanged", [](Log& l, Rows&) { l.front() = "#1 : 0  "; }, SnapshotField::Log, "line 1"},
};
// Once the run has ended, the world still stands as it was last measured, so the last row can be
// held against it. Halving a measure keeps it between 0 and 1, so a range check alone would not
// notice.
const std::vector<RecordsSpoil> Ended{
    {"LastMeasureOtherThanTheWorlds", [](Log&, Rows& m) { m.back().Measures.Dissimilarity *= 0.5; }, SnapshotField::Metrics,
     "than the world it measured"},
    {"ReportChanged", [](Log& l, Rows&) { l.back() = " 1.0 2.0 0.1"; }, SnapshotField::Log, "is not the run's"},
    {"ReportMissing", [](Log& l, Rows&) { l.pop_back(); }, SnapshotField::Log, "lines; the run logged"},
};

// The first list is taken by value and extended, so AnyMoment itself stays unchanged and can be
// joined again with another list.
std::vector<RecordsSpoil> Joined(std::vector<RecordsSpoil> a, const std::vector<RecordsSpoil>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The middle case stops after 981 turns, 9 turns into round 3, with two rounds' rows and moves to
// compare. The last asks for 12 full rounds, the limit, and the loop ends earlier if the run does.
INSTANTIATE_TEST_SUITE_P(Moments, SpoiledRecords,
                         ::testing::Values(std::tuple{0, AnyMoment}, std::tuple{2 * SmallAgents + 9, Joined(AnyMoment, MidRound)},
                                           std::tuple{12 * SmallAgents, Joined(AnyMoment, Ended)}),
                         [](const auto& test) { return "Turn" + std::to_string(std::get<0>(test.param)); });

}  // namespace
}  // namespace vantiro

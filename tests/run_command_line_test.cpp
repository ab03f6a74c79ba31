// The command that repeats a run: every run option, the world's only where it differs from the
// defaults, each value quoted for the shell where it needs to be.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "model/run_command_line.h"

namespace vantiro {
namespace {

// The expected commands carry the map's Source and nothing of its cells. Groups has one entry per
// cell, here 2 x 3 = 6.
std::shared_ptr<const StartMap> MapFrom(std::string source) {
    auto map = std::make_shared<StartMap>();
    map->Rows = 2;
    map->Cols = 3;
    map->Groups = {1, 0, 2, 2, 1, 1};
    map->Source = std::move(source);
    return map;
}

// One edit of the default settings and the full command it must give. The text is compared whole,
// so the order of the options counts as much as their values.
struct CommandCase {
    const char* name;
    std::function<void(RunSettings&)> change;
    uint32_t seed;
    // A doubled backslash here is one in the command: the name it's becomes 'it'\''s', where the
    // quotes close, an escaped apostrophe follows and the quotes open again. A name such as -m
    // gets ./ in front, so that it cannot be read as an option.
    const char* command;
};

class ReproducingCommandTest : public ::testing::TestWithParam<CommandCase> {};

TEST_P(ReproducingCommandTest, WritesTheRunsOptions) {
    RunSettings settings;
    GetParam().change(settings);
    EXPECT_EQ(ReproducingCommand(settings, GetParam().seed), GetParam().command);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ReproducingCommandTest,
    ::testing::Values(
        CommandCase{"Defaults", [](RunSettings&) {}, 7, "vantiro-run --seed 7 --groups 2 --discrimination none --rounds 100 --search 9 --decay 4 --shape d"},
        CommandCase{"EveryRuleAndQuotes",
                    [](RunSettings& s) {
                        // A change to run options alone, so no world option follows. The label
                        // d^1/4 is quoted, and the seed of this case is the largest 32-bit
                        // unsigned value, which a signed conversion would print as -1.
                        s.GroupCount = 3;
                        s.MinorityDiscrimination = true;
                        s.RoundLimit = 50;
                        s.Search = GlobalSearch;
                        s.DecayOption = Decay::Nb;
                        s.Shape = ImpactShape::FourthRoot;
                    },
                    4294967295u,
                    "vantiro-run --seed 4294967295 --groups 3 --discrimination exists --rounds 50 --search global --decay nb "
                    "--shape 'd^1/4'"},
        CommandCase{"ASquareSize", [](RunSettings& s) { s.World.Rows = s.World.Cols = 40; }, 1,
                    "vantiro-run --seed 1 --groups 2 --discrimination none --rounds 100 --search 9 --decay 4 --shape d --size 40"},
        CommandCase{"RowsAndColumns", [](RunSettings& s) { s.World.Cols = 60; }, 1,
                    "vantiro-run --seed 1 --groups 2 --discrimination none --rounds 100 --search 9 --decay 4 --shape d --size 55x60"},
        CommandCase{"TheDefaultAgentsOfTheSizeLeftOut",
                    [](RunSettings& s) {
                        // The agent count is set outright and still left out, because it equals
                        // what DefaultAgents gives for this 40x55 grid. The default has to be
                        // taken for the changed size, not for the size of a default world.
                        s.World.Rows = 40;
                        s.World.Agents = DefaultAgents(40, 55);
                    },
                    1, "vantiro-run --seed 1 --groups 2 --discrimination none --rounds 100 --search 9 --decay 4 --shape d --size 40x55"},
        CommandCase{"AgentsSharesAndRadius",
                    [](RunSettings& s) {
                        s.GroupCount = 3;
                        s.World.Agents = 2000;
                        // Entry 0 belongs to no group, so group 1 has the 60. With three groups
                        // the command writes entries 1 to 3 and drops the last 0.
                        s.World.Shares = {0, 60, 20, 20, 0};
                        s.World.Radius = 5;
                    },
                    2,
                    "vantiro-run --seed 2 --groups 3 --discrimination none --rounds 100 --search 9 --decay 4 --shape d "
                    "--agents 2000 --shares 60/20/20 --radius 5"},
        CommandCase{"TheDefaultSharesOfTheGroupsLeftOut",
                    [](RunSettings& s) {
                        s.GroupCount = 4;
                        s.World.Shares = DefaultShares(4);
                    },
                    2, "vantiro-run --seed 2 --groups 4 --discrimination none --rounds 100 --search 9 --decay 4 --shape d"},
        CommandCase{"AStartMapBeforeTheRadius",
                    [](RunSettings& s) {
                        // The space in the name forces the quotes. Rows is changed below as well,
                        // yet no --size is expected: with a start map the size is left out.
                        s.World.Start = MapFrom("maps/m 1.txt");
                        s.World.Radius = 1;
                        s.World.Rows = 40;
                    },
                    3,
                    "vantiro-run --seed 3 --groups 2 --discrimination none --rounds 100 --search 9 --decay 4 --shape d "
                    "--start 'maps/m 1.txt' --radius 1"},
        CommandCase{"AStartMapNamedLikeAnOption", [](RunSettings& s) { s.World.Start = MapFrom("-m"); }, 3,
                    "vantiro-run --seed 3 --groups 2 --discrimination none --rounds 100 --search 9 --decay 4 --shape d --start ./-m"},
        CommandCase{"AQuoteInAName", [](RunSettings& s) { s.World.Start = MapFrom("it's"); }, 3,
                    "vantiro-run --seed 3 --groups 2 --discrimination none --rounds 100 --search 9 --decay 4 --shape d "
                    "--start 'it'\\''s'"}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(ReproducingCommand, EveryShapeReadsAsOneShellWord) {
    RunSettings settings;
    // The first element spells out std::pair and so fixes the type of the list; the braced ones
    // after it could not be deduced alone. FourthRoot is covered by the table above.
    for (const auto& [shape, word] : {std::pair{ImpactShape::Squared, "'d^2'"}, {ImpactShape::SquareRoot, "'d^1/2'"},
                                      {ImpactShape::RiseAndFall, "RU"}, {ImpactShape::Linear, "d"}}) {
        settings.Shape = shape;
        EXPECT_EQ(ReproducingCommand(settings, 0), std::string("vantiro-run --seed 0 --groups 2 --discrimination none --rounds "
                                                               "100 --search 9 --decay 4 --shape ") + word);
    }
}

}  // namespace
}  // namespace vantiro

// What the status bar and a picture's title say of a world: only what differs from the default
// world, a start map by its file's name.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "ui/world_caption.h"

namespace vantiro {
namespace {

// Checks the two wordings of a world's caption, full and compact, against a table of changes to
// the default settings. Each case carries a function that alters a fresh RunSettings, and both
// captions are then made from the same result, so neither wording can drift from the other
// unnoticed.
struct CaptionCase {
    const char* name;
    std::function<void(RunSettings&)> change;
    const char* caption;
    const char* compact;
};

class WorldCaptionTest : public ::testing::TestWithParam<CaptionCase> {};

// An empty caption is the expected answer when the change leaves the world equal to the default
// one, even if a value was given outright.
TEST_P(WorldCaptionTest, NamesWhatDiffersFromTheDefaultWorld) {
    RunSettings settings;
    GetParam().change(settings);
    EXPECT_EQ(WorldCaption(settings).toStdString(), GetParam().caption);
    EXPECT_EQ(CompactWorldCaption(settings).toStdString(), GetParam().compact);
}

// Six cells, of which one is 0 and so empty: the caption counts 5 agents. The source has a folder
// in front, which the caption must drop.
std::shared_ptr<const StartMap> Map() {
    auto map = std::make_shared<StartMap>();
    map->Rows = 2;
    map->Cols = 3;
    map->Groups = {1, 0, 2, 2, 1, 3};
    map->Source = "maps/wide.txt";
    return map;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, WorldCaptionTest,
    ::testing::Values(
        CaptionCase{"TheDefaultWorld", [](RunSettings&) {}, "", ""},
        CaptionCase{"TheDefaultAgentsGiven", [](RunSettings& s) { s.World.Agents = 2500; }, "", ""},
        CaptionCase{"ASizeWithItsDefaultAgents", [](RunSettings& s) { s.World.Rows = 110; }, "World: 110 x 55", "110 x 55"},
        CaptionCase{"AgentsOfTheirOwn", [](RunSettings& s) { s.World.Agents = 1000; }, "World: 1000 agents", "1000 agents"},
        CaptionCase{"SharesAndRadius",
                    [](RunSettings& s) {
                        s.GroupCount = 3;
                        // Shares are indexed by group from 1, so slot 0 is unused and slot 4 stays
                        // 0 with three groups; neither appears in 50/30/20.
                        s.World.Shares = {0, 50, 30, 20, 0};
                        s.World.Radius = 3;
                        s.World.Cols = 40;
                        s.World.Rows = 11;
                    },
                    "World: 11 x 40, shares 50/30/20, radius 3", "11 x 40, 50/30/20, r 3"},
        CaptionCase{"TheDefaultSharesOfTheGroups",
                    [](RunSettings& s) {
                        s.GroupCount = 3;
                        s.World.Shares = DefaultShares(3);
                    },
                    "", ""},
        CaptionCase{"AStartMapAndARadius",
                    [](RunSettings& s) {
                        s.GroupCount = 3;
                        s.World.Start = Map();
                        s.World.Rows = 2;
                        s.World.Cols = 3;
                        s.World.Radius = 1;
                    },
                    "World: start map wide.txt (2 x 3, 5 agents), radius 1", "wide.txt, r 1"}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace vantiro

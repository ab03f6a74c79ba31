/*
 * Checks how a sweep.json of format 2 turns back into a plan, for lists written in other ways than
 * the program's own. Each case wraps its lists in a fixed frame of JSON, reads it with
 * SweepRecord::FromJson, and either expects no record or compares the plan with one built through
 * Give.
 */
#include "sweep/sweep_record.h"

#include <string>
#include <utility>

#include <gtest/gtest.h>

namespace vantiro {
namespace {

/// A sweep.json of format 2 whose values are `values` (a JSON object's members).
std::string Record(const std::string& values) {
    // The raw string leaves the "values" object open; the two braces at the end close it and the
    // record.
    return R"({"format": 2, "generator": "g", "replicates": 2, "seed": 7, "version": "v", "values": {)" + values + "}}";
}

/// The rules' lists every record names, and the world's that format 2 names too.
const std::string Rules = R"("groups": ["2"], "discrimination": ["none"], "rounds": [6], "search": ["3"], )"
                          R"("decay": ["0"], "shape": ["d"])";
// Kept apart from Rules so that a case can leave out or spoil the size or the radius alone.
const std::string World = R"("size": [40], "radius": [1])";

struct HandEdited {
    const char* name;
    std::string values;
    /// The lists that the record gives the plan, as the command line would; nothing where the
    /// record is refused.
    std::optional<std::vector<std::pair<SettingKey, std::vector<SettingValue>>>> lists;
};

class HandEditedRecords : public ::testing::TestWithParam<HandEdited> {};

// Both sides must agree on whether there is a record before either optional is used; a case that
// expects a refusal ends there.
TEST_P(HandEditedRecords, AreReadOrRefusedAsEveryVersionHasReadThem) {
    const auto record = SweepRecord::FromJson(Record(GetParam().values));
    ASSERT_EQ(record.has_value(), GetParam().lists.has_value());
    if (!record) return;
    // Groups, discrimination and shape are not given here, so the lists "2", "none" and "d" of the
    // record must equal the plan's defaults. A size of 40 means 40 rows by 40 columns.
    SweepPlan expected;
    expected.Give(SettingKey::Search, {SearchArea{3}});
    expected.Give(SettingKey::Rounds, {6});
    expected.Give(SettingKey::Decay, {Decay::Power0});
    expected.Give(SettingKey::Size, {std::pair{40, 40}});
    expected.Give(SettingKey::Radius, {1});
    // Given last, on top of the common lists: the case NumbersAsText adds agents 100 to them,
    // while AsWritten adds nothing.
    for (const auto& [key, list] : *GetParam().lists) expected.Give(key, list);
    expected.Replicates = 2;
    expected.Seed = 7;
    EXPECT_EQ(record->Plan, expected);
}

using Lists = std::vector<std::pair<SettingKey, std::vector<SettingValue>>>;

// Text and numbers are not interchangeable everywhere: "40" passes for a size and 3 for a search,
// but "6" is refused for rounds and 2 for groups. Null counts as not given for agents, density and
// shares, yet is refused for size. In GroupShares the shares start at the second entry, so {0, 60,
// 40, 0, 0} is 60/40.
INSTANTIATE_TEST_SUITE_P(
    Cases, HandEditedRecords,
    ::testing::Values(
        HandEdited{"AsWritten", Rules + ", " + World, Lists{}},
        HandEdited{"NumbersAsText", Rules + R"(, "size": ["40"], "radius": ["1"], "agents": ["100"])",
                   Lists{{SettingKey::Agents, {100}}}},
        HandEdited{"SearchAsANumber", R"("groups": ["2"], "discrimination": ["none"], "rounds": [6], "search": [3], )"
                                      R"("decay": ["0"], "shape": ["d"], )" + World,
                   Lists{}},
        HandEdited{"NullAgentsAndShares", Rules + ", " + World + R"(, "agents": null, "density": null, "shares": null)",
                   Lists{}},
        HandEdited{"ADensity", Rules + ", " + World + R"(, "density": ["0.5"])",
                   Lists{{SettingKey::Density, {DecimalFraction{5, 1}}}}},
        HandEdited{"Shares", Rules + ", " + World + R"(, "shares": ["60/40"])",
                   Lists{{SettingKey::Shares, {GroupShares{0, 60, 40, 0, 0}}}}},
        HandEdited{"RoundsAsText", R"("groups": ["2"], "discrimination": ["none"], "rounds": ["6"], "search": ["3"], )"
                                   R"("decay": ["0"], "shape": ["d"], )" + World,
                   std::nullopt},
        HandEdited{"AGroupAsANumber", R"("groups": [2], "discrimination": ["none"], "rounds": [6], "search": ["3"], )"
                                      R"("decay": ["0"], "shape": ["d"], )" + World,
                   std::nullopt},
        HandEdited{"NoRadius", Rules + R"(, "size": [40])", std::nullopt},
        HandEdited{"NullSize", Rules + R"(, "size": null, "radius": [1])", std::nullopt},
        HandEdited{"NoDecay", R"("groups": ["2"], "discrimination": ["none"], "rounds": [6], "search": ["3"], )"
                              R"("shape": ["d"], )" + World,
                   std::nullopt},
        HandEdited{"AnEmptyList", Rules + ", " + World + R"(, "shares": [])", std::nullopt},
        HandEdited{"NoAgents", Rules + ", " + World + R"(, "agents": [0])", std::nullopt},
        HandEdited{"MoreAgentsThanAnyWorldHolds", Rules + ", " + World + R"(, "agents": [2147483647])", std::nullopt},
        HandEdited{"AgentsAndADensity", Rules + ", " + World + R"(, "agents": [100], "density": ["0.5"])", std::nullopt},
        HandEdited{"ANegativeRadius", Rules + R"(, "size": [40], "radius": [-1])", std::nullopt},
        HandEdited{"AnUnknownLabel", R"("groups": ["2"], "discrimination": ["maybe"], "rounds": [6], "search": ["3"], )"
                                     R"("decay": ["0"], "shape": ["d"], )" + World,
                   std::nullopt}),
    [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace vantiro

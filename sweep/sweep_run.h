#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "sweep/sweep_plan.h"

namespace vantiro {

/// The columns of runs.csv for `plan`: the run, its settings, how it ended, the measures of its
/// final configuration and its world.
std::string RunsHeader(const SweepPlan& plan);

/// What one finished run of a sweep contributes: its row of runs.csv and its rows of
/// rounds.csv, each line ended.
struct SweepRunRows {
    std::string Run;
    std::string Rounds;
};

/// Carries out run `id` of `plan` on a fresh world. Between rounds it asks `stopRequested`
/// (when given); once that says yes, the run is abandoned and nothing is returned.
std::optional<SweepRunRows> ExecuteSweepRun(const SweepPlan& plan, int64_t id,
                                            const std::function<bool()>& stopRequested = nullptr);

}  // namespace vantiro

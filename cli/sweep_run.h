#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "sweep_plan.h"

namespace vantiro {

inline constexpr std::string_view RunsHeader =
    "run,point,replicate,seed,groups,discrimination,rounds,search,decay,shape,rounds_played,stop,"
    "similar,dissimilarity,information,isolation_1,isolation_2,isolation_3,isolation_4";

/// What one finished run of a sweep contributes: its row of runs.csv and its rows of
/// rounds.csv, each line ended.
struct SweepRunRows {
    std::string Run;
    std::string Rounds;
};

/// Carries out run `id` of `plan` on a fresh world.
SweepRunRows ExecuteSweepRun(const SweepPlan& plan, int64_t id);

}  // namespace vantiro

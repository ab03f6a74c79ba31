#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "sweep/sweep_plan.h"

namespace vantiro {

/// One finished run of a sweep, as its part file holds it and as a process sends it to
/// process 0. It carries what it claims to be, so that a part under the wrong name, a stale
/// one or a damaged one is never joined into the results.
struct RunRecord {
    int64_t Run = 0;
    uint32_t Seed = 0;
    /// The run's settings as runs.csv writes them, groups to shape, then its world.
    std::string Settings;
    /// Its line of runs.csv, then its lines of rounds.csv, each ended by '\n'.
    std::string Rows;

    /// The record of run `run` of `plan` with these rows.
    static RunRecord Of(const SweepPlan& plan, int64_t run, std::string rows);
    /// Whether this is run `run` of `plan`: the same number, seed and settings.
    bool IsRunOf(const SweepPlan& plan, int64_t run) const;
};

std::string EncodeRunRecord(const RunRecord& record);
/// The record in `bytes`, or nullopt when they hold no whole, intact one.
std::optional<RunRecord> DecodeRunRecord(std::string_view bytes);

}  // namespace vantiro

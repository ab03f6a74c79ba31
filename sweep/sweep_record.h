#pragma once

#include <optional>
#include <string>

#include "io/checksum.h"
#include "sweep/sweep_plan.h"

namespace vantiro {

/// The layout of a sweep's folder and of sweep.json; raised whenever either changes. Format 2
/// added the world: its lists in sweep.json and its columns in runs.csv.
inline constexpr int SweepFormat = 2;

/// The checksums of a finished sweep's results.
struct SweepResults {
    Checksum Runs;    ///< runs.csv
    Checksum Rounds;  ///< rounds.csv
};

/// What sweep.json holds: the sweep's plan, the program that wrote it and the generator it
/// used, and once the sweep is finished, the checksums of its results.
struct SweepRecord {
    /// 0 for a record of a program version that did not number its formats.
    int Format = SweepFormat;
    std::string Version;
    std::string Generator;
    SweepPlan Plan;
    std::optional<SweepResults> Results;

    /// The record written by this program for `plan`.
    static SweepRecord Of(const SweepPlan& plan);
    /// The record that `json` holds, or nullopt when it holds none that this program can read.
    static std::optional<SweepRecord> FromJson(const std::string& json);
    std::string ToJson() const;

    /// Whether both describe the same sweep: the same generator, and plans that make the same
    /// runs (SweepPlan::DifferenceFrom), however their lists were given.
    bool SameSweep(const SweepRecord& other) const {
        return !Plan.DifferenceFrom(other.Plan) && Generator == other.Generator;
    }
};

}  // namespace vantiro

#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "run_settings.h"

namespace vantiro {

/// The most runs one sweep may hold: its bookkeeping stays small and its first run starts
/// promptly even at this size.
inline constexpr int64_t MaxSweepRuns = 10'000'000;
/// The most replicates of one point.
inline constexpr int32_t MaxReplicates = 1'000'000;

/// A parameter sweep: every combination of the value lists (in the order of the fields, the
/// last varying fastest) is a point, and every point is run Replicates times. Replicate k of
/// every point uses the seed (Seed + k) mod 2^32.
struct SweepPlan {
    // One value each by default: the defaults of a run.
    std::vector<uint8_t> Groups{RunSettings{}.GroupCount};
    std::vector<bool> Discrimination{RunSettings{}.MinorityDiscrimination};
    std::vector<int32_t> Rounds{RunSettings{}.RoundLimit};
    std::vector<SearchArea> Search{RunSettings{}.Search};
    std::vector<Decay> Decays{RunSettings{}.DecayOption};
    std::vector<ImpactShape> Shapes{RunSettings{}.Shape};
    int32_t Replicates = 10;
    uint32_t Seed = 0;

    friend bool operator==(const SweepPlan&, const SweepPlan&) = default;

    /// Points times replicates, or nullopt when that exceeds MaxSweepRuns.
    std::optional<int64_t> RunCount() const;

    /// One run of the sweep; runs are numbered point * Replicates + replicate.
    struct Run {
        int64_t Id = 0;
        int64_t Point = 0;
        int32_t Replicate = 0;
        uint32_t Seed = 0;
        RunSettings Settings;

        /// The run's settings as runs.csv writes them: groups to shape, comma-separated.
        std::string SettingsColumns() const;
    };
    Run RunAt(int64_t id) const;
};

}  // namespace vantiro

#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "setting_labels.h"

namespace vantiro {

/// A parameter sweep: every combination of the value lists (in the order of the fields, the
/// last varying fastest) is a point, and every point is run Replicates times. Replicate k of
/// every point uses the seed (Seed + k) mod 2^32.
struct SweepPlan {
    std::vector<std::string> Groups{"2"};
    std::vector<std::string> Discrimination{"none"};
    std::vector<int32_t> Rounds{100};
    std::vector<std::string> Search{"9"};
    std::vector<std::string> Decay{"4"};
    std::vector<std::string> Shape{"d"};
    int32_t Replicates = 10;
    uint32_t Seed = 0;

    int64_t PointCount() const;
    int64_t RunCount() const { return PointCount() * Replicates; }

    /// One run of the sweep; runs are numbered point * Replicates + replicate.
    struct Run {
        int64_t Id = 0;
        int64_t Point = 0;
        int32_t Replicate = 0;
        uint32_t Seed = 0;
        SettingLabels Labels;
        int32_t Rounds = 0;
    };
    Run RunAt(int64_t id) const;

    /// The sweep's canonical form, as sweep.json holds it: the value lists, the replicates,
    /// the seed, the program's version and the generator.
    std::string CanonicalJson() const;
    /// The seed recorded in a canonical form; false when the text is not one.
    static bool RecordedSeed(const std::string& json, uint32_t& seed);
};

}  // namespace vantiro

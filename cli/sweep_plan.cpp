#include "sweep_plan.h"

#include <nlohmann/json.hpp>

namespace vantiro {

int64_t SweepPlan::PointCount() const {
    return static_cast<int64_t>(Groups.size()) * static_cast<int64_t>(Discrimination.size()) *
           static_cast<int64_t>(Rounds.size()) * static_cast<int64_t>(Search.size()) *
           static_cast<int64_t>(Decay.size()) * static_cast<int64_t>(Shape.size());
}

SweepPlan::Run SweepPlan::RunAt(int64_t id) const {
    Run run;
    run.Id = id;
    run.Point = id / Replicates;
    run.Replicate = static_cast<int32_t>(id % Replicates);
    run.Seed = Seed + static_cast<uint32_t>(run.Replicate);  // wraps modulo 2^32
    // The last list varies fastest.
    int64_t rest = run.Point;
    auto take = [&rest](const auto& values) {
        const auto size = static_cast<int64_t>(values.size());
        const auto& value = values[static_cast<std::size_t>(rest % size)];
        rest /= size;
        return value;
    };
    run.Labels.Shape = take(Shape);
    run.Labels.Decay = take(Decay);
    run.Labels.Search = take(Search);
    run.Rounds = take(Rounds);
    run.Labels.Discrimination = take(Discrimination);
    run.Labels.Groups = take(Groups);
    return run;
}

std::string SweepPlan::CanonicalJson() const {
    const nlohmann::json canonical = {
        {"values",
         {{"groups", Groups},
          {"discrimination", Discrimination},
          {"rounds", Rounds},
          {"search", Search},
          {"decay", Decay},
          {"shape", Shape}}},
        {"replicates", Replicates},
        {"seed", Seed},
        {"version", VANTIRO_VERSION},
        {"generator",
         "std::mt19937 seeded by seed(S); integers in [0, n) by Lemire's multiply-shift with rejection on "
         "32-bit outputs; reals in [0, 1) as one output times 2^-32"}};
    return canonical.dump(2) + "\n";
}

bool SweepPlan::RecordedSeed(const std::string& json, uint32_t& seed) {
    const nlohmann::json parsed = nlohmann::json::parse(json, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object() || !parsed.contains("seed") ||
        !parsed["seed"].is_number_unsigned()) {
        return false;
    }
    seed = parsed["seed"].get<uint32_t>();
    return true;
}

}  // namespace vantiro

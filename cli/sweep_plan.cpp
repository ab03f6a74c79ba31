#include "sweep_plan.h"

namespace vantiro {

std::optional<int64_t> SweepPlan::RunCount() const {
    int64_t runs = Replicates;
    for (const std::size_t size : {Groups.size(), Discrimination.size(), Rounds.size(), Search.size(),
                                   Decay.size(), Shape.size()}) {
        // Lists long enough to overflow would be refused anyway: stop at the limit.
        if (size == 0 || static_cast<uint64_t>(size) > static_cast<uint64_t>(MaxSweepRuns) ||
            __builtin_mul_overflow(runs, static_cast<int64_t>(size), &runs) || runs > MaxSweepRuns) {
            return std::nullopt;
        }
    }
    if (runs < 1 || runs > MaxSweepRuns) return std::nullopt;
    return runs;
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

std::string SweepPlan::Run::SettingsColumns() const {
    std::string columns = Labels.Groups;
    for (const std::string& column :
         {Labels.Discrimination, std::to_string(Rounds), Labels.Search, Labels.Decay, Labels.Shape}) {
        columns.append(",").append(column);
    }
    return columns;
}

}  // namespace vantiro

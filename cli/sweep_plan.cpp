/*
 * Numbers the runs of a sweep without storing them: RunCount bounds the numbering and RunAt
 * computes any run from its id alone. RunAt divides by Replicates and by the list sizes, so it
 * needs a plan for which RunCount gives a value.
 */
#include "sweep_plan.h"

#include "setting_choices.h"

namespace vantiro {

std::optional<int64_t> SweepPlan::RunCount() const {
    int64_t runs = Replicates;
    for (const std::size_t size : {Groups.size(), Discrimination.size(), Rounds.size(), Search.size(),
                                   Decays.size(), Shapes.size()}) {
        // Lists long enough to overflow would be refused anyway: stop at the limit.
        if (size == 0 || static_cast<uint64_t>(size) > static_cast<uint64_t>(MaxSweepRuns) ||
            __builtin_mul_overflow(runs, static_cast<int64_t>(size), &runs) || runs > MaxSweepRuns) {
            return std::nullopt;
        }
    }
    // A Replicates of zero or less passes through the loop, as its product never exceeds the
    // limit, and is refused here.
    if (runs < 1 || runs > MaxSweepRuns) return std::nullopt;
    return runs;
}

// With 10 replicates, id 37 is replicate 7 of point 3. If there are 2 shapes and 3 decays, point 3
// takes shape 3 % 2 = 1, then decay 1 % 3 = 1, and index 0 of the remaining lists.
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
    // The lists are taken from last to first. Another order would give the ids other settings, and
    // parts already saved under those ids would no longer fit.
    RunSettings& settings = run.Settings;
    settings.Shape = take(Shapes);
    settings.DecayOption = take(Decays);
    settings.Search = take(Search);
    settings.RoundLimit = take(Rounds);
    settings.MinorityDiscrimination = take(Discrimination);
    settings.GroupCount = take(Groups);
    return run;
}

std::string SweepPlan::Run::SettingsColumns() const {
    std::string columns(LabelOf(GroupChoices, Settings.GroupCount));
    columns.append(",").append(LabelOf(DiscriminationChoices, Settings.MinorityDiscrimination));
    columns.append(",").append(std::to_string(Settings.RoundLimit));
    columns.append(",").append(SearchLabel(Settings.Search));
    columns.append(",").append(LabelOf(DecayChoices, Settings.DecayOption));
    columns.append(",").append(LabelOf(ShapeChoices, Settings.Shape));
    return columns;
}

}  // namespace vantiro

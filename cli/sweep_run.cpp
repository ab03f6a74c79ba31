/*
 * Plays one run of a sweep and turns it into CSV text. The plan gives the run's settings and seed,
 * and the recorder's callback adds a line for each metrics report and keeps the latest. That
 * report and the final world then fill the summary line.
 */
#include "sweep_run.h"

#include <memory>

#include "round_metrics.h"
#include "run_driver.h"

namespace vantiro {
namespace {

/// Why the run ended: the first stop rule that holds after its last round.
const char* StopReason(const WorldState& world, int32_t roundsPlayed) {
    // A world with one group left is reported as that even if nothing moved. Otherwise a world
    // without moves gives "round limit" after four rounds and "no moves" after five.
    for (int g = 1; g <= 16; ++g) {
        if (world.GroupCounts[g] == AgentCount) return "one group";
    }
    if (roundsPlayed >= 5 && world.MoveHistory[1] + world.MoveHistory[2] == 0) return "no moves";
    return "round limit";
}

}  // namespace

SweepRunRows ExecuteSweepRun(const SweepPlan& plan, int64_t id) {
    const SweepPlan::Run run = plan.RunAt(id);
    const RunSettings settings = ToRunSettings(run.Labels, run.Rounds);
    const std::string runColumn = std::to_string(id) + ",";

    // The recorder's callback refers to `rows` and `last`, so both are declared before it and
    // outlive it.
    SweepRunRows rows;
    RoundMetrics last;
    RunDisplay silent;
    MetricsRecorder recorder(silent, [&](const RoundMetrics& metrics) {
        rows.Rounds.append(runColumn).append(MetricsRow(metrics)).push_back('\n');
        last = metrics;
    });
    auto world = std::make_unique<WorldState>();
    MersenneSource random(run.Seed);
    ExecuteRun(settings, recorder, *world, random);

    const SettingLabels& labels = run.Labels;
    rows.Run = runColumn;
    // The order is that of RunsHeader from point to stop. Each value brings its own comma, so the
    // measures can follow directly.
    for (const std::string& column :
         {std::to_string(run.Point), std::to_string(run.Replicate), std::to_string(run.Seed), labels.Groups,
          labels.Discrimination, std::to_string(run.Rounds), labels.Search, labels.Decay, labels.Shape,
          std::to_string(last.Round), std::string(StopReason(*world, last.Round))}) {
        rows.Run.append(column).push_back(',');
    }
    rows.Run.append(MeasuresColumns(last.Measures, last.GroupCount)).push_back('\n');
    return rows;
}

}  // namespace vantiro

/*
 * Plays one run of a sweep and turns it into CSV text. RunsHeader and ExecuteSweepRun lay out the
 * same columns in the same order, so a change to one needs the same change in the other. Rows
 * gather in memory as the run plays and are handed over only once it has finished.
 */
#include "sweep/sweep_run.h"

#include <utility>

#include "model/round_measures.h"
#include "sweep/sweep_plan.h"
#include "model/recorded_run.h"
#include "model/run_driver.h"

namespace vantiro {

std::string RunsHeader(const SweepPlan& plan) {
    return "run,point,replicate,seed," + plan.ColumnsHeader(false) + ",rounds_played,stop," +
           MeasuresHeader(MeasureFields::MeasuresOnly) + "," + plan.ColumnsHeader(true);
}

std::optional<SweepRunRows> ExecuteSweepRun(const SweepPlan& plan, int64_t id,
                                            const std::function<bool()>& stopRequested) {
    const SweepPlan::Run run = plan.RunAt(id);
    const std::string runColumn = std::to_string(id) + ",";

    SweepRunRows rows;
    RoundMeasures last;
    RunRecords records;
    // The callback writes to `rows` and `last` by reference, so both are declared before `played`
    // and outlive it.
    records.Measures = [&](const RoundMeasures& metrics) {
        rows.Rounds.append(runColumn).append(MeasuresRow(metrics)).push_back('\n');
        last = metrics;
    };
    RecordedRun played(run.Settings, run.Seed, std::move(records));
    played.Start();
    while (!played.Driver().Finished()) {
        // Asked before each round, never within one; giving up drops the rows gathered so far.
        if (stopRequested && stopRequested()) return std::nullopt;
        played.PlayRound();
    }
    const RunOutcome outcome = played.Driver().Outcome();

    rows.Run = runColumn;
    for (const std::string& column : {std::to_string(run.Point), std::to_string(run.Replicate), std::to_string(run.Seed),
                                      plan.Columns(run, false), std::to_string(outcome.RoundsPlayed),
                                      std::string(StopReasonText(outcome.Reason))}) {
        rows.Run.append(column).push_back(',');
    }
    rows.Run.append(MeasuresRow(last, MeasureFields::MeasuresOnly)).append(",").append(plan.Columns(run, true)).push_back('\n');
    return rows;
}

}  // namespace vantiro

/*
 * Builds the record of a finished run from the plan, checks a record against a plan, and converts
 * it to and from a frame. Decoding proves only that a record is well formed; whether it belongs to
 * the sweep at hand is for IsRunOf, which a caller asks afterwards.
 */
#include "sweep/run_record.h"

#include <algorithm>
#include <limits>

#include "model/decimal_number.h"
#include "sweep/sweep_frame.h"

namespace vantiro {
namespace {
constexpr std::string_view Kind = "run";
}

RunRecord RunRecord::Of(const SweepPlan& plan, int64_t run, std::string rows) {
    const SweepPlan::Run planned = plan.RunAt(run);
    return {run, planned.Seed, plan.Columns(planned, false) + "," + plan.Columns(planned, true), std::move(rows)};
}

bool RunRecord::IsRunOf(const SweepPlan& plan, int64_t run) const {
    const SweepPlan::Run planned = plan.RunAt(run);
    // Settings must be joined exactly as Of joins them, or every saved part would be taken for
    // another sweep's. Rows are not compared.
    return Run == run && Seed == planned.Seed && Settings == plan.Columns(planned, false) + "," + plan.Columns(planned, true);
}

std::string EncodeRunRecord(const RunRecord& record) {
    const auto rows = std::count(record.Rows.begin(), record.Rows.end(), '\n');
    return EncodeFrame({std::string(Kind),
                        {{"run", std::to_string(record.Run)},
                         {"seed", std::to_string(record.Seed)},
                         {"settings", record.Settings},
                         {"rows", std::to_string(rows)}},
                        record.Rows});
}

std::optional<RunRecord> DecodeRunRecord(std::string_view bytes) {
    const std::optional<Frame> frame = DecodeFrame(bytes);
    // Exactly four fields, so a frame with an extra one is refused even when the four known names
    // are there.
    if (!frame || frame->Kind != Kind || frame->Fields.size() != 4) return std::nullopt;
    const auto run = frame->Field("run"), seed = frame->Field("seed"), settings = frame->Field("settings"),
               rows = frame->Field("rows");
    if (!run || !seed || !settings || !rows) return std::nullopt;
    // Runs count from 0, so the highest number is one below the cap on their count.
    const auto runNumber = ParseDecimal(*run, 0, MaxSweepRuns - 1);
    const auto seedNumber = ParseDecimal(*seed, 0, std::numeric_limits<uint32_t>::max());
    // Each row takes at least its newline, so there cannot be more rows than bytes. An empty
    // payload leaves the range 1 to 0, which no number meets, and so payload.back() below is not
    // reached on an empty string.
    const auto rowCount = ParseDecimal(*rows, 1, frame->Payload.size());
    const std::string& payload = frame->Payload;
    // Every row is whole: the payload ends a line, and holds as many as the frame says.
    if (!runNumber || !seedNumber || !rowCount || payload.back() != '\n' ||
        static_cast<uint64_t>(std::count(payload.begin(), payload.end(), '\n')) != *rowCount) {
        return std::nullopt;
    }
    return RunRecord{static_cast<int64_t>(*runNumber), static_cast<uint32_t>(*seedNumber), std::string(*settings),
                     payload};
}

}  // namespace vantiro

/*
 * Turns what the processes of a sweep tell each other into frames and back. Each message has a
 * kind, fields of decimal or flag text, and a payload for the bulky part: the saved set, the start
 * map, a plan or a problem. The decoders return nullopt unless the kind matches and each field
 * they need is present and in range, so a caller gets a whole message or none. Readiness has no
 * decoder of its own: DisagreementOf unpacks those frames and weighs them against process 0's
 * plan.
 */
#include "sweep/process_messages.h"

#include <limits>

#include "model/decimal_number.h"
#include "sweep/sweep_frame.h"
#include "sweep/sweep_record.h"

namespace vantiro {

std::string EncodeDecision(const Decision& decision) {
    // The count travels beside the bytes because the set is written in whole 64-bit words: 70 runs
    // and 100 runs both give 16 bytes.
    return EncodeFrame({"decision",
                        {{"verdict", std::to_string(decision.Verdict)},
                         {"finished", decision.Finished ? "1" : "0"},
                         {"seed", std::to_string(decision.Seed)},
                         {"runs", std::to_string(decision.Saved.Count())}},
                        decision.Saved.Bytes()});
}

std::optional<Decision> DecodeDecision(const std::string& bytes) {
    const auto frame = DecodeFrame(bytes);
    if (!frame || frame->Kind != "decision") return std::nullopt;
    const auto verdict = frame->Field("verdict"), finished = frame->Field("finished"), seed = frame->Field("seed"),
               runs = frame->Field("runs");
    if (!verdict || !finished || !seed || !runs) return std::nullopt;
    // The upper bound of 2 guards the cast to ExitStatus below; a further status would need it
    // raised here and in DecodeStartNews.
    const auto verdictValue = ParseDecimal(*verdict, 0, 2), finishedValue = ParseDecimal(*finished, 0, 1),
               seedValue = ParseDecimal(*seed, 0, std::numeric_limits<uint32_t>::max()),
               runCount = ParseDecimal(*runs, 0, MaxSweepRuns);
    Decision decision;
    // The order matters: runCount is dereferenced only once it is known to hold a value. Its cap
    // also bounds the memory FromBytes takes before it compares the payload's length.
    if (!verdictValue || !finishedValue || !seedValue || !runCount ||
        !RunSet::FromBytes(static_cast<int64_t>(*runCount), frame->Payload, decision.Saved)) {
        return std::nullopt;
    }
    decision.Verdict = static_cast<ExitStatus>(*verdictValue);
    decision.Finished = *finishedValue == 1;
    decision.Seed = static_cast<uint32_t>(*seedValue);
    return decision;
}

std::string EncodeStartNews(const StartNews& news) {
    return EncodeFrame({"start",
                        {{"ends", news.Ends ? "1" : "0"},
                         {"verdict", std::to_string(news.Verdict)},
                         {"stopped", news.Stopped ? "1" : "0"}},
                        news.MapBytes});
}

std::optional<StartNews> DecodeStartNews(const std::string& bytes) {
    const auto frame = DecodeFrame(bytes);
    if (!frame || frame->Kind != "start") return std::nullopt;
    const auto ends = frame->Field("ends"), verdict = frame->Field("verdict"), stopped = frame->Field("stopped");
    // A missing field becomes nullopt just as a bad number does, so one test below covers both.
    const auto endsValue = ends ? ParseDecimal(*ends, 0, 1) : std::nullopt;
    const auto verdictValue = verdict ? ParseDecimal(*verdict, 0, 2) : std::nullopt;
    const auto stoppedValue = stopped ? ParseDecimal(*stopped, 0, 1) : std::nullopt;
    if (!endsValue || !verdictValue || !stoppedValue) return std::nullopt;
    // The values follow the order in which StartNews declares its members.
    return StartNews{*endsValue == 1, static_cast<ExitStatus>(*verdictValue), frame->Payload, *stoppedValue == 1};
}

std::string EncodeReadiness(const std::optional<std::string>& problem, const SweepPlan& plan, bool compared) {
    // The payload depends on "fits": the problem's text after 0, the plan's JSON, if compared,
    // after 1.
    if (problem) return EncodeFrame({"ready", {{"fits", "0"}}, *problem});
    return EncodeFrame({"ready", {{"fits", "1"}}, compared ? SweepRecord::Of(plan).ToJson() : std::string()});
}

std::optional<ExitStatus> DisagreementOf(const std::vector<std::string>& reports, const SweepPlan& plan,
                                         const std::string& speaker, std::ostream& notes) {
    const std::string where = " of " + std::to_string(reports.size());
    std::vector<std::string> differences;
    // Rank 0 is skipped, since `plan` stands for it; a lone report therefore gives no
    // disagreement.
    for (std::size_t rank = 1; rank < reports.size(); ++rank) {
        const auto frame = DecodeFrame(reports[rank]);
        const auto fits = frame && frame->Kind == "ready" ? frame->Field("fits") : std::nullopt;
        std::optional<SweepRecord> theirs;
        if (fits == "1") theirs = SweepRecord::FromJson(frame->Payload);
        // An unreadable frame, another kind, a missing or odd "fits" and a plan that does not
        // parse all end here, because an empty optional also differs from "0".
        if (fits != "0" && !theirs) {
            notes << speaker << ": process " << rank << " sent a damaged message about its options\n";
            return Refused;
        }
        if (fits == "0") {
            notes << speaker << ": process " << rank << where << ": " << frame->Payload << "\n";
            return Refused;
        }
        // Every process takes process 0's seed.
        theirs->Plan.Seed = plan.Seed;
        if (const auto difference = plan.DifferenceFrom(theirs->Plan)) {
            differences.push_back(speaker + ": the options differ: process " + std::to_string(rank) + where + " has " +
                                  difference->There + ", process 0 " + difference->Here +
                                  "; the sweep is process 0's, and process 0 makes again each run of another sweep that "
                                  "process sends (give every process the same options)\n");
        }
    }
    // Held back until every report is read, so a refusal at a later rank prints its own reason
    // without these notes.
    for (const std::string& note : differences) notes << note;
    return std::nullopt;
}

}  // namespace vantiro

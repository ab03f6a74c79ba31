#pragma once

#include <cstdint>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "io/exit_status.h"
#include "sweep/run_set.h"
#include "sweep/sweep_plan.h"

namespace vantiro {

// What the processes of a sweep on a cluster tell each other, each message a checked frame
// (sweep_frame.h), so that a damaged one is found and not believed.

/// What process 0 tells the others before any run: whether to run, with which seed, and which
/// runs are saved already.
struct Decision {
    ExitStatus Verdict = Success;
    bool Finished = false;
    uint32_t Seed = 0;
    RunSet Saved;
};
std::string EncodeDecision(const Decision& decision);
std::optional<Decision> DecodeDecision(const std::string& bytes);

/// What process 0 tells the others first: the start map's bytes, or that the sweep ends here
/// with `Verdict`, or (`Stopped`) as one asked to stop, while it waited for the map.
struct StartNews {
    bool Ends = false;
    ExitStatus Verdict = Success;
    std::string MapBytes;
    bool Stopped = false;
};
std::string EncodeStartNews(const StartNews& news);
std::optional<StartNews> DecodeStartNews(const std::string& bytes);

/// What a process tells process 0 once it has the start map: why its options do not fit it,
/// or the runs they make (its plan as sweep.json records it), when there are others to compare.
std::string EncodeReadiness(const std::optional<std::string>& problem, const SweepPlan& plan, bool compared);

/// On process 0, from every process's readiness in rank order: Refused when another's options
/// do not fit the start map, saying why and for which. Options that fit but make other runs
/// than process 0's are named in a note: process 0 makes those runs itself.
std::optional<ExitStatus> DisagreementOf(const std::vector<std::string>& reports, const SweepPlan& plan,
                                         const std::string& speaker, std::ostream& notes);

}  // namespace vantiro

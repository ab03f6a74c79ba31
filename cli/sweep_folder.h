#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "sweep_plan.h"
#include "sweep_run.h"

namespace vantiro {

/// The --out folder of a sweep. Each finished run is saved at once in a file of its own under
/// parts/, so that a sweep killed at any moment loses only the runs in progress; when every
/// run is saved, the parts are joined, in run order, into runs.csv and rounds.csv. sweep.json
/// records the sweep, so that running it again into the same folder resumes it.
class SweepFolder {
public:
    /// Takes `path` for `plan`: a new or empty folder, or one holding this same sweep, whose
    /// recorded seed `plan` takes when `seedGiven` is false. Any other folder is refused and
    /// left as it is; false then, with the reason in `error`.
    bool Open(const std::string& path, SweepPlan& plan, bool seedGiven, std::string& error);

    /// The runs not saved yet, in run order.
    std::vector<int64_t> PendingRuns() const;
    /// Saves the rows of run `id`; safe to call from several threads for different runs.
    bool SaveRun(int64_t id, const SweepRunRows& rows, std::string& error) const;
    /// Joins the saved runs into runs.csv and rounds.csv, then removes the parts.
    bool Finish(std::string& error) const;

private:
    std::filesystem::path PartPath(int64_t id) const;
    bool Complete() const;

    std::filesystem::path folder_;
    int64_t runCount_ = 0;
};

}  // namespace vantiro

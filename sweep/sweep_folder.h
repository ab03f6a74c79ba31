#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <iosfwd>
#include <set>
#include <string>

#include "io/anonymous_file.h"
#include "io/exit_status.h"
#include "sweep/run_record.h"
#include "sweep/run_set.h"
#include "sweep/sweep_plan.h"
#include "sweep/sweep_record.h"

namespace vantiro {

/// The --out folder of a sweep, held by one sweep at a time.
///
/// While the sweep runs, each finished run is saved at once in a part file of its own in a
/// hidden working folder, so that a sweep killed at any moment loses only the runs in
/// progress. When every run is saved, the parts are checked and joined, in run order, into
/// runs.csv and rounds.csv; sweep.json then records their checksums and the working folder
/// goes. A finished folder holds exactly runs.csv, rounds.csv and sweep.json, beside whatever
/// the user put there. Everything is done through the descriptor of the folder it locked, so a
/// folder renamed meanwhile is still the one it works on. Its files are made in the working
/// folder and renamed into place, so that what a kill leaves on the way, on any file system,
/// lies where a resumed sweep clears it.
class SweepFolder {
public:
    /// `creation` chooses how its files are made before they get their names (see
    /// AnonymousFile).
    explicit SweepFolder(AnonymousFile::Creation creation = AnonymousFile::Creation::UnnamedWhereSupported)
        : creation_(creation) {}
    ~SweepFolder();
    SweepFolder(const SweepFolder&) = delete;
    SweepFolder& operator=(const SweepFolder&) = delete;

    /// Takes `path` for `plan` and holds it until this object goes: a missing or empty folder,
    /// or one holding this same sweep, whose recorded seed `plan` takes when `seedGiven` is
    /// false; missing folders are made, and go again when the sweep is refused. Refused, and
    /// left exactly as it is: a folder that is held by another sweep, cannot be listed or
    /// written, is foreign, holds a different sweep or an unfinished one of another version.
    /// Failed: a finished result that no longer matches its checksum, or one of the earliest
    /// format, which records no checksums. Both say why in `error`. A saved run found damaged
    /// is noted on `notes`, and run again.
    ExitStatus Open(const std::string& path, SweepPlan& plan, bool seedGiven, std::ostream& notes, std::string& error);

    /// The sweep's results are complete and verified: nothing is left to do.
    bool Finished() const { return finished_; }
    /// The runs whose parts are saved.
    const RunSet& Saved() const { return saved_; }

    /// Saves `record` in its part file; safe to call from several threads for different runs.
    bool SaveRun(const RunRecord& record, std::string& error) const;

    enum class JoinEnd { Joined, Damaged, Stopped, Failed };
    /// Joins the saved runs into runs.csv and rounds.csv and records their checksums. A part
    /// that is missing or fails its checks is never joined: it is noted on `notes`, removed
    /// from Saved() and the join ends Damaged, for those runs to be carried out again. Between
    /// parts it asks `stopRequested`.
    JoinEnd Join(const SweepPlan& plan, const std::function<bool()>& stopRequested, std::ostream& notes,
                 std::string& error);

private:
    ExitStatus OpenLocked(SweepPlan& plan, bool seedGiven, std::ostream& notes, std::string& error);
    ExitStatus OpenWorkingFolder(bool fresh, std::string& error);
    /// Whether `names`, the folder's, are only the working folder of a new sweep killed before
    /// its sweep.json got its name: nothing in it but hidden names.
    bool HoldsOnlyAnAbandonedStart(const std::set<std::string>& names) const;
    ExitStatus VerifyResults(const SweepResults& results, bool& missing, std::string& error) const;
    bool WriteRecord(const SweepRecord& record, bool replace, std::string& error) const;
    void RemoveWorkingFolder(bool onlyOurs);

    AnonymousFile::Creation creation_;
    std::filesystem::path path_;
    int folder_ = -1;
    int working_ = -1;
    bool finished_ = false;
    RunSet saved_;
};

}  // namespace vantiro

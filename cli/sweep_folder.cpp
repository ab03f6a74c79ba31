/*
 * Keeps the state of a sweep on disk, where the files present are the whole account of its
 * progress. Open has to come first, since it sets the path and run count the other methods read.
 * PendingRuns then lists the runs without a part file, SaveRun adds those files one at a time, and
 * Finish joins them once none is pending. A finished folder is one with both CSV files and no
 * parts/.
 */
#include "sweep_folder.h"

#include <fstream>
#include <sstream>

#include "pending_file.h"
#include "round_metrics.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

bool ReadFile(const fs::path& path, std::string& content) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream buffer;
    buffer << in.rdbuf();
    content = buffer.str();
    return static_cast<bool>(in) || in.eof();
}

bool WriteFile(const fs::path& path, const std::string& content, std::string& error) {
    PendingFile file;
    return file.Open(path.string(), error) && file.Commit(content, error);
}

/// A temporary file that a sweep killed while writing sweep.json, runs.csv or rounds.csv
/// leaves behind (each is written beside its place, then renamed into it).
bool IsLeftover(const fs::path& path) {
    const std::string name = path.filename().string();
    for (const char* prefix : {".sweep.json.", ".runs.csv.", ".rounds.csv."}) {
        if (name.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

/// True when the folder is missing or holds nothing but leftovers.
bool HoldsNothing(const fs::path& folder) {
    // With an error code, a missing folder gives an empty loop in place of an exception, and so
    // counts as holding nothing.
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (!IsLeftover(entry.path())) return false;
    }
    return true;
}

void RemoveLeftovers(const fs::path& folder) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec)) {
        if (IsLeftover(entry.path())) fs::remove(entry.path(), ec);
    }
}

}  // namespace

bool SweepFolder::Open(const std::string& path, SweepPlan& plan, bool seedGiven, std::string& error) {
    folder_ = path;
    const fs::path record = folder_ / "sweep.json";
    std::error_code ec;
    if (fs::exists(folder_, ec) && !fs::is_directory(folder_, ec)) {
        error = "'" + path + "' is not a folder";
        return false;
    }
    if (!HoldsNothing(folder_)) {
        std::string recorded;
        uint32_t recordedSeed = 0;
        if (!ReadFile(record, recorded) || !SweepPlan::RecordedSeed(recorded, recordedSeed)) {
            error = "'" + path + "' is not empty and holds no sweep; name a new or empty folder";
            return false;
        }
        // Taken before the comparison, because the recorded text includes the seed and would
        // otherwise match only by chance.
        if (!seedGiven) plan.Seed = recordedSeed;
        if (recorded != plan.CanonicalJson()) {
            error = "'" + path + "' holds a different sweep; name a new or empty folder, or repeat that sweep to resume it";
            return false;
        }
    } else {
        fs::create_directories(folder_, ec);
        if (ec) {
            error = "cannot create '" + path + "': " + ec.message();
            return false;
        }
        if (!WriteFile(record, plan.CanonicalJson(), error)) return false;
    }
    // Only an accepted folder gets this far, so a refused one keeps even its leftovers.
    RemoveLeftovers(folder_);
    runCount_ = plan.RunCount();
    // Creating parts/ in a finished folder would make Complete() false and set its runs pending
    // again.
    if (!Complete()) {
        fs::create_directories(folder_ / "parts", ec);
        if (ec) {
            error = "cannot create '" + (folder_ / "parts").string() + "': " + ec.message();
            return false;
        }
    }
    return true;
}

bool SweepFolder::Complete() const {
    std::error_code ec;
    return fs::exists(folder_ / "runs.csv", ec) && fs::exists(folder_ / "rounds.csv", ec) &&
           !fs::exists(folder_ / "parts", ec);
}

fs::path SweepFolder::PartPath(int64_t id) const { return folder_ / "parts" / ("run-" + std::to_string(id) + ".csv"); }

std::vector<int64_t> SweepFolder::PendingRuns() const {
    std::vector<int64_t> pending;
    if (Complete()) return pending;
    std::error_code ec;
    for (int64_t id = 0; id < runCount_; ++id) {
        // The existence of the part is what marks a run as saved; its content is not looked at
        // here.
        if (!fs::exists(PartPath(id), ec)) pending.push_back(id);
    }
    return pending;
}

// Finish splits each part at its first newline, so rows.Run has to be exactly one line and end
// with a newline.
bool SweepFolder::SaveRun(int64_t id, const SweepRunRows& rows, std::string& error) const {
    return WriteFile(PartPath(id), rows.Run + rows.Rounds, error);
}

bool SweepFolder::Finish(std::string& error) const {
    if (Complete()) return true;
    std::string runs = std::string(RunsHeader) + "\n";
    std::string rounds = "run," + std::string(MetricsHeader) + "\n";
    for (int64_t id = 0; id < runCount_; ++id) {
        std::string part;
        if (!ReadFile(PartPath(id), part)) {
            error = "cannot read '" + PartPath(id).string() + "'";
            return false;
        }
        // For a part "a\nb\nc\n" the newline is found at 1, so firstLineEnd is 2: "a\n" goes to
        // runs.csv and "b\nc\n" to rounds.csv.
        const std::size_t firstLineEnd = part.find('\n') + 1;
        runs.append(part, 0, firstLineEnd);
        rounds.append(part, firstLineEnd);
    }
    if (!WriteFile(folder_ / "runs.csv", runs, error) || !WriteFile(folder_ / "rounds.csv", rounds, error)) {
        return false;
    }
    // The parts go last. A sweep killed before this point still has parts/, so Complete() stays
    // false and the next Finish writes both files again.
    std::error_code ec;
    fs::remove_all(folder_ / "parts", ec);
    return true;
}

}  // namespace vantiro

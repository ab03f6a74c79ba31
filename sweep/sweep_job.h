#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>

#include "io/anonymous_file.h"
#include "io/exit_status.h"
#include "sweep/sweep_cluster.h"
#include "sweep/sweep_plan.h"
#include "sweep/sweep_run.h"

namespace vantiro {

/// What a sweep takes from the system, so that a test can make it fail where the system
/// seldom does.
struct SweepSystem {
    /// Starts a worker thread running `work`; throws std::system_error, as std::jthread does,
    /// when no thread can be started.
    std::function<std::jthread(std::function<void()> work)> StartWorker = [](std::function<void()> work) {
        return std::jthread(std::move(work));
    };
    /// Carries out one run, as ExecuteSweepRun does; throws std::bad_alloc when the run cannot
    /// get its memory.
    std::function<std::optional<SweepRunRows>(const SweepPlan& plan, int64_t id, const std::function<bool()>& stopRequested)>
        CarryOutRun = ExecuteSweepRun;
    /// How the sweep's files are made before they get their names (see AnonymousFile).
    AnonymousFile::Creation Creation = AnonymousFile::Creation::UnnamedWhereSupported;
};

/// The most runs at once in one process that a sweep's front end takes.
inline constexpr int MaxJobs = 4096;

/// A sweep as its front end has read it: vantiro-sweep from its command line, the Python
/// module from its arguments. Both hand it to CarryOutSweep, so that a folder written by one is
/// the folder the other would write, and resumes in either.
struct SweepJob {
    SweepPlan Plan;
    /// Absent: a resumed sweep keeps its recorded seed, a new one takes one from the clock.
    std::optional<uint32_t> Seed;
    /// Runs at once in this process.
    int Jobs = 1;
    /// The folder that holds the results and resumes them.
    std::string Out;
    /// The start map's file, read by process 0 alone and sent to the others.
    std::optional<std::string> StartFile;
    /// Whether the groups were given, which a start map then must agree with.
    bool GroupsGiven = false;
};

/// Why `job` cannot be swept as its front end gave it: more runs than MaxSweepRuns, or (without
/// a start map, whose worlds are checked once it is read) the first point whose settings do not
/// fit. Settings are named as `word` names them, the replicates as `replicates` does.
std::optional<std::string> JobProblem(const SweepJob& job, const SettingWording& word, std::string_view replicates);

/// How a sweep ended. Stopped: asked to stop, every saved run kept for a resume.
enum class SweepEnd { Done, Stopped, Refused, Failed };

/// How a sweep tells its user what it does: messages on `Notes`, each begun with `Speaker` and
/// ": ", from process 0 only; and, when given, how far it is, called from the calling thread of
/// process 0 between runs and once more with `last` when the runs are over.
struct SweepVoice {
    std::string_view Speaker;
    std::ostream& Notes;
    std::function<void(int64_t done, int64_t total, bool last)> Progress;
};

/// Reads the start map's file `name`, keeping its `bytes`, and makes it the start of every run
/// of `plan`, whose groups it fixes; the message when it cannot be, naming the option.
std::optional<std::string> TakeStartMap(const std::string& name, bool groupsGiven, SweepPlan& plan, std::string& bytes);

/// Carries out `job` on `cluster`: process 0 reads the start map and sends it to the others,
/// which check their options against it; once all of them fit (a process that does not refuses
/// the sweep, and one whose options make other runs is named in a note), process 0 settles the
/// seed and the folder, every process runs its share of the pending runs, and process 0 saves
/// them, making again any that another sent of another sweep, and joins them into the
/// folder's results. Before each run it asks `stopRequested`; once that says yes, the
/// runs in progress end, every saved run stays and the sweep ends Stopped. `refusal`, given
/// when the processes could not agree on what to do, ends every process with it and opens
/// nothing. When fewer worker threads start than `job.Jobs`, it says so and goes on with those,
/// or with the calling thread alone. A new sweep without a seed says the one it took.
SweepEnd CarryOutSweep(SweepJob& job, SweepCluster& cluster, const SweepVoice& voice,
                       const std::function<bool()>& stopRequested, const SweepSystem& system = {},
                       std::optional<ExitStatus> refusal = std::nullopt);

}  // namespace vantiro

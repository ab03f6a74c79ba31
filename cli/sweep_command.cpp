#include "sweep_command.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <deque>
#include <limits>
#include <mutex>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "command_options.h"
#include "decimal_number.h"
#include "exit_status.h"
#include "random_source.h"
#include "run_record.h"
#include "sweep_folder.h"
#include "sweep_frame.h"
#include "sweep_plan.h"
#include "sweep_run.h"
#include "setting_text.h"
#include "world_options.h"

namespace vantiro {
namespace {

using Clock = std::chrono::steady_clock;

/// "runs done / total, elapsed, estimated time left" on one terminal line, redrawn in place.
class Progress {
public:
    Progress(int64_t total, int64_t alreadyDone, bool wanted)
        : total_(total), done_(alreadyDone), startedAt_(alreadyDone), enabled_(wanted && ::isatty(STDERR_FILENO) == 1) {}

    void RunDone() { ++done_; }
    void Show(bool last = false) {
        if (!enabled_) return;
        const auto now = Clock::now();
        if (!last && now - shownAt_ < std::chrono::milliseconds(250)) return;
        shownAt_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const int64_t doneHere = done_ - startedAt_;
        std::fprintf(stderr, "\r%lld / %lld runs, %.0f s", static_cast<long long>(done_),
                     static_cast<long long>(total_), elapsed);
        if (doneHere > 0 && done_ < total_) {
            std::fprintf(stderr, ", about %.0f s left  ",
                         elapsed / static_cast<double>(doneHere) * static_cast<double>(total_ - done_));
        } else {
            std::fputs("                ", stderr);
        }
        if (last) std::fputc('\n', stderr);
        std::fflush(stderr);
    }

private:
    int64_t total_;
    int64_t done_;
    int64_t startedAt_;
    bool enabled_;
    Clock::time_point start_ = Clock::now();
    Clock::time_point shownAt_{};
};

/// What the command line asks for.
struct SweepRequest {
    SweepPlan Plan;
    std::optional<uint32_t> Seed;
    int Jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string Out;
    /// The start map's file, read by process 0 alone and sent to the others.
    std::optional<std::string> StartFile;
    bool GroupsGiven = false;
};

/// Parses the command line into `request`; the exit status when there is nothing more to do.
std::optional<int> ParseRequest(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                SweepRequest& request) {
    CLI::App app{"Runs the residential movement model over every combination of the listed values, each "
                 "replicated with its own seed, and writes runs.csv, rounds.csv and sweep.json to --out. "
                 "Lists are comma-separated, each value at most once; a sweep holds at most " +
                     std::to_string(MaxSweepRuns) + " runs.",
                 "vantiro-sweep"};
    app.set_version_flag("--version", VersionText("vantiro-sweep"));
    SweepPlan& plan = request.Plan;
    AddChoiceListOption(app, "--groups", GroupChoices, plan.Groups, "numbers of groups");
    AddChoiceListOption(app, "--discrimination", DiscriminationChoices, plan.Discrimination, "minority discrimination");
    app.add_option_function<std::string>(
           "--rounds",
           [&plan](const std::string& list) {
               plan.Rounds.clear();
               for (const std::string& item : SplitList(list)) {
                   plan.Rounds.push_back(static_cast<int32_t>(*ParseDecimal(item, 1, std::numeric_limits<int32_t>::max())));
               }
           },
           "round limits")
        ->check(DecimalListIn(1, std::numeric_limits<int32_t>::max()))
        ->type_name("LIST")
        ->default_str(std::to_string(plan.Rounds.front()));
    AddParsedListOption(app, "--search", plan.Search, ParseSearch, "LIST",
                        "search distances, each a number of rings from 1 to " + std::to_string(MaxSearchRings) +
                            " (at most (the smaller side - 1) / 2) or global")
        ->default_str(SearchLabel(plan.Search.front()));
    AddChoiceListOption(app, "--decay", DecayChoices, plan.Decays, "distance decays");
    AddChoiceListOption(app, "--shape", ShapeChoices, plan.Shapes, "impact shapes");
    AddDecimalOption(app, "--replicates", 1, MaxReplicates, [&plan](uint64_t v) { plan.Replicates = static_cast<int32_t>(v); },
                     "runs of every point, replicate k with seed S + k")
        ->default_str(std::to_string(plan.Replicates));
    AddDecimalOption(app, "--seed", 0, std::numeric_limits<uint32_t>::max(),
                     [&request](uint64_t v) { request.Seed = static_cast<uint32_t>(v); },
                     "the seed S; taken from the clock and reported when absent");
    AddDecimalOption(app, "--jobs", 1, 4096, [&request](uint64_t v) { request.Jobs = static_cast<int>(v); },
                     "runs at once in this process")
        ->default_str(std::to_string(request.Jobs));
    app.add_option("--out", request.Out, "folder for the results; a repeated sweep resumes in it")
        ->required()
        ->check(FileName())
        ->type_name("FOLDER");
    WorldListOptions world;
    AddWorldListOptions(app, world);
    if (const auto status = ParseOptions(app, argc, argv, out, err)) return status;
    if (const auto problem = ApplyWorldListOptions(world, app.count("--groups") > 0, plan)) {
        err << "vantiro-sweep: " << *problem << "\n";
        return Refused;
    }
    request.StartFile = world.StartFile;
    request.GroupsGiven = app.count("--groups") > 0;

    if (!plan.RunCount()) {
        err << "vantiro-sweep: the sweep would hold more than " << MaxSweepRuns
            << " runs (the product of the list lengths and --replicates); list fewer values\n";
        return Refused;
    }
    // With a start map the worlds are checked once it is read.
    if (!request.StartFile) {
        if (const auto problem = plan.Problem()) {
            err << "vantiro-sweep: --" << problem->Setting << ": " << problem->Reason << "\n";
            return Refused;
        }
    }
    return std::nullopt;
}

/// Makes `bytes`, read from the start map's file `name`, the start of every run of `plan`, whose
/// groups it fixes; the message when it cannot be, naming the option.
std::optional<std::string> TakeStartMapBytes(const std::string& bytes, const std::string& name, bool groupsGiven,
                                             SweepPlan& plan) {
    std::string error;
    const auto map = ParseStartMap(bytes, name, error);
    if (!map) return "--start: '" + name + "': " + error;
    if (groupsGiven && (plan.Groups.size() != 1 || plan.Groups.front() != map->HighestGroup)) {
        return "--groups: the start map's highest group is " + std::to_string(map->HighestGroup) +
               "; --groups must then be " + std::to_string(map->HighestGroup) + " alone, or be left out";
    }
    plan.Groups = {map->HighestGroup};
    plan.Start = StartMapFile{name, Checksum::Of(bytes), map};
    if (const auto problem = plan.Problem()) return "--" + problem->Setting + ": " + problem->Reason;
    return std::nullopt;
}

/// Reads the start map's file and takes it as TakeStartMapBytes does, keeping its `bytes`.
std::optional<std::string> TakeStartMap(const std::string& name, bool groupsGiven, SweepPlan& plan, std::string& bytes) {
    std::string error;
    if (!ReadStartMap(name, error, &bytes)) return "--start: " + error;
    return TakeStartMapBytes(bytes, name, groupsGiven, plan);
}

/// What process 0 tells the others before any run: whether to run, with which seed, and which
/// runs are saved already.
struct Decision {
    ExitStatus Verdict = Success;
    bool Finished = false;
    uint32_t Seed = 0;
    RunSet Saved;
};

std::string EncodeDecision(const Decision& decision) {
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
    const auto verdictValue = ParseDecimal(*verdict, 0, 2), finishedValue = ParseDecimal(*finished, 0, 1),
               seedValue = ParseDecimal(*seed, 0, std::numeric_limits<uint32_t>::max()),
               runCount = ParseDecimal(*runs, 0, MaxSweepRuns);
    Decision decision;
    if (!verdictValue || !finishedValue || !seedValue || !runCount ||
        !RunSet::FromBytes(static_cast<int64_t>(*runCount), frame->Payload, decision.Saved)) {
        return std::nullopt;
    }
    decision.Verdict = static_cast<ExitStatus>(*verdictValue);
    decision.Finished = *finishedValue == 1;
    decision.Seed = static_cast<uint32_t>(*seedValue);
    return decision;
}

/// Hands out one process's share of the runs not saved yet: every Size()-th of them in run
/// order, from the Rank()-th on. Safe to call from several threads.
class PendingShare {
public:
    PendingShare(const RunSet& saved, int rank, int size) : saved_(saved), rank_(rank), size_(size) {
        const int64_t pending = saved.Count() - saved.Size();
        count_ = pending / size + (rank < pending % size ? 1 : 0);
    }

    int64_t Count() const { return count_; }

    std::optional<int64_t> Next() {
        std::lock_guard lock(guard_);
        for (; run_ < saved_.Count(); ++run_) {
            if (saved_.Contains(run_)) continue;
            if (pendingSeen_++ % size_ == rank_) return run_++;
        }
        return std::nullopt;
    }

private:
    const RunSet& saved_;
    int64_t rank_;
    int64_t size_;
    int64_t count_ = 0;
    std::mutex guard_;
    int64_t run_ = 0;
    int64_t pendingSeen_ = 0;
};

/// How this process's share of the runs ended.
enum class ShareEnd { Done, Stopped, Failed };

/// Carries out this process's share of the pending runs, `jobs` at once. The leader saves its
/// own runs and those the others send; the others send theirs. Only the calling thread talks
/// to the cluster. On the leader, Failed when a run could not be saved, with the reason.
ShareEnd RunShare(const SweepPlan& plan, const RunSet& saved, int jobs, SweepCluster& cluster, const SweepFolder& folder,
                  const std::function<bool()>& stopRequested, std::ostream& notes, std::string& error) {
    const bool leader = cluster.Rank() == 0;
    PendingShare share(saved, cluster.Rank(), cluster.Size());

    std::atomic<int64_t> finished{0};
    std::atomic<int64_t> savedHere{0};
    std::atomic<bool> failed{false};
    std::atomic<bool> stopping{false};
    std::mutex guard;  // over outbox and error
    std::deque<std::string> outbox;
    auto save = [&](const RunRecord& record) {
        std::string reason;
        if (folder.SaveRun(record, reason)) return true;
        std::lock_guard lock(guard);
        error = reason;
        failed = true;
        return false;
    };
    std::vector<std::jthread> workers;
    for (int j = 0; j < jobs && j < share.Count(); ++j) {
        workers.emplace_back([&] {
            while (!failed && !stopping) {
                if (stopRequested()) {
                    stopping = true;
                    break;
                }
                const std::optional<int64_t> run = share.Next();
                if (!run) break;
                const std::optional<SweepRunRows> rows = ExecuteSweepRun(plan, *run, stopRequested);
                if (!rows) {
                    stopping = true;
                    break;
                }
                const RunRecord record = RunRecord::Of(plan, *run, rows->Run + rows->Rounds);
                if (leader) {
                    if (save(record)) ++savedHere;
                } else {
                    std::string frame = EncodeRunRecord(record);
                    std::lock_guard lock(guard);
                    outbox.push_back(std::move(frame));
                }
                ++finished;
            }
        });
    }

    const int64_t fromOthers = leader ? saved.Count() - saved.Size() - share.Count() : 0;
    int64_t received = 0;
    Progress progress(saved.Count(), saved.Size(), leader);
    int64_t shownSaved = 0;
    for (;;) {
        bool idle = true;
        if (stopRequested()) stopping = true;
        if (leader) {
            std::string frame;
            while (!failed && !stopping && received < fromOthers && cluster.ReceiveRun(frame)) {
                ++received;
                idle = false;
                // A run whose message is not sound is left unsaved; the join runs it again.
                const std::optional<RunRecord> record = DecodeRunRecord(frame);
                if (!record || record->Run >= saved.Count() || !record->IsRunOf(plan, record->Run)) {
                    notes << "vantiro-sweep: a damaged run message was discarded\n";
                } else if (save(*record)) {
                    progress.RunDone();
                }
            }
            for (; shownSaved < savedHere; ++shownSaved) progress.RunDone();
            progress.Show();
            if (failed) break;
        } else {
            std::unique_lock lock(guard);
            while (!outbox.empty()) {
                std::string frame = std::move(outbox.front());
                outbox.pop_front();
                lock.unlock();
                cluster.SendRun(frame);
                idle = false;
                lock.lock();
            }
        }
        if (stopping) break;
        if (finished == share.Count() && received >= fromOthers) {
            std::lock_guard lock(guard);
            if (outbox.empty()) break;
        }
        if (idle) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    workers.clear();  // joins the runs still in progress
    for (; shownSaved < savedHere; ++shownSaved) progress.RunDone();
    progress.Show(true);
    if (failed) return ShareEnd::Failed;
    return stopping ? ShareEnd::Stopped : ShareEnd::Done;
}

}  // namespace

int SweepCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, SweepCluster& cluster,
                 const std::function<bool()>& stopRequested) {
    const bool leader = cluster.Rank() == 0;
    // Only process 0 speaks; the others parse the same command line in silence.
    std::ostringstream silent;
    std::ostream& shownOut = leader ? out : silent;
    std::ostream& shownErr = leader ? err : silent;
    SweepRequest request;
    if (const auto status = ParseRequest(argc, argv, shownOut, shownErr, request)) return *status;
    SweepPlan& plan = request.Plan;

    // The leader settles the start map, the seed and the folder, and tells the others which
    // runs are left.
    SweepFolder folder;
    std::string frame, startBytes;
    if (leader) {
        Decision decision;
        plan.Seed = request.Seed ? *request.Seed : MersenneSource::ClockSeed();
        std::string error;
        if (request.StartFile) {
            if (const auto problem = TakeStartMap(*request.StartFile, request.GroupsGiven, plan, startBytes)) {
                err << "vantiro-sweep: " << *problem << "\n";
                decision.Verdict = Refused;
            }
        }
        if (decision.Verdict == Success) decision.Verdict = folder.Open(request.Out, plan, request.Seed.has_value(), err, error);
        if (decision.Verdict != Success) {
            if (!error.empty()) err << "vantiro-sweep: --out: " << error << "\n";
        } else {
            if (!request.Seed) err << "seed: " << plan.Seed << std::endl;
            // The seed is recorded in sweep.json too, but a message that cannot be written is
            // a failure like any other write.
            if (!err) decision.Verdict = Failed;
            decision.Finished = folder.Finished();
            decision.Seed = plan.Seed;
            decision.Saved = folder.Saved();
        }
        frame = EncodeDecision(decision);
    }
    cluster.Share(frame);
    const std::optional<Decision> decision = DecodeDecision(frame);
    if (!decision) return Failed;
    if (decision->Verdict != Success) return decision->Verdict;
    if (decision->Finished) return Success;
    plan.Seed = decision->Seed;
    if (request.StartFile) {
        // The other processes need not see the file: the leader sends what it read.
        std::string startFrame = leader ? EncodeFrame({"startmap", {}, startBytes}) : std::string();
        cluster.Share(startFrame);
        const auto shared = DecodeFrame(startFrame);
        if (!shared || shared->Kind != "startmap") return Failed;
        if (!leader && TakeStartMapBytes(shared->Payload, *request.StartFile, request.GroupsGiven, plan)) return Failed;
    }

    const auto interrupted = [&shownErr] {
        shownErr << "interrupted; repeat the command to resume\n";
        return Failed;
    };
    std::string error;
    // The runs are shared out once; runs found damaged when joining are carried out again by
    // process 0 alone, as often as it takes.
    RunSet saved = decision->Saved;
    for (SweepCluster* runners = &cluster;; runners = &SingleProcess()) {
        switch (RunShare(plan, saved, request.Jobs, *runners, folder, stopRequested, shownErr, error)) {
            case ShareEnd::Stopped: return interrupted();
            case ShareEnd::Failed:
                shownErr << "vantiro-sweep: " << error << "\n";
                return Failed;
            case ShareEnd::Done: break;
        }
        if (!leader) return Success;
        switch (folder.Join(plan, stopRequested, err, error)) {
            case SweepFolder::JoinEnd::Joined: return Success;
            case SweepFolder::JoinEnd::Stopped: return interrupted();
            case SweepFolder::JoinEnd::Failed:
                err << "vantiro-sweep: " << error << "\n";
                return Failed;
            case SweepFolder::JoinEnd::Damaged: saved = folder.Saved(); break;
        }
    }
}

}  // namespace vantiro

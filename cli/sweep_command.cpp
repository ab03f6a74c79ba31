#include "sweep_command.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <deque>
#include <limits>
#include <mutex>
#include <new>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <system_error>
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

/// How one process's parse of the command line ended: with a sweep to run (no status), or with
/// the exit status and what it would have said on standard error.
struct ParseEnd {
    std::optional<int> Status;
    std::string Said;
};

std::string EncodeParseEnd(const ParseEnd& end) {
    return EncodeFrame({"parsed", {{"status", end.Status ? std::to_string(*end.Status) : "run"}}, end.Said});
}

std::optional<ParseEnd> DecodeParseEnd(const std::string& bytes) {
    const auto frame = DecodeFrame(bytes);
    if (!frame || frame->Kind != "parsed") return std::nullopt;
    const auto status = frame->Field("status");
    if (!status) return std::nullopt;
    ParseEnd end{std::nullopt, frame->Payload};
    if (*status == "run") return end;
    const auto value = ParseDecimal(*status, 0, 2);
    if (!value) return std::nullopt;
    end.Status = static_cast<int>(*value);
    return end;
}

/// On process 0, from every process's ParseEnd in rank order: the status that ends them all,
/// or none when every process has a sweep to run. A command line refused anywhere refuses the
/// sweep everywhere; process 0 has said why for its own, and says it here for another's.
std::optional<int> AgreedEnd(const std::vector<std::string>& reports, std::ostream& err) {
    std::vector<ParseEnd> ends;
    for (std::size_t rank = 0; rank < reports.size(); ++rank) {
        const std::optional<ParseEnd> end = DecodeParseEnd(reports[rank]);
        if (!end) {
            err << "vantiro-sweep: process " << rank << " sent a damaged message about its command line\n";
            return Refused;
        }
        ends.push_back(*end);
    }
    const std::string where = " of " + std::to_string(ends.size());
    for (std::size_t rank = 0; rank < ends.size(); ++rank) {
        if (ends[rank].Status != Refused) continue;
        if (rank > 0) {
            constexpr std::string_view Prefix = "vantiro-sweep: ";
            std::string said = ends[rank].Said;
            if (said.rfind(Prefix, 0) == 0) said.erase(0, Prefix.size());
            err << Prefix << "process " << rank << where << ": " << said;
        }
        return Refused;
    }
    if (ends.front().Status) return ends.front().Status;
    for (std::size_t rank = 1; rank < ends.size(); ++rank) {
        if (ends[rank].Status) {
            err << "vantiro-sweep: process " << rank << where
                << " was given --help or --version and process 0 was not; give every process the same options\n";
            return Refused;
        }
    }
    return std::nullopt;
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
        if (!givenBack_.empty()) {
            const int64_t run = givenBack_.back();
            givenBack_.pop_back();
            return run;
        }
        for (; run_ < saved_.Count(); ++run_) {
            if (saved_.Contains(run_)) continue;
            if (pendingSeen_++ % size_ == rank_) return run_++;
        }
        return std::nullopt;
    }

    /// Hands `run` out again, before any other: the thread that took it could not carry it out.
    void GiveBack(int64_t run) {
        std::lock_guard lock(guard_);
        givenBack_.push_back(run);
    }
    bool HasGivenBack() {
        std::lock_guard lock(guard_);
        return !givenBack_.empty();
    }

private:
    const RunSet& saved_;
    int64_t rank_;
    int64_t size_;
    int64_t count_ = 0;
    std::mutex guard_;
    int64_t run_ = 0;
    int64_t pendingSeen_ = 0;
    std::vector<int64_t> givenBack_;
};

/// How this process's share of the runs ended.
enum class ShareEnd { Done, Stopped, Failed };

/// Carries out this process's share of the pending runs, `jobs` at once. The leader saves its
/// own runs and those the others send; the others send theirs. Only the calling thread talks
/// to the cluster. On the leader, Failed when a run could not be saved, with the reason.
ShareEnd RunShare(const SweepPlan& plan, const RunSet& saved, int jobs, SweepCluster& cluster, const SweepFolder& folder,
                  const std::function<bool()>& stopRequested, const SweepSystem& system, std::ostream& notes,
                  std::string& error) {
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
    // One run, the next pending one. A run that cannot get its memory is given back, for a
    // thread that may still find some.
    enum class Step { Ran, Over, ShortOfMemory };
    const auto runNext = [&] {
        if (failed || stopping) return Step::Over;
        if (stopRequested()) {
            stopping = true;
            return Step::Over;
        }
        const std::optional<int64_t> run = share.Next();
        if (!run) return Step::Over;
        try {
            const std::optional<SweepRunRows> rows = system.CarryOutRun(plan, *run, stopRequested);
            if (!rows) {
                stopping = true;
                return Step::Over;
            }
            const RunRecord record = RunRecord::Of(plan, *run, rows->Run + rows->Rounds);
            if (leader) {
                if (save(record)) ++savedHere;
            } else {
                std::string frame = EncodeRunRecord(record);
                std::lock_guard lock(guard);
                outbox.push_back(std::move(frame));
            }
        } catch (const std::bad_alloc&) {
            share.GiveBack(*run);
            return Step::ShortOfMemory;
        }
        ++finished;
        return Step::Ran;
    };
    // A system short of threads or memory may start fewer workers than asked for: the sweep
    // goes on with those, or on this thread alone between its messages. A worker short of memory
    // for its run stops; this thread takes up what it gave back, and the rest once no worker is
    // left.
    const auto wanted = static_cast<std::size_t>(std::min<int64_t>(jobs, share.Count()));
    std::vector<std::jthread> workers;
    workers.reserve(wanted);
    std::string whyFewer;
    std::atomic<int> stoppedShort{0};
    std::atomic<int> workersLeft{0};
    while (workers.size() < wanted) {
        ++workersLeft;
        try {
            workers.push_back(system.StartWorker([&runNext, &stoppedShort, &workersLeft] {
                Step step = Step::Ran;
                while (step == Step::Ran) step = runNext();
                if (step == Step::ShortOfMemory) ++stoppedShort;
                --workersLeft;
            }));
        } catch (const std::system_error& e) {
            --workersLeft;
            whyFewer = e.code().message();
            break;
        } catch (const std::bad_alloc&) {
            --workersLeft;
            whyFewer = std::strerror(ENOMEM);
            break;
        }
    }
    if (workers.empty() && wanted > 0) {
        notes << "vantiro-sweep: no thread could be started (" << whyFewer << "); running one run at a time\n";
    } else if (workers.size() < wanted) {
        notes << "vantiro-sweep: " << workers.size() << " of " << wanted << " threads could be started (" << whyFewer
              << "); running " << workers.size() << " runs at once\n";
    }
    int shownShort = 0;
    const auto noteStoppedShort = [&] {
        for (const int stopped = stoppedShort; shownShort < stopped; ++shownShort) {
            notes << "vantiro-sweep: a thread stopped for lack of memory; its run is carried out again\n";
        }
    };

    const int64_t fromOthers = leader ? saved.Count() - saved.Size() - share.Count() : 0;
    int64_t received = 0;
    Progress progress(saved.Count(), saved.Size(), leader);
    int64_t shownSaved = 0;
    for (;;) {
        bool idle = true;
        if (workersLeft == 0 || share.HasGivenBack()) {
            switch (runNext()) {
                case Step::Ran: idle = false; break;
                case Step::Over: break;
                case Step::ShortOfMemory: {
                    // Workers still running may leave room once their runs end; with none left,
                    // the sweep stops and what is saved stays for a resume.
                    if (workersLeft > 0) break;
                    std::lock_guard lock(guard);
                    error = "out of memory for a run; the saved runs are kept: repeat the command, with a smaller "
                            "--jobs, to finish the sweep";
                    failed = true;
                    break;
                }
            }
        }
        noteStoppedShort();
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
        if (failed || stopping) break;
        if (finished == share.Count() && received >= fromOthers) {
            std::lock_guard lock(guard);
            if (outbox.empty()) break;
        }
        if (idle) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    workers.clear();  // joins the runs still in progress
    noteStoppedShort();
    for (; shownSaved < savedHere; ++shownSaved) progress.RunDone();
    progress.Show(true);
    if (failed) return ShareEnd::Failed;
    return stopping ? ShareEnd::Stopped : ShareEnd::Done;
}

}  // namespace

int SweepCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, SweepCluster& cluster,
                 const std::function<bool()>& stopRequested, const SweepSystem& system) {
    const bool leader = cluster.Rank() == 0;
    // Only process 0 speaks; the others parse the same command line in silence.
    std::ostringstream silentOut, silent;
    std::ostream& shownOut = leader ? out : silentOut;
    std::ostream& shownErr = leader ? err : silent;
    SweepRequest request;
    const std::optional<int> parsed = ParseRequest(argc, argv, shownOut, shownErr, request);
    // Every process reports its parse before any goes on: one that stopped at its command line
    // while the others waited for it would hold them for ever.
    const std::vector<std::string> reports = cluster.Gather(EncodeParseEnd({parsed, silent.str()}));
    SweepPlan& plan = request.Plan;

    // The leader settles the start map, the seed and the folder, and tells the others which
    // runs are left.
    SweepFolder folder(system.Creation);
    std::string frame, startBytes;
    if (leader) {
        Decision decision;
        if (const std::optional<int> end = AgreedEnd(reports, err)) {
            // Nothing is opened: a sweep refused anywhere leaves no folder behind.
            decision.Verdict = static_cast<ExitStatus>(*end);
            decision.Finished = true;
        } else if (const auto problem = request.StartFile ? TakeStartMap(*request.StartFile, request.GroupsGiven, plan, startBytes)
                                                          : std::nullopt) {
            err << "vantiro-sweep: " << *problem << "\n";
            decision.Verdict = Refused;
        } else {
            plan.Seed = request.Seed ? *request.Seed : MersenneSource::ClockSeed();
            std::string error;
            decision.Verdict = folder.Open(request.Out, plan, request.Seed.has_value(), err, error);
            if (decision.Verdict != Success) {
                err << "vantiro-sweep: --out: " << error << "\n";
            } else {
                if (!request.Seed) err << "seed: " << plan.Seed << std::endl;
                // The seed is recorded in sweep.json too, but a message that cannot be written
                // is a failure like any other write.
                if (!err) decision.Verdict = Failed;
                decision.Finished = folder.Finished();
                decision.Seed = plan.Seed;
                decision.Saved = folder.Saved();
            }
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
        switch (RunShare(plan, saved, request.Jobs, *runners, folder, stopRequested, system, shownErr, error)) {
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

#include "sweep/sweep_job.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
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

#include "model/random_source.h"
#include "sweep/run_record.h"
#include "sweep/process_messages.h"
#include "sweep/run_set.h"
#include "io/setting_text.h"
#include "sweep/sweep_folder.h"
#include "model/setting_table.h"

namespace vantiro {
namespace {

/// Makes `bytes`, read from the start map's file `name`, the start of every run of `plan`, whose
/// groups it fixes; the message when it cannot be, naming the option.
std::optional<std::string> TakeStartMapBytes(const std::string& bytes, const std::string& name, bool groupsGiven,
                                             SweepPlan& plan) {
    std::string error;
    const auto map = ParseStartMap(bytes, name, error);
    if (!map) return "--start: '" + name + "': " + error;
    const std::vector<SettingValue> groups{SettingValue{int32_t{map->HighestGroup()}}};
    if (groupsGiven && plan.Lists[static_cast<std::size_t>(SettingKey::Groups)] != groups) {
        return "--groups: the start map's highest group is " + std::to_string(map->HighestGroup()) +
               "; --groups must then be " + std::to_string(map->HighestGroup()) + " alone, or be left out";
    }
    plan.Give(SettingKey::Groups, groups);
    plan.Start = StartMapFile{name, Checksum::Of(bytes), map};
    if (const auto problem = plan.Problem()) return "--" + std::string(SettingName(problem->Key)) + ": " + problem->Reason;
    return std::nullopt;
}

}  // namespace

std::optional<std::string> JobProblem(const SweepJob& job, const SettingWording& word, std::string_view replicates) {
    if (!job.Plan.RunCount()) {
        return "the sweep would hold more than " + std::to_string(MaxSweepRuns) + " runs (the product of the list lengths and " +
               std::string(replicates) + "); list fewer values";
    }
    if (job.StartFile) return std::nullopt;
    if (const auto problem = job.Plan.Problem()) return ProblemText(*problem, word);
    return std::nullopt;
}

namespace {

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
                  const std::function<bool()>& stopRequested, const SweepSystem& system, std::string_view speaker,
                  std::ostream& notes, const std::function<void(int64_t, int64_t, bool)>& progress, std::string& error) {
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
        notes << speaker << ": no thread could be started (" << whyFewer << "); running one run at a time\n";
    } else if (workers.size() < wanted) {
        notes << speaker << ": " << workers.size() << " of " << wanted << " threads could be started (" << whyFewer
              << "); running " << workers.size() << " runs at once\n";
    }
    int shownShort = 0;
    const auto noteStoppedShort = [&] {
        for (const int stopped = stoppedShort; shownShort < stopped; ++shownShort) {
            notes << speaker << ": a thread stopped for lack of memory; its run is carried out again\n";
        }
    };

    const int64_t fromOthers = leader ? saved.Count() - saved.Size() - share.Count() : 0;
    int64_t received = 0;
    // Runs that others sent made with other options, which this process makes in their place.
    int64_t adopted = 0;
    int64_t done = saved.Size();
    const auto show = [&](bool last) {
        if (leader && progress) progress(done, saved.Count(), last);
    };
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
                if (!record || record->Run >= saved.Count()) {
                    notes << speaker << ": a damaged run message was discarded\n";
                } else if (!record->IsRunOf(plan, record->Run)) {
                    // A sound run of another sweep: its process was given other options, as
                    // CarryOutSweep has said. This process makes the run itself.
                    share.GiveBack(record->Run);
                    ++adopted;
                } else if (save(*record)) {
                    ++done;
                }
            }
            for (; shownSaved < savedHere; ++shownSaved) ++done;
            show(false);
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
        if (finished == share.Count() + adopted && received >= fromOthers) {
            std::lock_guard lock(guard);
            if (outbox.empty()) break;
        }
        if (idle) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    workers.clear();  // joins the runs still in progress
    noteStoppedShort();
    for (; shownSaved < savedHere; ++shownSaved) ++done;
    show(true);
    if (failed) return ShareEnd::Failed;
    return stopping ? ShareEnd::Stopped : ShareEnd::Done;
}

}  // namespace

std::optional<std::string> TakeStartMap(const std::string& name, bool groupsGiven, SweepPlan& plan, std::string& bytes) {
    std::string error;
    if (!ReadStartMap(name, error, &bytes)) return "--start: " + error;
    return TakeStartMapBytes(bytes, name, groupsGiven, plan);
}

SweepEnd CarryOutSweep(SweepJob& job, SweepCluster& cluster, const SweepVoice& voice,
                       const std::function<bool()>& stopRequested, const SweepSystem& system,
                       std::optional<ExitStatus> refusal) {
    const bool leader = cluster.Rank() == 0;
    // Only process 0 speaks.
    std::ostringstream silent;
    std::ostream& notes = leader ? voice.Notes : silent;
    const std::string speaker(voice.Speaker);
    SweepPlan& plan = job.Plan;
    const auto endOf = [](ExitStatus status) {
        return status == Success ? SweepEnd::Done : status == Refused ? SweepEnd::Refused : SweepEnd::Failed;
    };

    // The leader settles the start map, the seed and the folder, and tells the others which
    // runs are left. Every process takes part in every exchange up to that decision, whatever its
    // options, so that none waits where another does not: first the start map, or the end.
    SweepFolder folder(system.Creation);
    std::string start;
    if (leader) {
        StartNews news{refusal.has_value(), refusal.value_or(Success), {}};
        if (!news.Ends && job.StartFile) {
            // A signal ends the wait for a named pipe's writer: the sweep stops before anything
            // is made, as it would once under way.
            const auto stopped = [&] { return stopRequested && stopRequested(); };
            if (stopped()) {
                news = StartNews{true, Failed, {}, true};
            } else if (const auto problem = TakeStartMap(*job.StartFile, job.GroupsGiven, plan, news.MapBytes)) {
                if (stopped()) {
                    news = StartNews{true, Failed, {}, true};
                } else {
                    notes << speaker << ": " << *problem << "\n";
                    news = StartNews{true, Refused, {}};
                }
            }
        }
        start = EncodeStartNews(news);
    }
    cluster.Share(start);
    const std::optional<StartNews> news = DecodeStartNews(start);
    if (!news) return SweepEnd::Failed;
    if (news->Stopped) return SweepEnd::Stopped;
    if (news->Ends) return endOf(news->Verdict);

    // Then every process tells whether its options fit the map that process 0 read, and which
    // runs they make; nothing is opened until all of them fit.
    std::optional<std::string> problem;
    if (!leader && job.StartFile) problem = TakeStartMapBytes(news->MapBytes, *job.StartFile, job.GroupsGiven, plan);
    const std::vector<std::string> readiness = cluster.Gather(EncodeReadiness(problem, plan, cluster.Size() > 1));

    std::string frame;
    if (leader) {
        Decision decision;
        if (const auto refused = DisagreementOf(readiness, plan, speaker, notes)) {
            // Nothing is opened: a sweep refused anywhere leaves no folder behind.
            decision.Verdict = *refused;
            decision.Finished = true;
        } else {
            plan.Seed = job.Seed ? *job.Seed : MersenneSource::ClockSeed();
            std::string error;
            decision.Verdict = folder.Open(job.Out, plan, job.Seed.has_value(), notes, error);
            if (decision.Verdict != Success) {
                notes << speaker << ": --out: " << error << "\n";
            } else {
                if (!job.Seed) notes << "seed: " << plan.Seed << std::endl;
                // The seed is recorded in sweep.json too, but a message that cannot be written
                // is a failure like any other write.
                if (!notes) decision.Verdict = Failed;
                decision.Finished = folder.Finished();
                decision.Seed = plan.Seed;
                decision.Saved = folder.Saved();
            }
        }
        frame = EncodeDecision(decision);
    }
    cluster.Share(frame);
    const std::optional<Decision> decision = DecodeDecision(frame);
    if (!decision) return SweepEnd::Failed;
    if (decision->Verdict != Success) return endOf(decision->Verdict);
    if (decision->Finished) return SweepEnd::Done;
    plan.Seed = decision->Seed;

    std::string error;
    // The runs are shared out once; runs found damaged when joining are carried out again by
    // process 0 alone, as often as it takes.
    RunSet saved = decision->Saved;
    for (SweepCluster* runners = &cluster;; runners = &SingleProcess()) {
        switch (RunShare(plan, saved, job.Jobs, *runners, folder, stopRequested, system, speaker, notes, voice.Progress,
                         error)) {
            case ShareEnd::Stopped: return SweepEnd::Stopped;
            case ShareEnd::Failed:
                notes << speaker << ": " << error << "\n";
                return SweepEnd::Failed;
            case ShareEnd::Done: break;
        }
        if (!leader) return SweepEnd::Done;
        switch (folder.Join(plan, stopRequested, notes, error)) {
            case SweepFolder::JoinEnd::Joined: return SweepEnd::Done;
            case SweepFolder::JoinEnd::Stopped: return SweepEnd::Stopped;
            case SweepFolder::JoinEnd::Failed:
                notes << speaker << ": " << error << "\n";
                return SweepEnd::Failed;
            case SweepFolder::JoinEnd::Damaged: saved = folder.Saved(); break;
        }
    }
}

}  // namespace vantiro

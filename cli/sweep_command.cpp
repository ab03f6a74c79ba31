#include "cli/sweep_command.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <limits>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <CLI/CLI.hpp>
#include <unistd.h>

#include "cli/command_options.h"
#include "model/decimal_number.h"
#include "io/exit_status.h"
#include "sweep/sweep_frame.h"
#include "sweep/sweep_plan.h"
#include "io/setting_text.h"
#include "cli/setting_options.h"
#include "model/setting_table.h"

namespace vantiro {
namespace {

using Clock = std::chrono::steady_clock;

/// "runs done / total, elapsed, estimated time left" on one terminal line, redrawn in place.
class Progress {
public:
    explicit Progress(bool wanted) : enabled_(wanted && ::isatty(STDERR_FILENO) == 1) {}

    void Show(int64_t done, int64_t total, bool last) {
        if (!enabled_) return;
        const auto now = Clock::now();
        // Timed from the first runs of this sharing out, which is when the estimate can start.
        if (!startedAt_) {
            startedAt_ = done;
            start_ = now;
        }
        if (!last && now - shownAt_ < std::chrono::milliseconds(250)) return;
        shownAt_ = now;
        const double elapsed = std::chrono::duration<double>(now - start_).count();
        const int64_t doneHere = done - *startedAt_;
        std::fprintf(stderr, "\r%lld / %lld runs, %.0f s", static_cast<long long>(done), static_cast<long long>(total),
                     elapsed);
        if (doneHere > 0 && done < total) {
            std::fprintf(stderr, ", about %.0f s left  ",
                         elapsed / static_cast<double>(doneHere) * static_cast<double>(total - done));
        } else {
            std::fputs("                ", stderr);
        }
        if (last) {
            std::fputc('\n', stderr);
            startedAt_.reset();
        }
        std::fflush(stderr);
    }

private:
    bool enabled_;
    std::optional<int64_t> startedAt_;
    Clock::time_point start_;
    Clock::time_point shownAt_{};
};

/// What the command line asks for.
struct SweepRequest {
    SweepJob Job = [] {
        SweepJob job;
        job.Jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
        return job;
    }();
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
    SweepJob& job = request.Job;
    SweepPlan& plan = job.Plan;
    AddRuleListOptions(app, plan);
    AddDecimalOption(app, "--replicates", 1, MaxReplicates, [&plan](uint64_t v) { plan.Replicates = static_cast<int32_t>(v); },
                     "runs of every point, replicate k with seed S + k")
        ->default_str(std::to_string(plan.Replicates));
    AddDecimalOption(app, "--seed", 0, std::numeric_limits<uint32_t>::max(),
                     [&job](uint64_t v) { job.Seed = static_cast<uint32_t>(v); },
                     "the seed S; taken from the clock and reported when absent");
    AddDecimalOption(app, "--jobs", 1, MaxJobs, [&job](uint64_t v) { job.Jobs = static_cast<int>(v); },
                     "runs at once in this process")
        ->default_str(std::to_string(job.Jobs));
    app.add_option("--out", job.Out, "folder for the results; a repeated sweep resumes in it")
        ->required()
        ->check(FileName())
        ->type_name("FOLDER");
    WorldListOptions world;
    AddWorldListOptions(app, world);
    if (const auto status = ParseOptions(app, argc, argv, out, err)) return status;
    if (const auto problem = ApplyWorldListOptions(world, app.count("--groups") > 0, plan, OptionWord)) {
        err << "vantiro-sweep: " << *problem << "\n";
        return Refused;
    }
    job.StartFile = world.StartFile;
    job.GroupsGiven = app.count("--groups") > 0;

    if (const auto problem = JobProblem(job, OptionWord, "--replicates")) {
        err << "vantiro-sweep: " << *problem << "\n";
        return Refused;
    }
    return std::nullopt;
}

/// How one process's parse of the command line ended: with a sweep to run (no status), or with
/// the exit status and what it would have said on standard error; and whether it was given a
/// start map, which only process 0 reads and sends to those that wait for it.
struct ParseEnd {
    std::optional<int> Status;
    std::string Said;
    bool StartGiven = false;
};

std::string EncodeParseEnd(const ParseEnd& end) {
    return EncodeFrame({"parsed",
                        {{"status", end.Status ? std::to_string(*end.Status) : "run"}, {"start", end.StartGiven ? "1" : "0"}},
                        end.Said});
}

std::optional<ParseEnd> DecodeParseEnd(const std::string& bytes) {
    const auto frame = DecodeFrame(bytes);
    if (!frame || frame->Kind != "parsed") return std::nullopt;
    const auto status = frame->Field("status"), start = frame->Field("start");
    if (!status || !start || (*start != "0" && *start != "1")) return std::nullopt;
    ParseEnd end{std::nullopt, frame->Payload, *start == "1"};
    if (*status == "run") return end;
    const auto value = ParseDecimal(*status, 0, 2);
    if (!value) return std::nullopt;
    end.Status = static_cast<int>(*value);
    return end;
}

/// That process `rank` (named with `where`, " of N") was given `what` and process 0 was not,
/// or the other way round.
std::string GivenOnOneSide(std::string_view what, std::size_t rank, const std::string& where, bool givenThere) {
    const std::string there = "process " + std::to_string(rank) + where;
    return "vantiro-sweep: " + (givenThere ? there : "process 0") + " was given " + std::string(what) + " and " +
           (givenThere ? "process 0" : there) + " was not; give every process the same options\n";
}

/// On process 0, from every process's ParseEnd in rank order: the status that ends them all,
/// or none when every process has a sweep to run. A command line refused anywhere refuses the
/// sweep everywhere; process 0 has said why for its own, and says it here for another's. So do
/// command lines that ask for different things: a sweep on some processes and --help or
/// --version on others, or a start map on some only. All of this is settled before any process
/// waits for another, since each waits only where all of them do.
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
    for (std::size_t rank = 1; rank < ends.size(); ++rank) {
        if (ends[rank].Status.has_value() != ends.front().Status.has_value()) {
            err << GivenOnOneSide("--help or --version", rank, where, ends[rank].Status.has_value());
            return Refused;
        }
    }
    if (ends.front().Status) return ends.front().Status;
    for (std::size_t rank = 1; rank < ends.size(); ++rank) {
        if (ends[rank].StartGiven != ends.front().StartGiven) {
            err << GivenOnOneSide("--start", rank, where, ends[rank].StartGiven);
            return Refused;
        }
    }
    return std::nullopt;
}

}  // namespace

int SweepCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, SweepCluster& cluster,
                 const std::function<bool()>& stopRequested, const SweepSystem& system) {
    const bool leader = cluster.Rank() == 0;
    // Only process 0 speaks; the others parse the same command line in silence. Its --help or
    // --version waits for the others' agreement: alone, it is refused.
    std::ostringstream asked, silent;
    std::ostream& shownErr = leader ? err : silent;
    SweepRequest request;
    const std::optional<int> parsed = ParseRequest(argc, argv, asked, shownErr, request);
    // Every process reports its parse before any goes on: one that stopped at its command line
    // while the others waited for it would hold them for ever.
    const std::vector<std::string> reports =
        cluster.Gather(EncodeParseEnd({parsed, silent.str(), request.Job.StartFile.has_value()}));
    std::optional<ExitStatus> refusal;
    if (leader) {
        if (const std::optional<int> end = AgreedEnd(reports, err)) refusal = static_cast<ExitStatus>(*end);
        if (refusal == Success) {
            out << asked.str();
            out.flush();
            if (!out) {
                err << "vantiro-sweep: cannot write to standard output\n";
                refusal = Failed;
            }
        }
    }

    Progress progress(leader);
    const SweepVoice voice{"vantiro-sweep", err,
                           [&progress](int64_t done, int64_t total, bool last) { progress.Show(done, total, last); }};
    switch (CarryOutSweep(request.Job, cluster, voice, stopRequested, system, refusal)) {
        case SweepEnd::Done: return Success;
        case SweepEnd::Refused: return Refused;
        case SweepEnd::Failed: return Failed;
        case SweepEnd::Stopped:
            shownErr << "interrupted; repeat the command to resume\n";
            return Failed;
    }
    return Failed;
}

}  // namespace vantiro

#include "sweep_command.h"

#include <algorithm>
#include <atomic>
#include <charconv>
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

#include "random_source.h"
#include "sweep_folder.h"
#include "sweep_plan.h"
#include "sweep_run.h"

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
            std::fprintf(stderr, ", about %.0f s left  ", elapsed / doneHere * (total_ - done_));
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

std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
        items.push_back(list.substr(start, comma - start));
    }
    items.push_back(list.substr(start));
    return items;
}

/// Accepts a comma-separated list whose every item is one of `choices`.
CLI::Validator ListOf(std::vector<std::string> choices) {
    std::string names;
    for (const auto& choice : choices) names += (names.empty() ? "" : ", ") + choice;
    return CLI::Validator(
        [choices, names](std::string& list) -> std::string {
            for (const std::string& item : SplitList(list)) {
                if (item.empty()) return "the list '" + list + "' has an empty item; give values from " + names;
                if (std::find(choices.begin(), choices.end(), item) == choices.end()) {
                    return "'" + item + "' is not one of " + names;
                }
            }
            return {};
        },
        "LIST of " + names);
}

/// Accepts a comma-separated list of round limits, 1 to 2147483647 each.
CLI::Validator RoundList() {
    return CLI::Validator(
        [](std::string& list) -> std::string {
            for (const std::string& item : SplitList(list)) {
                int32_t value = 0;
                const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
                if (item.empty() || error != std::errc() || end != item.data() + item.size() || value < 1) {
                    return "'" + item + "' in '" + list + "' is not a round limit from 1 to 2147483647";
                }
            }
            return {};
        },
        "LIST of 1 to 2147483647");
}

std::string Join(const std::vector<int64_t>& ids) {
    std::string text;
    for (const int64_t id : ids) text.append(std::to_string(id)).push_back(' ');
    return text;
}

std::vector<int64_t> Split(const std::string& text) {
    std::vector<int64_t> ids;
    std::istringstream in(text);
    for (int64_t id = 0; in >> id;) ids.push_back(id);
    return ids;
}

/// What the command line asks for.
struct SweepRequest {
    SweepPlan Plan;
    std::optional<int64_t> Seed;
    int Jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string Out;
};

/// Parses the command line into `request`; the exit status when there is nothing more to do.
std::optional<int> ParseRequest(int argc, const char* const* argv, std::ostream& err, bool leader,
                                SweepRequest& request) {
    CLI::App app{"Runs the residential movement model over every combination of the listed values, each "
                 "replicated with its own seed, and writes runs.csv, rounds.csv and sweep.json to --out. "
                 "Lists are comma-separated.",
                 "vantiro-sweep"};
    // The lists are taken whole and split once they are known to be sound.
    std::string groups = "2", discrimination = "none", rounds = "100", search = "9", decay = "4", shape = "d";
    app.add_option("--groups", groups, "numbers of groups")->check(ListOf(LabelList(GroupLabels)))->capture_default_str();
    app.add_option("--discrimination", discrimination, "minority discrimination")
        ->check(ListOf(LabelList(DiscriminationLabels)))->capture_default_str();
    app.add_option("--rounds", rounds, "round limits")->check(RoundList())->capture_default_str();
    app.add_option("--search", search, "search distances")->check(ListOf(LabelList(SearchLabels)))->capture_default_str();
    app.add_option("--decay", decay, "distance decays")->check(ListOf(LabelList(DecayLabels)))->capture_default_str();
    app.add_option("--shape", shape, "impact shapes")->check(ListOf(LabelList(ShapeLabels)))->capture_default_str();
    app.add_option("--replicates", request.Plan.Replicates, "runs of every point, replicate k with seed S + k")
        ->check(CLI::Range(1, 1000000))->capture_default_str();
    app.add_option("--seed", request.Seed, "the seed S; taken from the clock and reported when absent")
        ->check(CLI::Range(int64_t{0}, int64_t{std::numeric_limits<uint32_t>::max()}));
    app.add_option("--jobs", request.Jobs, "runs at once in this process")->check(CLI::Range(1, 4096))->capture_default_str();
    app.add_option("--out", request.Out, "folder for the results; a repeated sweep resumes in it")->required();

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            if (leader) std::fputs(app.help().c_str(), stdout);
            return 0;
        }
        if (leader) err << "vantiro-sweep: " << e.what() << " (see vantiro-sweep --help)\n";
        return 2;
    }
    SweepPlan& plan = request.Plan;
    plan.Groups = SplitList(groups);
    plan.Discrimination = SplitList(discrimination);
    plan.Rounds.clear();
    for (const std::string& item : SplitList(rounds)) plan.Rounds.push_back(std::stoi(item));
    plan.Search = SplitList(search);
    plan.Decay = SplitList(decay);
    plan.Shape = SplitList(shape);
    return std::nullopt;
}

/// Carries out this process's share of the pending runs, `jobs` at once. The leader saves its
/// own runs and those the others send; the others send theirs. Only the calling thread talks
/// to the cluster. On the leader, false when a run could not be saved, with the reason.
bool RunShare(const SweepPlan& plan, const std::vector<int64_t>& pending, int jobs, SweepCluster& cluster,
              const SweepFolder& folder, std::string& error) {
    const bool leader = cluster.Rank() == 0;
    std::vector<int64_t> mine;
    for (auto i = static_cast<std::size_t>(cluster.Rank()); i < pending.size();
         i += static_cast<std::size_t>(cluster.Size())) {
        mine.push_back(pending[i]);
    }

    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    std::atomic<int64_t> savedHere{0};
    std::atomic<bool> failed{false};
    std::mutex guard;  // over outbox and error
    std::deque<std::pair<int64_t, SweepRunRows>> outbox;
    auto save = [&](int64_t id, const SweepRunRows& rows) {
        std::string reason;
        if (folder.SaveRun(id, rows, reason)) return true;
        std::lock_guard lock(guard);
        error = reason;
        failed = true;
        return false;
    };
    std::vector<std::jthread> workers;
    for (int j = 0; j < jobs && static_cast<std::size_t>(j) < mine.size(); ++j) {
        workers.emplace_back([&] {
            for (std::size_t i = next++; i < mine.size() && !failed; i = next++) {
                SweepRunRows rows = ExecuteSweepRun(plan, mine[i]);
                if (leader) {
                    if (save(mine[i], rows)) ++savedHere;
                } else {
                    std::lock_guard lock(guard);
                    outbox.emplace_back(mine[i], std::move(rows));
                }
                ++finished;
            }
        });
    }

    const auto fromOthers = leader ? static_cast<int64_t>(pending.size() - mine.size()) : 0;
    int64_t received = 0;
    Progress progress(plan.RunCount(), plan.RunCount() - static_cast<int64_t>(pending.size()), leader);
    int64_t shownSaved = 0;
    for (;;) {
        bool idle = true;
        if (leader) {
            int64_t id = 0;
            std::string rows;
            while (!failed && received < fromOthers && cluster.ReceiveRun(id, rows)) {
                ++received;
                idle = false;
                const std::size_t split = rows.find('\n') + 1;
                if (save(id, SweepRunRows{rows.substr(0, split), rows.substr(split)})) progress.RunDone();
            }
            for (; shownSaved < savedHere; ++shownSaved) progress.RunDone();
            progress.Show();
            if (failed) break;
        } else {
            std::unique_lock lock(guard);
            while (!outbox.empty()) {
                auto [id, rows] = std::move(outbox.front());
                outbox.pop_front();
                lock.unlock();
                cluster.SendRun(id, rows.Run + rows.Rounds);
                idle = false;
                lock.lock();
            }
        }
        if (finished == mine.size() && received >= fromOthers) {
            std::lock_guard lock(guard);
            if (outbox.empty()) break;
        }
        if (idle) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    workers.clear();  // joins the runs still in progress
    for (; shownSaved < savedHere; ++shownSaved) progress.RunDone();
    progress.Show(true);
    return !failed;
}

}  // namespace

int SweepCommand(int argc, const char* const* argv, std::ostream& err, SweepCluster& cluster) {
    const bool leader = cluster.Rank() == 0;
    SweepRequest request;
    if (const auto status = ParseRequest(argc, argv, err, leader, request)) return *status;
    SweepPlan& plan = request.Plan;

    // The leader settles the seed and the folder, and tells the others which runs are left.
    SweepFolder folder;
    std::string decision;
    if (leader) {
        const bool seedGiven = request.Seed.has_value();
        plan.Seed = seedGiven ? static_cast<uint32_t>(*request.Seed) : MersenneSource::ClockSeed();
        std::string error;
        if (!folder.Open(request.Out, plan, seedGiven, error)) {
            err << "vantiro-sweep: --out: " << error << "\n";
            decision = "refused";
        } else {
            if (!seedGiven) err << "seed: " << plan.Seed << std::endl;
            decision = std::to_string(plan.Seed) + " " + Join(folder.PendingRuns());
        }
    }
    cluster.Share(decision);
    if (decision == "refused") return 2;
    std::vector<int64_t> pending = Split(decision);
    plan.Seed = static_cast<uint32_t>(pending.front());
    pending.erase(pending.begin());

    std::string error;
    if (!RunShare(plan, pending, request.Jobs, cluster, folder, error) || (leader && !folder.Finish(error))) {
        err << "vantiro-sweep: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace vantiro

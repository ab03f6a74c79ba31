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
    Progress(int64_t total, int64_t alreadyDone)
        : total_(total), done_(alreadyDone), startedAt_(alreadyDone), enabled_(::isatty(STDERR_FILENO) == 1) {}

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

}  // namespace

int SweepCommand(int argc, const char* const* argv, std::ostream& err, SweepCluster& cluster) {
    const bool leader = cluster.Rank() == 0;
    CLI::App app{"Runs the residential movement model over every combination of the listed values, each "
                 "replicated with its own seed, and writes runs.csv, rounds.csv and sweep.json to --out. "
                 "Lists are comma-separated.",
                 "vantiro-sweep"};
    SweepPlan plan;
    std::optional<int64_t> seed;
    int jobs = static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
    std::string out;
    // The lists are taken whole and split once they are known to be sound.
    std::string groups = "2", discrimination = "none", rounds = "100", search = "9", decay = "4", shape = "d";
    app.add_option("--groups", groups, "numbers of groups")->check(ListOf(LabelList(GroupLabels)))->capture_default_str();
    app.add_option("--discrimination", discrimination, "minority discrimination")
        ->check(ListOf(LabelList(DiscriminationLabels)))->capture_default_str();
    app.add_option("--rounds", rounds, "round limits")->check(RoundList())->capture_default_str();
    app.add_option("--search", search, "search distances")->check(ListOf(LabelList(SearchLabels)))->capture_default_str();
    app.add_option("--decay", decay, "distance decays")->check(ListOf(LabelList(DecayLabels)))->capture_default_str();
    app.add_option("--shape", shape, "impact shapes")->check(ListOf(LabelList(ShapeLabels)))->capture_default_str();
    app.add_option("--replicates", plan.Replicates, "runs of every point, replicate k with seed S + k")
        ->check(CLI::Range(1, 1000000))->capture_default_str();
    app.add_option("--seed", seed, "the seed S; taken from the clock and reported when absent")
        ->check(CLI::Range(int64_t{0}, int64_t{std::numeric_limits<uint32_t>::max()}));
    app.add_option("--jobs", jobs, "runs at once on this machine")->check(CLI::Range(1, 4096))->capture_default_str();
    app.add_option("--out", out, "folder for the results; a repeated sweep resumes in it")->required();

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
    plan.Groups = SplitList(groups);
    plan.Discrimination = SplitList(discrimination);
    plan.Rounds.clear();
    for (const std::string& item : SplitList(rounds)) plan.Rounds.push_back(std::stoi(item));
    plan.Search = SplitList(search);
    plan.Decay = SplitList(decay);
    plan.Shape = SplitList(shape);

    // The leader settles the seed and the folder, and tells the others.
    SweepFolder folder;
    std::string decision;
    if (leader) {
        plan.Seed = seed ? static_cast<uint32_t>(*seed) : MersenneSource::ClockSeed();
        std::string error;
        if (!folder.Open(out, plan, seed.has_value(), error)) {
            err << "vantiro-sweep: --out: " << error << "\n";
            decision = "refused";
        } else {
            if (!seed) err << "seed: " << plan.Seed << std::endl;
            decision = std::to_string(plan.Seed) + " " + Join(folder.PendingRuns());
        }
    }
    cluster.Share(decision);
    if (decision == "refused") return 2;
    std::vector<int64_t> pending = Split(decision);
    plan.Seed = static_cast<uint32_t>(pending.front());
    pending.erase(pending.begin());

    std::vector<int64_t> mine;
    for (std::size_t i = static_cast<std::size_t>(cluster.Rank()); i < pending.size();
         i += static_cast<std::size_t>(cluster.Size())) {
        mine.push_back(pending[i]);
    }

    // Workers carry out the runs; the leader's save theirs at once, the others' go out from
    // this thread, which alone talks to the cluster.
    std::atomic<std::size_t> next{0};
    std::atomic<std::size_t> finished{0};
    std::atomic<int64_t> savedHere{0};
    std::atomic<bool> failed{false};
    std::mutex outboxGuard;
    std::deque<std::pair<int64_t, SweepRunRows>> outbox;
    std::string saveError;
    auto save = [&](int64_t id, const SweepRunRows& rows) {
        std::string error;
        if (folder.SaveRun(id, rows, error)) return true;
        std::lock_guard lock(outboxGuard);
        saveError = error;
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
                    std::lock_guard lock(outboxGuard);
                    outbox.emplace_back(mine[i], std::move(rows));
                }
                ++finished;
            }
        });
    }

    const auto fromOthers = leader ? static_cast<int64_t>(pending.size() - mine.size()) : 0;
    int64_t received = 0;
    Progress progress(plan.RunCount(), plan.RunCount() - static_cast<int64_t>(pending.size()));
    int64_t shownSaved = 0;
    for (;;) {
        bool idle = true;
        if (leader) {
            int64_t id = 0;
            std::string rows;
            while (received < fromOthers && cluster.ReceiveRun(id, rows)) {
                ++received;
                idle = false;
                const std::size_t split = rows.find('\n') + 1;
                if (!save(id, SweepRunRows{rows.substr(0, split), rows.substr(split)})) break;
                progress.RunDone();
            }
            for (; shownSaved < savedHere; ++shownSaved) progress.RunDone();
            progress.Show();
        } else {
            std::unique_lock lock(outboxGuard);
            while (!outbox.empty()) {
                auto [id, rows] = std::move(outbox.front());
                outbox.pop_front();
                lock.unlock();
                cluster.SendRun(id, rows.Run + rows.Rounds);
                idle = false;
                lock.lock();
            }
        }
        const bool ownDone = finished == mine.size() || failed;
        if (ownDone && received >= fromOthers) {
            std::lock_guard lock(outboxGuard);
            if (outbox.empty()) break;
        }
        if (failed && leader) break;
        if (idle) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    workers.clear();  // joins
    if (!leader) return 0;

    for (; shownSaved < savedHere; ++shownSaved) progress.RunDone();
    progress.Show(true);
    std::string error;
    if (failed) {
        err << "vantiro-sweep: " << saveError << "\n";
        return 1;
    }
    if (!folder.Finish(error)) {
        err << "vantiro-sweep: " << error << "\n";
        return 1;
    }
    return 0;
}

}  // namespace vantiro

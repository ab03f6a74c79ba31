#include "run_command.h"

#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

#include <CLI/CLI.hpp>

#include "pending_file.h"
#include "random_source.h"
#include "round_metrics.h"
#include "run_driver.h"
#include "run_log.h"
#include "setting_labels.h"

namespace vantiro {
namespace {

std::string GridText(const WorldState& world) {
    std::string text;
    text.reserve(GridSize * (GridSize + 1));
    for (int32_t row = 1; row <= GridSize; ++row) {
        for (int32_t col = 1; col <= GridSize; ++col) {
            text += static_cast<char>('0' + world.CellGrid[row][col].Group);
        }
        text += '\n';
    }
    return text;
}

}  // namespace

int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err) {
    CLI::App app{"Carries out one run of the residential movement model without a window and "
                 "prints its log.",
                 "vantiro-run"};
    SettingLabels labels;
    int32_t rounds = 100;
    std::optional<int64_t> seed;
    std::string gridOut;
    std::string metricsOut;

    app.add_option("--groups", labels.Groups, "number of groups")
        ->check(CLI::IsMember(LabelList(GroupLabels)))->capture_default_str();
    app.add_option("--discrimination", labels.Discrimination, "minority discrimination")
        ->check(CLI::IsMember(LabelList(DiscriminationLabels)))->capture_default_str();
    app.add_option("--rounds", rounds, "round limit")
        ->check(CLI::Range(1, std::numeric_limits<int32_t>::max()))->capture_default_str();
    app.add_option("--search", labels.Search, "search distance in rings, or the whole grid")
        ->check(CLI::IsMember(LabelList(SearchLabels)))->capture_default_str();
    app.add_option("--decay", labels.Decay, "distance decay: nb or 0 for none, k to divide by r^k")
        ->check(CLI::IsMember(LabelList(DecayLabels)))->capture_default_str();
    app.add_option("--shape", labels.Shape, "impact shape")
        ->check(CLI::IsMember(LabelList(ShapeLabels)))->capture_default_str();
    app.add_option("--seed", seed, "random seed; taken from the clock and reported when absent")
        ->check(CLI::Range(int64_t{0}, int64_t{std::numeric_limits<uint32_t>::max()}));
    app.add_option("--grid-out", gridOut, "write the final grid to this file (one digit per cell)");
    app.add_option("--metrics", metricsOut,
                   "write the group sizes and segregation measures of every round to this CSV file");

    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        if (e.get_exit_code() == static_cast<int>(CLI::ExitCodes::Success)) {
            out << app.help();
            return 0;
        }
        err << "vantiro-run: " << e.what() << " (see vantiro-run --help)\n";
        return 2;
    }

    PendingFile gridFile;
    PendingFile metricsFile;
    for (auto [option, path, file] : {std::tuple{"--grid-out", &gridOut, &gridFile},
                                      std::tuple{"--metrics", &metricsOut, &metricsFile}}) {
        std::string error;
        if (!path->empty() && !file->Open(*path, error)) {
            err << "vantiro-run: " << option << ": " << error << "\n";
            return 2;
        }
    }

    uint32_t runSeed = 0;
    if (seed) {
        runSeed = static_cast<uint32_t>(*seed);
    } else {
        runSeed = MersenneSource::ClockSeed();
        err << "seed: " << runSeed << std::endl;
    }

    const RunSettings settings = ToRunSettings(labels, rounds);
    auto world = std::make_unique<WorldState>();
    MersenneSource random(runSeed);
    RunLogLines printer([&out](const std::string& line) { out << line << '\n'; });
    std::string metrics = std::string(MetricsHeader) + "\n";
    MetricsRecorder recorder(printer, [&metrics](const RoundMetrics& round) {
        metrics.append(MetricsRow(round)).push_back('\n');
    });
    ExecuteRun(settings, recorder, *world, random);
    out.flush();

    for (auto [option, path, file, content] :
         {std::tuple{"--grid-out", &gridOut, &gridFile, GridText(*world)},
          std::tuple{"--metrics", &metricsOut, &metricsFile, std::move(metrics)}}) {
        std::string error;
        if (!path->empty() && !file->Commit(content, error)) {
            err << "vantiro-run: " << option << ": " << error << "\n";
            return 2;
        }
    }
    return 0;
}

}  // namespace vantiro

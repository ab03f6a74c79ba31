#include "run_command.h"

#include <array>
#include <cstdint>
#include <limits>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include "command_options.h"
#include "decimal_number.h"
#include "exit_status.h"
#include "output_file.h"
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

/// A file the command line asks for.
struct RequestedOutput {
    explicit RequestedOutput(const char* option) : Option(option) {}
    const char* Option;
    std::string Path;
    CLI::Option* Given = nullptr;
    OutputFile File;
};

}  // namespace

int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, int outFile) {
    CLI::App app{"Carries out one run of the residential movement model without a window and "
                 "prints its log.",
                 "vantiro-run"};
    app.set_version_flag("--version", VersionText("vantiro-run"));
    SettingLabels labels;
    std::string rounds = "100";
    std::string seed;
    RequestedOutput grid("--grid-out");
    RequestedOutput metrics("--metrics");

    app.add_option("--groups", labels.Groups, "number of groups")
        ->check(CLI::IsMember(LabelList(GroupLabels)))->capture_default_str();
    app.add_option("--discrimination", labels.Discrimination, "minority discrimination")
        ->check(CLI::IsMember(LabelList(DiscriminationLabels)))->capture_default_str();
    app.add_option("--rounds", rounds, "round limit")
        ->check(DecimalIn(1, std::numeric_limits<int32_t>::max()))->capture_default_str();
    app.add_option("--search", labels.Search, "search distance in rings, or the whole grid")
        ->check(CLI::IsMember(LabelList(SearchLabels)))->capture_default_str();
    app.add_option("--decay", labels.Decay, "distance decay: nb or 0 for none, k to divide by r^k")
        ->check(CLI::IsMember(LabelList(DecayLabels)))->capture_default_str();
    app.add_option("--shape", labels.Shape, "impact shape")
        ->check(CLI::IsMember(LabelList(ShapeLabels)))->capture_default_str();
    app.add_option("--seed", seed, "random seed; taken from the clock and reported when absent")
        ->check(DecimalIn(0, std::numeric_limits<uint32_t>::max()));
    grid.Given = app.add_option("--grid-out", grid.Path, "write the final grid to this file (one digit per cell)");
    metrics.Given = app.add_option("--metrics", metrics.Path,
                                   "write the group sizes and segregation measures of every round to this CSV file");
    if (const auto status = ParseOptions(app, argc, argv, out, err)) return *status;

    // Every output is checked before the run, so that bad input costs no work and touches no file.
    std::vector<RequestedOutput*> outputs;
    for (RequestedOutput* output : {&grid, &metrics}) {
        if (output->Given->count() == 0) continue;
        std::string error;
        if (!output->File.Open(output->Path, error)) {
            err << "vantiro-run: " << output->Option << ": " << error << "\n";
            return Refused;
        }
        for (const RequestedOutput* earlier : outputs) {
            if (output->File.SameFile(earlier->File)) {
                err << "vantiro-run: " << earlier->Option << " and " << output->Option
                    << " name the same file; give each its own\n";
                return Refused;
            }
        }
        // A pipe or terminal is written after the log; a file would replace the log.
        if (outFile >= 0 && !output->File.WrittenInPlace() && output->File.SameFileAs(outFile)) {
            err << "vantiro-run: " << output->Option << ": '" << output->Path
                << "' is where standard output goes; name another file\n";
            return Refused;
        }
        outputs.push_back(output);
    }

    uint32_t runSeed = 0;
    if (!seed.empty()) {
        runSeed = static_cast<uint32_t>(*ParseDecimal(seed, 0, std::numeric_limits<uint32_t>::max()));
    } else {
        runSeed = MersenneSource::ClockSeed();
        err << "seed: " << runSeed << std::endl;
    }

    const RunSettings settings =
        ToRunSettings(labels, static_cast<int32_t>(*ParseDecimal(rounds, 1, std::numeric_limits<int32_t>::max())));
    auto world = std::make_unique<WorldState>();
    MersenneSource random(runSeed);
    RunLogLines printer([&out](const std::string& line) { out << line << '\n'; });
    if (metrics.Given->count() != 0) {
        // Rows go out as they come, so a long run's memory stays flat.
        metrics.File.Write(std::string(MetricsHeader) + "\n");
        MetricsRecorder recorder(printer, [&metrics](const RoundMetrics& round) {
            metrics.File.Write(MetricsRow(round) + "\n");
        });
        ExecuteRun(settings, recorder, *world, random);
    } else {
        ExecuteRun(settings, printer, *world, random);
    }
    out.flush();
    if (!out) {
        err << "vantiro-run: cannot write to standard output; no file written\n";
        return Failed;
    }
    if (grid.Given->count() != 0) grid.File.Write(GridText(*world));

    std::vector<OutputFile*> files;
    for (RequestedOutput* output : outputs) files.push_back(&output->File);
    if (std::string error; !CommitOutputs(files, error)) {
        err << "vantiro-run: " << error << "\n";
        return Failed;
    }
    return Success;
}

}  // namespace vantiro

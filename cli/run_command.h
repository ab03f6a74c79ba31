#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>

#include "io/anonymous_file.h"
#include "io/movie_writer.h"
#include "model/run_settings.h"

namespace vantiro {

/// What a command line of vantiro-run asks for.
struct RunRequest {
    RunSettings Settings;
    /// The run's seed; taken from the clock when absent.
    std::optional<uint32_t> Seed;
    /// The files asked for, when asked for (an empty name is refused later, with the reason).
    std::optional<std::string> GridOut;
    std::optional<std::string> MetricsOut;
    std::optional<std::string> ImpactOut;
    /// The group whose impact field --impact-out writes, 1 to the run's groups.
    uint8_t ImpactGroup = 1;
    /// The movie of the map asked for, if any; its format from the name's extension unless
    /// given.
    std::optional<std::string> MovieOut;
    std::optional<MovieFormat> MovieFormatChosen;
    /// Pixels per cell, 1 to MaxCellPixels; 0 for the window map's.
    int MovieScale = 0;
    int MovieFramesPerSecond = DefaultFramesPerSecond;
    /// Turns between two frames; 0 for a frame per round.
    int32_t MovieEvery = 0;
};

/// Parses the command line into `request`. Returns the exit status when there is nothing more
/// to do: --help or --version written to `out`, or bad options reported on `err`.
std::optional<int> ParseRunRequest(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                   RunRequest& request);

/// What vantiro-run's main knows of the world around the command.
struct RunContext {
    /// The descriptors that `out` and `err` write to, if any, so that no output file replaces
    /// the file that the log or the messages go to.
    int OutFile = -1;
    int ErrFile = -1;
    /// How output files are made before they get their names (see AnonymousFile).
    AnonymousFile::Creation Creation = AnonymousFile::Creation::UnnamedWhereSupported;
};

/// The headless runner: parses the command line, carries out one run, prints its log to `out`
/// and writes the files asked for. Returns an ExitStatus; bad input is reported on `err`
/// before anything is run or written.
int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, const RunContext& context = {});

}  // namespace vantiro

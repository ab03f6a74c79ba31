/*
 * Turns a command line into one run of the movement model: the log goes to a stream, and the final
 * grid, the measures, an impact field and a movie go to files when asked for. ParseRunRequest
 * fills a RunRequest and settles what depends on several options at once. RunCommand then opens
 * and compares the outputs, starts the movie, reports a clock seed, plays the run and commits the
 * files together at the end. A bad request returns Refused before the run starts; a failure from
 * the seed line onward returns Failed.
 */
#include "cli/run_command.h"

#include <algorithm>
#include <array>
#include <limits>
#include <memory>
#include <new>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include <CLI/CLI.hpp>

#include <sys/stat.h>
#include <unistd.h>

#include "cli/command_options.h"
#include "model/decimal_number.h"
#include "io/exit_status.h"
#include "model/impact_field.h"
#include "io/map_frame.h"
#include "io/movie_writer.h"
#include "io/run_movie.h"
#include "io/output_file.h"
#include "model/random_source.h"
#include "model/recorded_run.h"
#include "model/round_measures.h"
#include "model/setting_choices.h"
#include "io/setting_text.h"
#include "cli/setting_options.h"

namespace vantiro {
namespace {

// Rows and columns count from 1, so the loops include Rows() and Cols() themselves. Each cell
// becomes the character '0' + Group, which is one digit only up to Group 9. The reserve allows one
// newline a row: 55 x 55 cells take 55 * 56 = 3080 characters.
std::string GridText(const WorldState& world) {
    std::string text;
    text.reserve(static_cast<std::size_t>(world.Rows()) * static_cast<std::size_t>(world.Cols() + 1));
    for (int32_t row = 1; row <= world.Rows(); ++row) {
        for (int32_t col = 1; col <= world.Cols(); ++col) {
            text += static_cast<char>('0' + world.CellGrid[row][col].Group);
        }
        text += '\n';
    }
    return text;
}

/// The impact field as a line per row of a value per column, each the exact double as %.17g in
/// the C locale.
std::string ImpactText(const ImpactGrid& field) {
    // Only the second and later values of a row get a space before them, so no line starts or ends
    // with one.
    std::string text;
    for (int32_t row = 1; row <= field.Rows(); ++row) {
        for (int32_t col = 1; col <= field.Cols(); ++col) {
            if (col > 1) text += ' ';
            text += RealText(field[row][col]);
        }
        text += '\n';
    }
    return text;
}

/// A file the command line asks for, opened.
struct RequestedOutput {
    const char* Option;
    // Refers into the RunRequest, which must therefore outlive this object. It is empty when the
    // option was not given, and File then stays unopened.
    const std::optional<std::string>& Path;
    OutputFile File;
};

// Resolves a MovieScale of 0, meaning none given, into the size fitted to WindowMapPixels. The
// frame limit in ParseRunRequest, the shape in OpenMovie and the frames drawn must agree on this
// number, so all three ask here, once the world's size is settled.
int MovieCellPixels(const RunRequest& request) {
    return request.MovieScale > 0
               ? request.MovieScale
               : FittingCellPixels(RowsOf(request.Settings), ColsOf(request.Settings), WindowMapPixels);
}

/// Whether `file` is a device that keeps nothing written to it, such as /dev/null: a movie may
/// go there along with the log.
bool KeepsNothing(const OutputFile& file) {
    struct stat status {};
    // A terminal is a character device too, so isatty has to rule it out. When fstat fails the
    // answer is false, and the file gets no exemption in OpenMovie.
    return file.WrittenInPlace() && ::fstat(file.Descriptor(), &status) == 0 && S_ISCHR(status.st_mode) &&
           ::isatty(file.Descriptor()) == 0;
}

/// Checks the movie's file against the other outputs and the standard streams, as they are
/// checked, and starts ffmpeg; the exit status when the movie cannot be made.
std::optional<int> OpenMovie(const RunRequest& request, const std::vector<RequestedOutput*>& outputs,
                             const RunContext& context, MovieWriter& movie, std::ostream& err) {
    // Looked for before the movie's file is opened, so that a missing ffmpeg leaves the path
    // untouched.
    const std::optional<std::string> ffmpeg = FindFfmpeg();
    if (!ffmpeg) {
        err << "vantiro-run: --movie: " << NoFfmpegText() << "\n";
        return Refused;
    }
    // Both optionals are read untested: the caller comes here only with MovieOut set, and
    // ParseRunRequest has by then chosen a format or refused.
    if (std::string error; !movie.OpenFile(*request.MovieOut, *request.MovieFormatChosen, error, context.Creation)) {
        err << "vantiro-run: --movie: " << error << "\n";
        return Refused;
    }
    // Whatever terminal it is (/dev/tty is not the /dev/pts/N the log goes to, though it
    // shows there), a movie is no text to show on one.
    if (movie.File().WrittenInPlace() && ::isatty(movie.File().Descriptor()) != 0) {
        err << "vantiro-run: --movie: '" << *request.MovieOut << "' is a terminal; name a file\n";
        return Refused;
    }
    for (const RequestedOutput* earlier : outputs) {
        if (movie.File().SameFile(earlier->File)) {
            err << "vantiro-run: " << earlier->Option << " and --movie name the same file; give each its own\n";
            return Refused;
        }
    }
    // Unlike the other outputs, not even after the log: the log and ffmpeg would write into
    // the pipe or terminal at once, and each would spoil the other.
    for (const auto& [stream, fd] : {std::pair{"standard output", context.OutFile}, std::pair{"standard error", context.ErrFile}}) {
        // A descriptor of -1 means that the stream has none to compare. With the log sent to
        // /dev/null, a movie to /dev/null passes because KeepsNothing holds; a pipe that takes
        // both is refused.
        if (fd >= 0 && movie.File().SameFileAs(fd) && !KeepsNothing(movie.File())) {
            err << "vantiro-run: --movie: '" << *request.MovieOut << "' is where " << stream << " goes; name another file\n";
            return Refused;
        }
    }
    const RunSettings& settings = request.Settings;
    const int scale = MovieCellPixels(request);
    // 55 x 55 cells at 8 pixels make 440 x 440. ParseRunRequest has held the larger product to
    // MaxFrameSide, so these int products cannot overflow.
    const MovieShape shape{*request.MovieFormatChosen, scale * RowsOf(settings), scale * ColsOf(settings),
                           request.MovieFramesPerSecond};
    if (std::string error; !movie.Start(shape, *ffmpeg, error)) {
        err << "vantiro-run: --movie: " << error << "\n";
        return Refused;
    }
    return std::nullopt;
}

}  // namespace

// The options only store what they are given. Checks that need several values wait until parsing
// is over, because options may come in any order.
std::optional<int> ParseRunRequest(int argc, const char* const* argv, std::ostream& out, std::ostream& err,
                                   RunRequest& request) {
    CLI::App app{"Carries out one run of the residential movement model without a window and "
                 "prints its log.",
                 "vantiro-run"};
    app.set_version_flag("--version", VersionText("vantiro-run"));
    RunSettings& settings = request.Settings;
    // The defaults that --help shows are taken from the settings as they stand at this call, so
    // nothing may change them earlier.
    AddRuleOptions(app, settings);
    // The upper bound is the largest uint32_t, so the cast loses nothing. Without the option Seed
    // stays empty, which is how RunCommand tells an absent seed from a given 0.
    AddDecimalOption(app, "--seed", 0, std::numeric_limits<uint32_t>::max(),
                     [&](uint64_t v) { request.Seed = static_cast<uint32_t>(v); },
                     "random seed; taken from the clock and reported when absent");
    app.add_option_function<std::string>(
           "--grid-out", [&](const std::string& path) { request.GridOut = path; },
           "write the final grid to this file (one digit per cell)")
        ->check(FileName())
        ->type_name("FILE");
    app.add_option_function<std::string>(
           "--metrics", [&](const std::string& path) { request.MetricsOut = path; },
           "write the group sizes and segregation measures of every round to this CSV file")
        ->check(FileName())
        ->type_name("FILE");
    CLI::Option* impactOut =
        app.add_option_function<std::string>(
               "--impact-out", [&](const std::string& path) { request.ImpactOut = path; },
               "after the run, write the impact field of --impact-group to this file (a line of values per row)")
            ->check(FileName())
        ->type_name("FILE");
    AddDecimalOption(app, "--impact-group", 1, MaxGroups, [&](uint64_t v) { request.ImpactGroup = static_cast<uint8_t>(v); },
                     "the group whose impact field --impact-out writes, 1 to the number of groups")
        ->type_name("GROUP")
        ->default_str("1")
        ->needs(impactOut);
    CLI::Option* movie =
        app.add_option_function<std::string>(
               "--movie", [&](const std::string& path) { request.MovieOut = path; },
               "write a movie of the map, rounds 0 to the end, to this file: .mp4 (H.264), .webm (VP9) or "
               ".gif; needs the ffmpeg program")
            ->check(FileName())
            ->type_name("FILE");
    std::vector<std::string> formats;
    for (const MovieFormatChoice& choice : MovieFormatChoices) formats.emplace_back(choice.Extension);
    app.add_option_function<std::string>(
           "--movie-format",
           [&](const std::string& label) {
               // MovieFormatOfName goes by the extension of a file name, so the label is made into
               // one: "webm" becomes ".webm".
               std::string name = ".";
               name += label;
               request.MovieFormatChosen = MovieFormatOfName(name);
           },
           "the movie's format, whatever its name's extension")
        ->check(CLI::IsMember(formats))
        ->type_name("FORMAT")
        ->needs(movie);
    // The lower bound of 1 here and for --movie-every keeps 0 free as the mark of an option not
    // given.
    AddDecimalOption(app, "--movie-scale", 1, MaxCellPixels, [&](uint64_t v) { request.MovieScale = static_cast<int>(v); },
                     "pixels per cell in the movie; by default the window map's (8 for 55 x 55)")
        ->type_name("K")
        ->needs(movie);
    AddDecimalOption(app, "--movie-fps", 1, MaxFramesPerSecond,
                     [&](uint64_t v) { request.MovieFramesPerSecond = static_cast<int>(v); },
                     "the movie's frames a second")
        ->type_name("F")
        ->default_str(std::to_string(DefaultFramesPerSecond))
        ->needs(movie);
    AddDecimalOption(app, "--movie-every", 1, std::numeric_limits<int32_t>::max(),
                     [&](uint64_t v) { request.MovieEvery = static_cast<int32_t>(v); },
                     "a frame every T turns instead of one a round")
        ->type_name("T")
        ->needs(movie);
    // Filled by callbacks that hold a reference to it, so it must live until ParseOptions returns.
    WorldOptions world;
    AddWorldOptions(app, world);
    if (const auto status = ParseOptions(app, argc, argv, out, err)) return status;
    // Comes before the checks below, which read the group count and the world's size from the
    // settings. The count of --groups tells a value the user typed from the default, which look
    // alike in the settings.
    if (const auto problem = ApplyWorldOptions(world, app.count("--groups") > 0, settings)) {
        err << "vantiro-run: " << *problem << "\n";
        return Refused;
    }
    // The option's own bound is MaxGroups, fixed before parsing; group 3 passes it and is still
    // refused here in a run of 2 groups.
    if (request.ImpactGroup > settings.GroupCount) {
        err << "vantiro-run: --impact-group: the run has " << int{settings.GroupCount} << " groups; name one from 1 to "
            << int{settings.GroupCount} << "\n";
        return Refused;
    }
    if (request.MovieOut) {
        const int32_t side = std::max(RowsOf(settings), ColsOf(settings));
        const int scale = MovieCellPixels(request);
        // The larger side decides, and a fitted scale is checked as well as a typed one. The
        // product is taken in 64 bits so that a large world at a large scale cannot overflow
        // before the comparison: 1000 cells at 8 pixels give 8000.
        if (int64_t{scale} * side > MaxFrameSide) {
            err << "vantiro-run: --movie-scale: " << scale << " pixels a cell make frames of " << int64_t{scale} * side
                << " pixels a side, more than " << MaxFrameSide << "; choose at most " << std::max(MaxFrameSide / side, 1)
                << " for this world\n";
            return Refused;
        }
    }
    // A typed --movie-format wins, so "map.out" is accepted along with it, while "map.gif" needs
    // none. From here on a set MovieOut implies a chosen format, which OpenMovie relies on.
    if (request.MovieOut && !request.MovieFormatChosen) {
        request.MovieFormatChosen = MovieFormatOfName(*request.MovieOut);
        if (!request.MovieFormatChosen) {
            err << "vantiro-run: --movie: '" << *request.MovieOut
                << "' ends in none of .mp4, .webm and .gif; add one, or give --movie-format\n";
            return Refused;
        }
    }
    return std::nullopt;
}

int RunCommand(int argc, const char* const* argv, std::ostream& out, std::ostream& err, const RunContext& context) {
    RunRequest request;
    if (const auto status = ParseRunRequest(argc, argv, out, err, request)) return *status;

    // Every output is checked before the run, so that bad input costs no work and touches no file.
    RequestedOutput grid{"--grid-out", request.GridOut, {}};
    RequestedOutput metrics{"--metrics", request.MetricsOut, {}};
    RequestedOutput impact{"--impact-out", request.ImpactOut, {}};
    std::vector<RequestedOutput*> outputs;
    for (RequestedOutput* output : {&grid, &metrics, &impact}) {
        // An option not given stays out of the list, so later steps that go through the outputs
        // need no test of Path.
        if (!output->Path) continue;
        std::string error;
        if (!output->File.Open(*output->Path, error, context.Creation)) {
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
        // A pipe or terminal is written after the log; a file would replace the log, or the
        // messages.
        for (const auto& [stream, fd] : {std::pair{"standard output", context.OutFile}, std::pair{"standard error", context.ErrFile}}) {
            if (fd >= 0 && !output->File.WrittenInPlace() && output->File.SameFileAs(fd)) {
                err << "vantiro-run: " << output->Option << ": '" << *output->Path << "' is where " << stream
                    << " goes; name another file\n";
                return Refused;
            }
        }
        outputs.push_back(output);
    }
    MovieWriter movie;
    if (request.MovieOut) {
        // Comes after the text outputs because OpenMovie compares the movie with each of them, and
        // so that ffmpeg is not started for a request they would refuse.
        if (const auto status = OpenMovie(request, outputs, context, movie, err)) return *status;
    }

    if (!request.Seed) {
        request.Seed = MersenneSource::ClockSeed();
        // Without this line the run could not be repeated: failing to write it fails the run.
        err << "seed: " << *request.Seed << std::endl;
        // std::endl flushes, so a failed write already shows in the stream's state here, before
        // any turn is played.
        if (!err) return Failed;
    }
    // A world of the largest sizes may not fit the memory a process is allowed: that is said,
    // and the outputs, not yet committed, are left unmade.
    try {
        // Lines and rows go out as they come, so a long run's memory stays flat.
        RunRecords records;
        records.Line = [&out](const std::string& line) { out << line << '\n'; };
        // The header is written before the run is built, so that it stands above the first row the
        // callback adds.
        if (metrics.Path) {
            metrics.File.Write(MeasuresHeader() + "\n");
            records.Measures = [&metrics](const RoundMeasures& round) { metrics.File.Write(MeasuresRow(round) + "\n"); };
        }
        RecordedRun run(request.Settings, *request.Seed, std::move(records));
        const WorldState& world = run.World();
        run.Start();
        if (movie.Started()) {
            // Frames between its rounds or turns.
            const MovieFrames frames{MovieCellPixels(request), request.MovieEvery, std::nullopt};
            if (std::string error; !PlayIntoMovie(run, frames, MapPicture(world, frames), movie,
                                                        [](int64_t) { return true; }, error)) {
                out.flush();
                err << "vantiro-run: --movie: " << error << "; no file written\n";
                return Failed;
            }
        } else {
            while (!run.Driver().Finished()) run.PlayRound();
        }
        out.flush();
        // A lost log fails the run while the files are still uncommitted, so that none of them
        // takes its name.
        if (!out) {
            err << "vantiro-run: cannot write to standard output; no file written\n";
            return Failed;
        }
        // Written only now, because the grid shows the world after the last round, and text that
        // goes straight to a pipe or terminal must follow the flushed log.
        if (grid.Path) grid.File.Write(GridText(world));
        if (impact.Path) {
            ImpactGrid field;
            ComputeImpactField(world, request.Settings, request.ImpactGroup, NoCell, field);
            impact.File.Write(ImpactText(field));
        }

        std::vector<OutputFile*> files;
        for (RequestedOutput* output : outputs) files.push_back(&output->File);
        if (movie.Started()) {
            // Finished before the commit, so that a movie that fails also keeps the text files
            // from being put in place.
            if (std::string error; !movie.Finish(error)) {
                err << "vantiro-run: --movie: " << error << "; no file written\n";
                return Failed;
            }
            files.push_back(&movie.File());
        }
        if (std::string error; !CommitOutputs(files, error)) {
            err << "vantiro-run: " << error << "\n";
            return Failed;
        }
    } catch (const std::bad_alloc&) {
        // The sizes come from the request, since the run and its world are gone once the exception
        // reaches this handler.
        err << "vantiro-run: not enough memory for a world of " << RowsOf(request.Settings) << " x "
            << ColsOf(request.Settings) << " cells; no file written\n";
        return Failed;
    }
    return Success;
}

}  // namespace vantiro

#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "io/movie_writer.h"
#include "model/recorded_run.h"
#include "model/run_driver.h"
#include "model/run_settings.h"

namespace vantiro {

/// Which frames a movie of a run takes.
struct MovieFrames {
    /// Pixels per cell, 1 to MaxCellPixels.
    int CellPixels = 8;
    /// Turns between two frames; 0 for a frame at the end of every round.
    int32_t EveryTurns = 0;
    /// The turns, counted from the start, after which the movie ends (the moment a window
    /// shows); none for the run's end. The last frame shows that moment, or in a movie of
    /// rounds the end of the last round completed by then.
    std::optional<int64_t> TurnLimit;
};

/// Turns played by `run` since its start.
int64_t TurnsSinceStart(const RunDriver& run, int32_t agents);

/// What a frame shows at the moment it is taken, drawn into the frame it is given.
using FramePicture = std::function<void(RgbFrame& frame)>;
/// The map of `world` at frames.CellPixels.
FramePicture MapPicture(const WorldState& world, const MovieFrames& frames);

/// Plays `run`, just started, on to its end or to frames.TurnLimit, handing `movie` the
/// picture at the start and then after every round or every frames.EveryTurns turns (and at
/// the end, when that falls between two). `carryOn`, asked after every frame, ends it early by
/// returning false; then `error` stays empty. False on failure too, with `error` saying why.
bool PlayIntoMovie(RecordedRun& run, const MovieFrames& frames, const FramePicture& picture, MovieWriter& movie,
                   const std::function<bool(int64_t turns)>& carryOn, std::string& error);

/// Everything a movie of a past run needs: runs are exact, so it is played again from its
/// settings and seed, in a world of its own.
struct RunMovieRequest {
    RunSettings Settings;
    uint32_t Seed = 0;
    MovieFrames Frames;
    MovieShape Shape;  ///< its Width and Height are worked out from the world and CellPixels
};

/// Writes the movie of `request` to `path` with `ffmpeg`, and puts it in place only when it
/// is complete: a failure, or `carryOn` returning false (a cancel, `error` empty), leaves no
/// file. `carryOn` hears the turns played so far. `wait`, when given, waits for ffmpeg (see
/// MovieWait), and giving up there is a cancel too. `targets` is what the file may be besides a
/// regular one (see OutputFile).
bool WriteRunMovie(const std::string& path, const RunMovieRequest& request, const std::string& ffmpeg,
                   const std::function<bool(int64_t turns)>& carryOn, std::string& error, const MovieWait& wait = {},
                   InPlaceTargets targets = InPlaceTargets::PipesAndDevices);

}  // namespace vantiro

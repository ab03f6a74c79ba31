#include "io/run_movie.h"

#include <algorithm>

#include "io/map_frame.h"
#include "model/random_source.h"

namespace vantiro {

int64_t TurnsSinceStart(const RunDriver& run, int32_t agents) {
    return int64_t{std::max(run.Round() - 1, 0)} * agents + run.TurnsPlayed();
}

FramePicture MapPicture(const WorldState& world, const MovieFrames& frames) {
    return [&world, cellPixels = frames.CellPixels](RgbFrame& frame) { DrawMapFrame(world, cellPixels, frame); };
}

bool PlayIntoMovie(RunDriver& run, int32_t agents, const MovieFrames& frames, const FramePicture& picture,
                   MovieWriter& movie, const std::function<bool(int64_t turns)>& carryOn, std::string& error) {
    RgbFrame frame;
    // Whether to go on after a frame: the movie took it and nobody cancelled.
    const auto addFrame = [&] {
        picture(frame);
        return movie.AddFrame(frame, error) && carryOn(TurnsSinceStart(run, agents));
    };
    const int64_t limit = frames.TurnLimit.value_or(INT64_MAX);
    if (!addFrame()) return false;
    if (frames.EveryTurns == 0) {
        while (!run.Finished() && TurnsSinceStart(run, agents) + agents <= limit) {
            run.PlayRound();
            if (!addFrame()) return false;
        }
        return true;
    }
    int32_t sinceFrame = 0;
    while (!run.Finished() && TurnsSinceStart(run, agents) < limit) {
        run.PlayTurn();
        if (++sinceFrame == frames.EveryTurns) {
            sinceFrame = 0;
            if (!addFrame()) return false;
        }
    }
    return sinceFrame == 0 || addFrame();
}

bool WriteRunMovie(const std::string& path, const RunMovieRequest& request, const std::string& ffmpeg,
                   const std::function<bool(int64_t turns)>& carryOn, std::string& error, const MovieWait& wait,
                   InPlaceTargets targets) {
    MovieShape shape = request.Shape;
    shape.Width = request.Frames.CellPixels * RowsOf(request.Settings);
    shape.Height = request.Frames.CellPixels * ColsOf(request.Settings);
    MovieWriter movie;
    movie.SetWait(wait);
    if (!movie.Open(path, shape, ffmpeg, error, AnonymousFile::Creation::UnnamedWhereSupported, targets)) return false;
    WorldState world;
    MersenneSource random(request.Seed);
    RunDisplay unseen;
    RunDriver run(request.Settings, world, random, unseen);
    run.Start();
    if (!PlayIntoMovie(run, world.Agents(), request.Frames, MapPicture(world, request.Frames), movie, carryOn, error)) {
        return false;
    }
    return movie.Finish(error) && movie.Commit(error);
}

}  // namespace vantiro

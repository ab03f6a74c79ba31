/*
 * Replays a run from its settings and seed and films it. WriteRunMovie opens the writer, starts a
 * fresh run and hands both to PlayIntoMovie, which alternates between playing and adding frames. A
 * single RgbFrame is drawn over for each picture and then given to the writer. The file is
 * committed only once playing and finishing have both succeeded.
 */
#include "io/run_movie.h"

#include <algorithm>

#include "io/map_frame.h"

namespace vantiro {

int64_t TurnsSinceStart(const RunDriver& run, int32_t agents) {
    // Widened before the product, so a long run cannot overflow 32 bits. Round 3 with 100 agents
    // and 7 turns played gives 2 * 100 + 7 = 207.
    return int64_t{std::max(run.Round() - 1, 0)} * agents + run.TurnsPlayed();
}

FramePicture MapPicture(const WorldState& world, const MovieFrames& frames) {
    // Holds `world` by reference, so the world must outlive the picture; the cell size is copied.
    return [&world, cellPixels = frames.CellPixels](RgbFrame& frame) { DrawMapFrame(world, cellPixels, frame); };
}

bool PlayIntoMovie(RecordedRun& run, const MovieFrames& frames, const FramePicture& picture, MovieWriter& movie,
                   const std::function<bool(int64_t turns)>& carryOn, std::string& error) {
    const RunDriver& driver = run.Driver();
    const int32_t agents = run.World().Agents();
    RgbFrame frame;
    // Whether to go on after a frame: the movie took it and nobody cancelled.
    const auto addFrame = [&] {
        picture(frame);
        return movie.AddFrame(frame, error) && carryOn(TurnsSinceStart(driver, agents));
    };
    const int64_t limit = frames.TurnLimit.value_or(INT64_MAX);
    if (!addFrame()) return false;
    if (frames.EveryTurns == 0) {
        // A round is played only if it fits whole: with 100 agents and a limit of 250, the last
        // one ends at turn 200.
        while (!driver.Finished() && TurnsSinceStart(driver, agents) + agents <= limit) {
            run.PlayRound();
            if (!addFrame()) return false;
        }
        return true;
    }
    int32_t sinceFrame = 0;
    while (!driver.Finished() && TurnsSinceStart(driver, agents) < limit) {
        run.PlayTurn();
        if (++sinceFrame == frames.EveryTurns) {
            sinceFrame = 0;
            if (!addFrame()) return false;
        }
    }
    // Turns left over since the last frame get one more: every 10 turns up to 25 gives frames at
    // 0, 10, 20 and 25.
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
    RecordedRun run(request.Settings, request.Seed);
    run.Start();
    if (!PlayIntoMovie(run, request.Frames, MapPicture(run.World(), request.Frames), movie, carryOn, error)) {
        return false;
    }
    return movie.Finish(error) && movie.Commit(error);
}

}  // namespace vantiro

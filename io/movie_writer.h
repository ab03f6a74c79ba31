#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <sys/types.h>

#include "io/anonymous_file.h"
#include "io/file_descriptor.h"
#include "io/map_frame.h"
#include "io/output_file.h"

namespace vantiro {

enum class MovieFormat { Mp4, WebM, Gif };

/// A movie format: its name's extension and what a file dialog's filter calls it.
struct MovieFormatChoice {
    MovieFormat Format;
    std::string_view Extension;
    std::string_view Label;
};
inline constexpr MovieFormatChoice MovieFormatChoices[] = {
    {MovieFormat::Mp4, "mp4", "MP4 video (H.264)"},
    {MovieFormat::WebM, "webm", "WebM video (VP9)"},
    {MovieFormat::Gif, "gif", "Animated GIF"},
};

/// The format a file name's extension names (any case), if any.
std::optional<MovieFormat> MovieFormatOfName(std::string_view path);
std::string_view MovieExtension(MovieFormat format);

/// The frames a second a movie plays at unless told otherwise, and the range allowed.
inline constexpr int DefaultFramesPerSecond = 10;
inline constexpr int MaxFramesPerSecond = 100;

/// The full name of the executable `program` in the folders of `searchPath` (as PATH lists
/// them), if there is one.
std::optional<std::string> FindProgram(std::string_view program, std::string_view searchPath);
/// The ffmpeg program on this process's PATH, which every movie is encoded by.
std::optional<std::string> FindFfmpeg();
/// What to tell a user for whom FindFfmpeg finds nothing.
std::string_view NoFfmpegText();

/// What a movie is made of: frames of Width x Height pixels, FramesPerSecond of them a second.
struct MovieShape {
    MovieFormat Format = MovieFormat::Mp4;
    int Width = 0;
    int Height = 0;
    int FramesPerSecond = DefaultFramesPerSecond;
    /// The frames hold the map's colours alone, so a GIF takes them as its palette and
    /// decodes exactly; otherwise (the whole form) each GIF frame gets a palette of its own.
    bool MapColoursOnly = true;
};

/// Waits on behalf of a MovieWriter until `fd` is ready for `events`: POLLOUT when ffmpeg can
/// take more of a frame, POLLIN when it has ended. Returns false to give the movie up at once.
/// A window runs its event loop meanwhile, so that a stalled ffmpeg freezes nothing.
using MovieWait = std::function<bool(int fd, short events)>;

/// A movie written by the ffmpeg program, to which frames go as raw rgb24 down a socket.
/// The file follows OutputFile's rules: ffmpeg writes into the unnamed replacement (or the
/// fallback's hidden name), and the movie gets its name only at Commit, complete. H.264 frames
/// are padded with black to even sizes; a GIF's palette is the map's, so its frames decode to
/// exactly what was given. Cancelling, failing or being destroyed before Commit ends ffmpeg and
/// leaves no file.
class MovieWriter {
public:
    MovieWriter() = default;
    MovieWriter(const MovieWriter&) = delete;
    MovieWriter& operator=(const MovieWriter&) = delete;
    ~MovieWriter() { Cancel(); }

    /// Checks `path` as OutputFile::Open does (its refusals are `error`), then starts `ffmpeg`
    /// (a full name, from FindFfmpeg) encoding into it.
    bool Open(const std::string& path, const MovieShape& shape, const std::string& ffmpeg, std::string& error,
              AnonymousFile::Creation creation = AnonymousFile::Creation::UnnamedWhereSupported,
              InPlaceTargets targets = InPlaceTargets::PipesAndDevices);
    /// Checks `path` for a movie of `format` and keeps it, to start ffmpeg later with Start; for
    /// a caller that checks its outputs before it knows the frames' size. Besides OutputFile's
    /// refusals, an MP4 is refused a pipe or a terminal: its muxer seeks back in the file.
    bool OpenFile(const std::string& path, MovieFormat format, std::string& error,
                  AnonymousFile::Creation creation = AnonymousFile::Creation::UnnamedWhereSupported,
                  InPlaceTargets targets = InPlaceTargets::PipesAndDevices);
    bool Start(const MovieShape& shape, const std::string& ffmpeg, std::string& error);
    bool Started() const { return ffmpeg_ > 0; }

    /// How AddFrame and Finish wait for ffmpeg; without one they block until it is ready.
    void SetWait(MovieWait wait) { wait_ = std::move(wait); }

    /// Hands ffmpeg one frame of the shape's size. Fails, with ffmpeg's own words, when ffmpeg
    /// has ended; with `error` empty when the wait gave the movie up, which then ends as Cancel.
    bool AddFrame(const RgbFrame& frame, std::string& error);
    /// Ends the frames, waits for ffmpeg and makes its file durable; fails with ffmpeg's words
    /// when it did not succeed or left the file empty, or with `error` empty when the wait gave
    /// the movie up.
    bool Finish(std::string& error);
    /// Puts the finished movie in place.
    bool Commit(std::string& error) { return file_.Commit(error); }
    /// Ends ffmpeg at once; the movie is never put in place.
    void Cancel();

    int Frames() const { return frames_; }
    const OutputFile& File() const { return file_; }
    OutputFile& File() { return file_; }

private:
    bool Failure(std::string_view what, std::string& error);
    /// Waits for `fd` to be ready for `events`, by the wait given or else by blocking; false
    /// when the wait gave up.
    bool Await(int fd, short events);
    /// Waits for ffmpeg to end without blocking where a wait is given; false when it gave up.
    bool AwaitEnd();
    int Wait();
    std::string Messages() const;

    OutputFile file_;
    MovieShape shape_;
    pid_t ffmpeg_ = -1;
    FileDescriptor input_;
    FileDescriptor messages_;
    int frames_ = 0;
    MovieWait wait_;
};

}  // namespace vantiro

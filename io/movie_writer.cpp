#include "io/movie_writer.h"

#include <array>
#include <cassert>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "model/error_text.h"
#include "io/group_palette.h"

extern char** environ;

namespace vantiro {
namespace {

// The descriptors ffmpeg finds its movie file and its GIF palette at, and their names for it.
constexpr int MovieDescriptor = 3;
constexpr int PaletteDescriptor = 4;
constexpr const char* MovieUrl = "file:/dev/fd/3";
constexpr const char* PaletteUrl = "file:/dev/fd/4";
/// Of ffmpeg's messages, the end is kept: the reason for a failure comes last.
constexpr std::size_t MessageLimit = 2000;

bool EndsWith(std::string_view text, std::string_view end) {
    if (text.size() < end.size()) return false;
    for (std::size_t i = 0; i < end.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[text.size() - end.size() + i])) != end[i]) return false;
    }
    return true;
}

/// paletteuse takes a palette of 256 entries: the map's colours, then black again.
std::string PalettePicture() {
    std::string picture = "P6\n16 16\n255\n";
    for (std::size_t i = 0; i < 256; ++i) {
        const RgbColour colour = i < GroupPalette.size() ? GroupPalette[i] : GroupPalette[0];
        picture += static_cast<char>(colour.Red);
        picture += static_cast<char>(colour.Green);
        picture += static_cast<char>(colour.Blue);
    }
    return picture;
}

/// A file in memory holding `content`, read from its start by whoever opens it by /dev/fd.
FileDescriptor MemoryFile(const char* name, std::string_view content) {
    FileDescriptor file(::memfd_create(name, MFD_CLOEXEC));
    if (!file.IsOpen()) return file;
    for (std::size_t done = 0; done < content.size();) {
        const ssize_t written = ::write(file.Get(), content.data() + done, content.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return FileDescriptor();
        done += static_cast<std::size_t>(written);
    }
    return file;
}

std::vector<std::string> FfmpegArguments(const std::string& ffmpeg, const MovieShape& shape) {
    std::string size = std::to_string(shape.Width);
    size += 'x';
    size += std::to_string(shape.Height);
    // -xerror: without it ffmpeg reports a failed write (a full disk) and still succeeds.
    std::vector<std::string> arguments{ffmpeg, "-hide_banner", "-loglevel", "error", "-xerror", "-nostdin",
                                       "-f", "rawvideo", "-pix_fmt", "rgb24", "-s", size,
                                       "-framerate", std::to_string(shape.FramesPerSecond), "-i", "pipe:0"};
    const auto add = [&arguments](std::initializer_list<const char*> more) { arguments.insert(arguments.end(), more.begin(), more.end()); };
    switch (shape.Format) {
        case MovieFormat::Mp4:
            // yuv420p, the only H.264 that every player takes, halves the colour's resolution
            // and so needs even sizes; the quality keeps the map's sharp cell edges.
            add({"-vf", "pad=ceil(iw/2)*2:ceil(ih/2)*2", "-c:v", "libx264", "-preset", "fast", "-crf", "16",
                 "-pix_fmt", "yuv420p", "-f", "mp4"});
            break;
        case MovieFormat::WebM:
            add({"-c:v", "libvpx-vp9", "-crf", "20", "-b:v", "0", "-deadline", "good", "-cpu-used", "4",
                 "-row-mt", "1", "-pix_fmt", "yuv420p", "-f", "webm"});
            break;
        case MovieFormat::Gif:
            // A fixed palette of the map's colours, without dithering, keeps every pixel exact
            // and needs no pass over all frames first.
            if (shape.MapColoursOnly) {
                add({"-f", "ppm_pipe", "-i", PaletteUrl, "-lavfi", "[0:v][1:v]paletteuse=dither=none", "-f",
                     "gif"});
            } else {
                // One palette per frame, from that frame alone: nothing waits for the last one.
                add({"-lavfi",
                     "split[a][b];[a]palettegen=stats_mode=single:reserve_transparent=0[p];[b][p]paletteuse=new=1:dither=none",
                     "-f", "gif"});
            }
            break;
    }
    add({"-y", MovieUrl});
    return arguments;
}

}  // namespace

std::optional<MovieFormat> MovieFormatOfName(std::string_view path) {
    for (const MovieFormatChoice& choice : MovieFormatChoices) {
        std::string end = ".";
        end += choice.Extension;
        if (EndsWith(path, end)) return choice.Format;
    }
    return std::nullopt;
}

std::string_view MovieExtension(MovieFormat format) {
    for (const MovieFormatChoice& choice : MovieFormatChoices) {
        if (choice.Format == format) return choice.Extension;
    }
    return {};
}

std::optional<std::string> FindProgram(std::string_view program, std::string_view searchPath) {
    while (true) {
        const std::size_t colon = searchPath.find(':');
        const std::string_view folder = searchPath.substr(0, colon);
        // An empty entry is the current folder, as the shell reads PATH.
        std::string candidate(folder.empty() ? std::string_view(".") : folder);
        candidate += '/';
        candidate.append(program);
        struct stat status {};
        if (::stat(candidate.c_str(), &status) == 0 && S_ISREG(status.st_mode) && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        if (colon == std::string_view::npos) return std::nullopt;
        searchPath.remove_prefix(colon + 1);
    }
}

std::optional<std::string> FindFfmpeg() {
    const char* searchPath = std::getenv("PATH");
    return FindProgram("ffmpeg", searchPath != nullptr ? searchPath : "/usr/bin:/bin");
}

std::string_view NoFfmpegText() {
    return "movies are encoded by the ffmpeg program, which is not on the PATH; install it "
           "(Debian: apt-get install ffmpeg, or scripts/install-deps)";
}

bool MovieWriter::Open(const std::string& path, const MovieShape& shape, const std::string& ffmpeg,
                       std::string& error, AnonymousFile::Creation creation, InPlaceTargets targets) {
    return OpenFile(path, shape.Format, error, creation, targets) && Start(shape, ffmpeg, error);
}

bool MovieWriter::OpenFile(const std::string& path, MovieFormat format, std::string& error,
                           AnonymousFile::Creation creation, InPlaceTargets targets) {
    assert(!file_.IsOpen());
    // A named pipe is refused by its type, before an open that would wait for a reader.
    if (format == MovieFormat::Mp4 && targets == InPlaceTargets::PipesAndDevices) targets = InPlaceTargets::DevicesOnly;
    if (!file_.Open(path, error, creation, targets)) return false;
    // ffmpeg would find out only at its first frame, once the run is under way.
    if (format == MovieFormat::Mp4 && file_.WrittenInPlace() && ::lseek(file_.Descriptor(), 0, SEEK_CUR) < 0) {
        error = ErrorText({"'", path, "' is a pipe or a terminal, and an MP4 movie needs a file it can seek in; "
                                      "name a file, or take WebM or GIF"});
        file_ = OutputFile();
        return false;
    }
    return true;
}

bool MovieWriter::Start(const MovieShape& shape, const std::string& ffmpeg, std::string& error) {
    assert(file_.IsOpen() && !Started());
    assert(shape.Width > 0 && shape.Height > 0 && shape.FramesPerSecond >= 1);
    shape_ = shape;
    // A socket, not a pipe: a write to an ffmpeg that has ended fails with EPIPE instead of
    // raising SIGPIPE, which would end the program (or run vantiro-run's cleanup).
    int pair[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair) != 0) {
        error = CannotText("start ffmpeg for", file_.Path(), errno);
        return false;
    }
    input_.Reset(pair[0]);
    FileDescriptor ffmpegInput(pair[1]);
    // Never blocked in send: a full socket is waited for by Await, which a window keeps live.
    if (::fcntl(input_.Get(), F_SETFL, ::fcntl(input_.Get(), F_GETFL) | O_NONBLOCK) != 0) {
        error = CannotText("start ffmpeg for", file_.Path(), errno);
        return false;
    }
    messages_ = FileDescriptor(::memfd_create("ffmpeg-messages", MFD_CLOEXEC));
    FileDescriptor palette = shape.Format == MovieFormat::Gif ? MemoryFile("palette", PalettePicture()) : FileDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    FileDescriptor nothing(::open("/dev/null", O_RDWR | O_CLOEXEC));
    if (!messages_.IsOpen() || !palette.IsOpen() || !nothing.IsOpen()) {
        error = CannotText("start ffmpeg for", file_.Path(), errno);
        return false;
    }
    // Each source is first moved above the numbers it goes to, so that no dup2 overwrites a
    // source still to come.
    const std::array<std::pair<int, int>, 5> wiring{{{ffmpegInput.Get(), STDIN_FILENO},
                                                     {nothing.Get(), STDOUT_FILENO},
                                                     {messages_.Get(), STDERR_FILENO},
                                                     {file_.Descriptor(), MovieDescriptor},
                                                     {palette.Get(), PaletteDescriptor}}};
    std::vector<FileDescriptor> raised;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    for (const auto& [source, target] : wiring) {
        raised.emplace_back(::fcntl(source, F_DUPFD_CLOEXEC, 10));
        if (!raised.back().IsOpen()) {
            posix_spawn_file_actions_destroy(&actions);
            error = CannotText("start ffmpeg for", file_.Path(), errno);
            return false;
        }
        posix_spawn_file_actions_adddup2(&actions, raised.back().Get(), target);
    }
    // ffmpeg starts with the default handling of every signal and none held back, whatever
    // this program set up for itself (vantiro-run ignores SIGXFSZ and may hold signals).
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    sigset_t every;
    sigfillset(&every);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &every);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    const std::vector<std::string> arguments = FfmpegArguments(ffmpeg, shape);
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int failure = ::posix_spawn(&pid, ffmpeg.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (failure != 0) {
        error = CannotText("run", ffmpeg, failure);
        return false;
    }
    ffmpeg_ = pid;
    frames_ = 0;
    return true;
}

bool MovieWriter::AddFrame(const RgbFrame& frame, std::string& error) {
    assert(Started());
    assert(frame.Width == shape_.Width && frame.Height == shape_.Height);
    const uint8_t* data = frame.Pixels.data();
    std::size_t left = frame.Pixels.size();
    while (left > 0) {
        const ssize_t sent = ::send(input_.Get(), data, left, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (Await(input_.Get(), POLLOUT)) continue;
            Cancel();
            error.clear();
            return false;
        }
        if (sent < 0) return Failure("stopped taking frames", error);
        data += sent;
        left -= static_cast<std::size_t>(sent);
    }
    ++frames_;
    return true;
}

bool MovieWriter::Finish(std::string& error) {
    assert(Started());
    input_.Reset();
    if (!AwaitEnd()) {
        Cancel();
        error.clear();
        return false;
    }
    const int status = Wait();
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return Failure("failed", error);
    // An ffmpeg that succeeds having written nothing has made no movie; a pipe or a device
    // cannot tell.
    struct stat written {};
    if (!file_.WrittenInPlace() && ::fstat(file_.Descriptor(), &written) == 0 && written.st_size == 0) {
        error = ErrorText({"ffmpeg wrote no movie into '", file_.Path(), "'"});
        if (const std::string messages = Messages(); !messages.empty()) error += ": " + messages;
        return false;
    }
    return file_.Finish(error);
}

void MovieWriter::Cancel() {
    input_.Reset();
    if (ffmpeg_ > 0) {
        ::kill(ffmpeg_, SIGKILL);
        Wait();
    }
}

bool MovieWriter::Await(int fd, short events) {
    if (wait_) return wait_(fd, events);
    pollfd ready{fd, events, 0};
    while (::poll(&ready, 1, -1) < 0 && errno == EINTR) {
    }
    // Whatever poll says, the caller's next step finds out for itself.
    return true;
}

bool MovieWriter::AwaitEnd() {
    if (!wait_) return true;
    // A descriptor that becomes readable when ffmpeg ends; without one (an old kernel),
    // waitpid blocks as it always did. By syscall: glibc 2.36's <sys/pidfd.h> declares
    // pidfd_open without C linkage for C++.
    const FileDescriptor end(static_cast<int>(::syscall(SYS_pidfd_open, ffmpeg_, 0)));
    if (!end.IsOpen()) return true;
    pollfd ended{end.Get(), POLLIN, 0};
    while (::poll(&ended, 1, 0) == 0) {
        if (!wait_(end.Get(), POLLIN)) return false;
    }
    return true;
}

int MovieWriter::Wait() {
    int status = 0;
    while (::waitpid(ffmpeg_, &status, 0) < 0 && errno == EINTR) {
    }
    ffmpeg_ = -1;
    return status;
}

bool MovieWriter::Failure(std::string_view what, std::string& error) {
    input_.Reset();
    int status = 0;
    if (ffmpeg_ > 0) status = Wait();
    error = ErrorText({"ffmpeg ", what, " writing '", file_.Path(), "'"});
    if (WIFSIGNALED(status)) {
        error += " (ended by signal ";
        error += std::to_string(WTERMSIG(status));
        error += ')';
    }
    const std::string messages = Messages();
    if (!messages.empty()) {
        error += ": ";
        error += messages;
    }
    return false;
}

std::string MovieWriter::Messages() const {
    if (!messages_.IsOpen()) return {};
    struct stat status {};
    if (::fstat(messages_.Get(), &status) != 0) return {};
    const auto size = static_cast<std::size_t>(status.st_size);
    const std::size_t start = size > MessageLimit ? size - MessageLimit : 0;
    std::string text(size - start, '\0');
    const ssize_t got = ::pread(messages_.Get(), text.data(), text.size(), static_cast<off_t>(start));
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back()))) text.pop_back();
    // ffmpeg knows the movie by the descriptor it was handed; the user knows it by its name.
    const std::string_view handed = MovieUrl;
    for (std::size_t at = text.find(handed); at != std::string::npos; at = text.find(handed, at)) {
        text.replace(at, handed.size(), file_.Path());
        at += file_.Path().size();
    }
    return text;
}

}  // namespace vantiro

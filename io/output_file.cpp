#include "io/output_file.h"

#include <cassert>
#include <cerrno>
#include <climits>
#include <utility>

#include <optional>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include "model/error_text.h"

namespace vantiro {
namespace {

/// The folder of a path and the name in it; "x" lies in ".", "/x" in "/".
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

/// What a symbolic link (or a /proc descriptor link) points to, or "" with errno set.
std::string LinkText(const std::string& path) {
    std::string text(PATH_MAX, '\0');
    const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
    if (length < 0) return {};
    if (static_cast<std::size_t>(length) == text.size()) {
        errno = ENAMETOOLONG;
        return {};
    }
    text.resize(static_cast<std::size_t>(length));
    return text;
}

std::string ProcPath(int fd) { return "/proc/self/fd/" + std::to_string(fd); }

/// The file system's flags of an open file (FS_APPEND_FL, FS_IMMUTABLE_FL...); 0 where it
/// keeps none.
int FileFlags(int fd) {
    int flags = 0;
    return ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0 ? flags : 0;
}

/// Why the file `name` in the open folder `folder` cannot be replaced by a rename, or nothing
/// when it can: the checks the kernel makes at the rename, made before any work is done.
std::optional<std::string> WhyNotReplaceable(int folder, const struct stat& folderStatus, const std::string& name,
                                             const struct stat& status) {
    // Root may write anything, but a file that nobody may write is one its owner wants kept.
    if ((status.st_mode & 0222) == 0) return std::string("it is read-only");
    // In a sticky folder (such as /tmp) only a file's owner, the folder's owner and root may
    // replace it.
    const uid_t user = ::geteuid();
    if ((folderStatus.st_mode & S_ISVTX) != 0 && user != 0 && status.st_uid != user && folderStatus.st_uid != user) {
        return std::string("it belongs to another user in a folder where only owners may replace files");
    }
    if ((FileFlags(folder) & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0) {
        return std::string("its folder is marked append-only or immutable");
    }
    const FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.IsOpen() && (FileFlags(file.Get()) & (FS_APPEND_FL | FS_IMMUTABLE_FL)) != 0) {
        return std::string("it is marked append-only or immutable");
    }
    return std::nullopt;
}

}  // namespace

bool OutputFile::Open(const std::string& path, std::string& error, AnonymousFile::Creation creation,
                      InPlaceTargets targets) {
    assert(!IsOpen());
    if (OpenTarget(path, error, creation, targets)) {
        state_ = State::Writing;
        return true;
    }
    // Leaves nothing behind: a hidden fallback file goes with the old replacement.
    *this = OutputFile();
    return false;
}

bool OutputFile::OpenTarget(const std::string& path, std::string& error, AnonymousFile::Creation creation,
                            InPlaceTargets targets) {
    path_ = path;
    if (path.empty()) {
        error = "the output file name is empty; name a file";
        return false;
    }
    // The system would see the name only up to the zero byte, and write another file.
    if (path.find('\0') != std::string::npos) {
        error = ErrorText({"'", std::string_view(path.c_str()), "...' holds a zero byte; name a file"});
        return false;
    }
    // Followed as the kernel follows links for this user, so protections such as
    // fs.protected_symlinks refuse here what they would refuse to any other program.
    const FileDescriptor target(::open(path.c_str(), O_PATH | O_CLOEXEC));
    if (!target.IsOpen()) {
        if (errno == ENOENT) return OpenNew(error, creation);
        error = CannotText("write", path, errno);
        return false;
    }
    struct stat status {};
    if (::fstat(target.Get(), &status) != 0) {
        error = CannotText("write", path, errno);
        return false;
    }
    const char* what = nullptr;
    switch (status.st_mode & S_IFMT) {
        case S_IFREG: return OpenExisting(target, status, error, creation);
        case S_IFIFO:
            if (targets == InPlaceTargets::PipesAndDevices) return OpenInPlace(target, status, error);
            if (targets == InPlaceTargets::DevicesOnly) {
                error = ErrorText({"'", path, "' is a named pipe, and this output needs a file it can seek in; name a file"});
                return false;
            }
            what = "a named pipe";
            break;
        case S_IFCHR:
            if (targets != InPlaceTargets::None) return OpenInPlace(target, status, error);
            what = "a device";
            break;
        case S_IFDIR: what = "a folder"; break;
        case S_IFBLK: what = "a block device"; break;
        case S_IFSOCK: what = "a socket"; break;
        default: what = "not a file"; break;
    }
    error = ErrorText({"'", path, "' is ", what, "; name a file"});
    return false;
}

bool OutputFile::OpenNew(std::string& error, AnonymousFile::Creation creation) {
    struct stat link {};
    if (::lstat(path_.c_str(), &link) == 0 && S_ISLNK(link.st_mode)) {
        // Writing through it would create a file wherever it points, which is seldom what the
        // user meant by naming the link.
        error = ErrorText({"'", path_, "' is a symbolic link to '", LinkText(path_),
                           "', which does not exist; name a file or create the link's target"});
        return false;
    }
    auto [folderPath, name] = SplitPath(path_);
    if (name.empty() || name == "." || name == "..") {
        error = ErrorText({"'", path_, "' names a folder; name a file"});
        return false;
    }
    name_ = std::move(name);
    if (!PrepareFolder(folderPath, error)) return false;
    return replacement_.Create(folder_.Get(), path_, 0666, error, creation);
}

bool OutputFile::OpenExisting(const FileDescriptor& target, const struct stat& status, std::string& error,
                              AnonymousFile::Creation creation) {
    exists_ = true;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    changed_ = status.st_ctim;
    struct stat link {};
    if (::lstat(path_.c_str(), &link) != 0) {
        error = CannotText("write", path_, errno);
        return false;
    }
    std::string place = path_;
    if (S_ISLNK(link.st_mode)) {
        // The target is replaced where it lies, and the link keeps pointing at it.
        place = LinkText(ProcPath(target.Get()));
        if (place.empty()) {
            error = CannotText("follow the link", path_, errno);
            return false;
        }
    }
    auto [folderPath, name] = SplitPath(place);
    name_ = std::move(name);
    if (!PrepareFolder(folderPath, error)) return false;

    // The file may have been renamed or replaced since it was looked up; the name must still
    // lead to the file whose mode we keep.
    struct stat there {};
    if (::fstatat(folder_.Get(), name_.c_str(), &there, AT_SYMLINK_NOFOLLOW) != 0 || there.st_dev != device_ ||
        there.st_ino != inode_) {
        error = ErrorText({"'", path_, "' changed while it was being opened; try again"});
        return false;
    }
    struct stat folderStatus {};
    if (::fstat(folder_.Get(), &folderStatus) != 0) {
        error = CannotText("write", path_, errno);
        return false;
    }
    if (const auto reason = WhyNotReplaceable(folder_.Get(), folderStatus, name_, status)) {
        error = ErrorText({"cannot replace '", path_, "': ", *reason});
        return false;
    }
    // Replacing needs only the folder, but a file this user may not write is not theirs to
    // replace either.
    if (::faccessat(folder_.Get(), name_.c_str(), W_OK, AT_EACCESS) != 0) {
        error = CannotText("write", path_, errno);
        return false;
    }
    return replacement_.Create(folder_.Get(), path_, 0666, error, creation) &&
           replacement_.SetMode(status.st_mode & 07777, error);
}

bool OutputFile::OpenInPlace(const FileDescriptor& target, const struct stat& status, std::string& error) {
    target_ = Target::InPlace;
    exists_ = true;
    device_ = status.st_dev;
    inode_ = status.st_ino;
    // Reopening the descriptor opens the very file that was examined, even if the name has
    // moved on since; without /proc the name has to do.
    const std::string reopened = ProcPath(target.Get());
    // A named pipe waits for a reader, as the runners promise; a device never waits (a serial
    // line for its carrier), nor a pipe put at the name since it was examined.
    const bool pipe = S_ISFIFO(status.st_mode);
    const auto openForWriting = [pipe](const std::string& name) {
        // A signal may cut the wait short.
        int fd = -1;
        do {
            fd = ::open(name.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (pipe ? 0 : O_NONBLOCK));
        } while (fd < 0 && errno == EINTR);
        return fd;
    };
    inPlace_.Reset(openForWriting(reopened));
    if (!inPlace_.IsOpen() && errno == ENOENT) inPlace_.Reset(openForWriting(path_));
    if (!inPlace_.IsOpen()) {
        error = CannotText("write", path_, errno);
        return false;
    }
    // By the name, it may be another file than the one examined.
    struct stat opened {};
    if (::fstat(inPlace_.Get(), &opened) != 0 || opened.st_dev != device_ || opened.st_ino != inode_) {
        error = ErrorText({"'", path_, "' changed while it was being opened; try again"});
        return false;
    }
    // The writes, unlike the open, wait until the device takes them, as WriteBuffer expects.
    if (!pipe && ::fcntl(inPlace_.Get(), F_SETFL, ::fcntl(inPlace_.Get(), F_GETFL) & ~O_NONBLOCK) != 0) {
        error = CannotText("write", path_, errno);
        return false;
    }
    return true;
}

bool OutputFile::PrepareFolder(const std::string& folderPath, std::string& error) {
    folderPath_ = folderPath;
    folder_.Reset(::open(folderPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // As this user: a folder may be writable by its mode and still not by us, or read-only
    // because of its file system.
    if (!folder_.IsOpen() || ::faccessat(folder_.Get(), ".", W_OK | X_OK, AT_EACCESS) != 0) {
        error = CannotText("write in", folderPath, errno);
        return false;
    }
    struct stat status {};
    if (::fstat(folder_.Get(), &status) != 0) {
        error = CannotText("write in", folderPath, errno);
        return false;
    }
    folderDevice_ = status.st_dev;
    folderInode_ = status.st_ino;
    return true;
}

bool OutputFile::SameFile(const OutputFile& other) const {
    assert(IsOpen() && other.IsOpen());
    if (exists_ != other.exists_) return false;
    if (exists_) return device_ == other.device_ && inode_ == other.inode_;
    return folderDevice_ == other.folderDevice_ && folderInode_ == other.folderInode_ && name_ == other.name_;
}

bool OutputFile::SameFileAs(int fd) const {
    assert(IsOpen());
    struct stat status {};
    return exists_ && ::fstat(fd, &status) == 0 && status.st_dev == device_ && status.st_ino == inode_;
}

void OutputFile::Write(std::string_view data) {
    assert(state_ == State::Writing);
    if (target_ == Target::InPlace) {
        inPlaceBuffer_.Write(inPlace_.Get(), data);
    } else {
        replacement_.Write(data);
    }
}

bool OutputFile::Finish(std::string& error) {
    assert(IsOpen());
    if (state_ == State::Failed) error = finishError_;
    if (state_ != State::Writing) return state_ != State::Failed;
    bool finished = true;
    if (target_ == Target::InPlace) {
        int failure = inPlaceBuffer_.Flush(inPlace_.Get());
        // Closing ends a pipe for its reader; a device may report a late failure only here.
        // Linux closes the descriptor even when a signal interrupts close, and loses nothing.
        if (inPlace_.Reset() != 0 && failure == 0 && errno != EINTR) failure = errno;
        if (failure != 0) {
            error = CannotText("write", path_, failure);
            finished = false;
        }
    } else {
        finished = replacement_.Sync(error);
    }
    if (!finished) finishError_ = error;
    state_ = finished ? State::Finished : State::Failed;
    return finished;
}

bool OutputFile::StillInPlace(std::string& error) const {
    if (target_ == Target::InPlace || state_ == State::Committed) return true;
    // What was checked at Open must still be there: a link or a pipe put at the name since
    // must not be replaced, nor a file that someone else made meanwhile.
    struct stat now {};
    const bool present = ::fstatat(folder_.Get(), name_.c_str(), &now, AT_SYMLINK_NOFOLLOW) == 0;
    const bool same = exists_ ? present && S_ISREG(now.st_mode) && now.st_dev == device_ && now.st_ino == inode_ &&
                                    now.st_ctim.tv_sec == changed_.tv_sec && now.st_ctim.tv_nsec == changed_.tv_nsec
                              : !present && errno == ENOENT;
    if (same) return true;
    error = ErrorText({"'", path_, "' changed while the work went on; nothing was written"});
    return false;
}

bool OutputFile::Commit(std::string& error) {
    assert(state_ == State::Finished || state_ == State::Committed);
    if (state_ == State::Committed || target_ == Target::InPlace) {
        state_ = State::Committed;
        return true;
    }
    if (!StillInPlace(error)) return false;
    if (!replacement_.Link(name_, AnonymousFile::Replace::Yes, error)) return false;
    state_ = State::Committed;
    return SyncFolder(folder_.Get(), folderPath_, error);
}

bool CommitOutputs(std::span<OutputFile* const> outputs, std::string& error) {
    for (OutputFile* output : outputs) {
        if (output != nullptr && output->IsOpen() && !output->Finish(error)) return false;
    }
    for (OutputFile* output : outputs) {
        if (output != nullptr && output->IsOpen() && !output->StillInPlace(error)) return false;
    }
    for (OutputFile* output : outputs) {
        if (output != nullptr && output->IsOpen() && !output->Commit(error)) return false;
    }
    return true;
}

}  // namespace vantiro

#pragma once

#include <span>
#include <string>
#include <string_view>

#include <sys/stat.h>
#include <sys/types.h>

#include "io/anonymous_file.h"
#include "io/file_descriptor.h"
#include "io/write_buffer.h"

namespace vantiro {

/// What besides a regular file an output may be, written in place. Refused ones are known by
/// their type before any open that could wait.
enum class InPlaceTargets {
    /// A named pipe or a character device: what a command line names (/dev/stdout, >(cat)).
    PipesAndDevices,
    /// A character device only: an output that seeks, which no pipe can do.
    DevicesOnly,
    /// Neither: a window's save is a file to keep, and opening a pipe would freeze the window.
    None,
};

/// A file the user names for a result. Opened before any work is done, so that a name that
/// cannot work is refused at once; written while the work goes on; put in place at the end.
///
/// A regular file, new or existing, is written beside its final place without a name and
/// replaces it in one step only at Commit, so an existing file is never seen half written and
/// a run that fails or dies leaves it as it was. A new file gets 0666 less the umask; a replaced
/// one keeps its permission bits (not its owner, ACLs or other hard links). A symbolic link is
/// followed as the kernel follows it for this user, and its target is replaced in the target's
/// folder, so the link stays a link. A pipe or a character device (/dev/null, /dev/stdout, a
/// terminal, `>(cat)` from the shell) is written in place, where the caller allows it (see
/// InPlaceTargets); opening a named pipe waits until a reader opens it, and opening a device never
/// waits.
class OutputFile {
public:
    OutputFile() = default;
    OutputFile(OutputFile&&) = default;
    OutputFile& operator=(OutputFile&&) = default;
    OutputFile(const OutputFile&) = delete;
    OutputFile& operator=(const OutputFile&) = delete;

    /// Checks `path` and prepares its writing. Refuses an empty name, a folder, a block device,
    /// a socket, a symbolic link to nothing, a read-only file and a folder this user cannot
    /// write in, and what `targets` leaves out. `creation` chooses how the unnamed file is made
    /// (see AnonymousFile).
    bool Open(const std::string& path, std::string& error,
              AnonymousFile::Creation creation = AnonymousFile::Creation::UnnamedWhereSupported,
              InPlaceTargets targets = InPlaceTargets::PipesAndDevices);

    bool IsOpen() const { return state_ != State::Closed; }
    /// The name as the user gave it.
    const std::string& Path() const { return path_; }
    /// Whether it is written where it is (a pipe or a device) instead of being replaced.
    bool WrittenInPlace() const { return target_ == Target::InPlace; }

    /// Whether both name the same file: the same file when it exists, the same folder and name
    /// when it is new (so "dir/../x" and "x" agree).
    bool SameFile(const OutputFile& other) const;
    /// Whether this is the file open at `fd`, such as the one standard output goes to.
    bool SameFileAs(int fd) const;

    /// Where the content goes (the unnamed replacement, or the pipe or device), for another
    /// program that writes the whole content itself; not to be mixed with Write.
    int Descriptor() const { return target_ == Target::InPlace ? inPlace_.Get() : replacement_.Descriptor(); }

    /// Appends `data`; held in a buffer of fixed size, so memory stays flat however long the
    /// writing lasts.
    void Write(std::string_view data);
    /// Writes out everything: a regular file is then durable, a pipe or device closed.
    bool Finish(std::string& error);
    /// Whether the place to write is as Open found it: the same file, or still no file.
    bool StillInPlace(std::string& error) const;
    /// Puts a finished regular file in place and makes that durable; nothing for one written
    /// in place. Refused when the place changed since Open.
    bool Commit(std::string& error);

private:
    enum class State { Closed, Writing, Finished, Failed, Committed };
    enum class Target { Replaced, InPlace };

    bool OpenTarget(const std::string& path, std::string& error, AnonymousFile::Creation creation,
                    InPlaceTargets targets);
    bool OpenNew(std::string& error, AnonymousFile::Creation creation);
    bool OpenExisting(const FileDescriptor& target, const struct stat& status, std::string& error,
                      AnonymousFile::Creation creation);
    bool OpenInPlace(const FileDescriptor& target, const struct stat& status, std::string& error);
    bool PrepareFolder(const std::string& folderPath, std::string& error);

    std::string path_;
    State state_ = State::Closed;
    Target target_ = Target::Replaced;
    std::string finishError_;

    // What the file is: its identity when it exists, else its folder's and its name.
    bool exists_ = false;
    dev_t device_ = 0;
    ino_t inode_ = 0;
    /// When its inode last changed: a file removed and made anew may get the same number.
    timespec changed_{};
    dev_t folderDevice_ = 0;
    ino_t folderInode_ = 0;

    // A regular file: written unnamed in its folder, then renamed over `name_`.
    FileDescriptor folder_;
    std::string folderPath_;
    std::string name_;
    AnonymousFile replacement_;

    // A pipe or a device, written in place.
    FileDescriptor inPlace_;
    WriteBuffer inPlaceBuffer_;
};

/// Finishes every output and, only if all succeeded, commits them one after the other: a
/// failed write or a full disk changes none of them, and a process that dies before the end
/// leaves them all as they were. Only dying during the final renames, a matter of microseconds,
/// can leave the first outputs replaced and the others not. Outputs never opened are passed
/// over, so optional ones may be listed.
bool CommitOutputs(std::span<OutputFile* const> outputs, std::string& error);

}  // namespace vantiro

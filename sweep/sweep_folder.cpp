#include "sweep/sweep_folder.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ostream>
#include <set>
#include <vector>

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/anonymous_file.h"
#include "model/decimal_number.h"
#include "model/error_text.h"
#include "io/file_descriptor.h"
#include "model/round_measures.h"
#include "sweep/sweep_run.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;

/// The folder, inside --out, that holds a sweep's working files until it is finished.
constexpr const char* WorkingFolder = ".vantiro-sweep";
constexpr const char* RecordName = "sweep.json";
constexpr const char* RunsName = "runs.csv";
constexpr const char* RoundsName = "rounds.csv";
/// sweep.json is small; a larger file there is not ours.
constexpr off_t MaxRecordBytes = 1 << 20;

std::string Quoted(const fs::path& path) { return ErrorText({"'", path.string(), "'"}); }

std::string Reason(int error) { return std::strerror(error); }

/// The names in an open folder, "." and ".." aside; false when it cannot be listed.
bool ListFolder(int folder, std::set<std::string>& names, int& error) {
    const int copy = ::dup(folder);
    DIR* listing = copy < 0 ? nullptr : ::fdopendir(copy);
    if (listing == nullptr) {
        error = errno;
        if (copy >= 0) ::close(copy);
        return false;
    }
    ::rewinddir(listing);
    names.clear();
    for (;;) {
        errno = 0;
        const dirent* entry = ::readdir(listing);
        if (entry == nullptr) break;
        const std::string name = entry->d_name;
        if (name != "." && name != "..") names.insert(name);
    }
    error = errno;
    ::closedir(listing);
    return error == 0;
}

/// The regular file `name` in `folder`, opened for reading without following a link, with its
/// status; on failure an errno value in `error`: ENOENT when it is missing, EINVAL when it is
/// not a plain file.
FileDescriptor OpenRegularAt(int folder, const std::string& name, struct stat& status, int& error) {
    FileDescriptor file(::openat(folder, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    error = file.IsOpen() ? 0 : errno == ELOOP ? EINVAL : errno;
    if (error == 0 && ::fstat(file.Get(), &status) != 0) error = errno;
    if (error == 0 && !S_ISREG(status.st_mode)) error = EINVAL;
    return file;
}

/// Reads the open file in pieces, handing each to `take`; an errno value when a read fails.
template <typename Take>
int ReadPieces(int fd, Take take) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return errno;
        if (n == 0) return 0;
        take(std::string_view(buffer, static_cast<std::size_t>(n)));
    }
}

/// The content of the regular file `name` in `folder`, which may hold at most `limit` bytes;
/// an errno value when it cannot be read (EINVAL too when it is larger).
int ReadFileAt(int folder, const std::string& name, off_t limit, std::string& content) {
    struct stat status {};
    int error = 0;
    const FileDescriptor file = OpenRegularAt(folder, name, status, error);
    if (error != 0) return error;
    if (status.st_size > limit) return EINVAL;
    content.clear();
    error = ReadPieces(file.Get(), [&content](std::string_view piece) { content.append(piece); });
    // A file that grew while it was read is no longer what was checked.
    return error != 0 ? error : static_cast<off_t>(content.size()) > limit ? EINVAL : 0;
}

/// The checksum of the regular file `name` in `folder`; an errno value when it cannot be read.
int ChecksumAt(int folder, const std::string& name, Checksum& sum) {
    struct stat status {};
    int error = 0;
    const FileDescriptor file = OpenRegularAt(folder, name, status, error);
    return error != 0 ? error : ReadPieces(file.Get(), [&sum](std::string_view piece) { sum.Add(piece); });
}

/// Makes the folder `path` and those missing above it, as `mkdir -p` does. Returns 0, or the
/// errno value of the folder it could not make, `failed`; `made` lists those it made, deepest
/// first, so that they can go again.
int MakeFolders(const fs::path& path, std::vector<fs::path>& made, fs::path& failed) {
    fs::path sofar;
    for (const fs::path& part : path) {
        sofar /= part;
        if (part.empty() || part == "." || part == "..") continue;
        if (::mkdir(sofar.c_str(), 0777) == 0) {
            made.insert(made.begin(), sofar);
        } else if (errno != EEXIST) {
            failed = sofar;
            return errno;
        }
    }
    return 0;
}

/// Removes the folders `made` lists as long as they are empty, deepest first.
void RemoveFolders(const std::vector<fs::path>& made) {
    for (const fs::path& folder : made) {
        if (::rmdir(folder.c_str()) != 0) return;
    }
}

/// Removes `name` in the open folder `parent`, and everything in it when it is a folder,
/// through descriptors only: what was reached through the locked folder is what goes.
void RemoveAt(int parent, const std::string& name) {
    if (::unlinkat(parent, name.c_str(), 0) == 0 || (errno != EISDIR && errno != EPERM)) return;
    const int folder = ::openat(parent, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    std::set<std::string> names;
    if (int reason = 0; ListFolder(folder, names, reason)) {
        for (const std::string& inside : names) RemoveAt(folder, inside);
    }
    ::close(folder);
    ::unlinkat(parent, name.c_str(), AT_REMOVEDIR);
}

/// The most bytes a part of `run` can hold: its header and a generous line per round. A part
/// larger than that is damaged, and is never read whole.
off_t PartLimit(const SweepPlan& plan, int64_t run) {
    constexpr off_t HeaderBytes = 4096, BytesPerRow = 1024;
    return HeaderBytes + (static_cast<off_t>(plan.RunAt(run).Settings.RoundLimit) + 2) * BytesPerRow;
}

std::string DamagedNote(int64_t run) {
    return "vantiro-sweep: the saved part of run " + std::to_string(run) + " is missing or damaged; running it again\n";
}

std::string PartName(int64_t run) { return "run-" + std::to_string(run) + ".part"; }

/// The run that a part file's name names, if it is one of `runCount`.
std::optional<int64_t> PartRun(const std::string& name, int64_t runCount) {
    constexpr std::string_view prefix = "run-", suffix = ".part";
    if (name.size() <= prefix.size() + suffix.size() || name.rfind(prefix, 0) != 0 ||
        name.compare(name.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return std::nullopt;
    }
    const std::string_view digits = std::string_view(name).substr(prefix.size(), name.size() - prefix.size() - suffix.size());
    // One spelling per run: "run-07.part" is not run 7's part.
    if (digits.size() > 1 && digits.front() == '0') return std::nullopt;
    const auto run = ParseDecimal(digits, 0, static_cast<uint64_t>(runCount - 1));
    if (!run) return std::nullopt;
    return static_cast<int64_t>(*run);
}

/// Whether a name in the working folder is one the sweep writes there: a part, or the hidden
/// name of a file on its way into --out.
bool IsWorkingName(const std::string& name, int64_t runCount) {
    return PartRun(name, runCount).has_value() || name.rfind(".vantiro-", 0) == 0;
}

/// A sweep's file under construction in a folder, with the checksum of what went into it.
struct ResultFile {
    AnonymousFile File;
    Checksum Sum;
    void Write(std::string_view bytes) {
        File.Write(bytes);
        Sum.Add(bytes);
    }
};

}  // namespace

SweepFolder::~SweepFolder() {
    if (working_ >= 0) ::close(working_);
    // Closing the descriptor releases the lock.
    if (folder_ >= 0) ::close(folder_);
}

ExitStatus SweepFolder::Open(const std::string& path, SweepPlan& plan, bool seedGiven, std::ostream& notes,
                             std::string& error) {
    path_ = path;
    std::vector<fs::path> made;
    fs::path notMade;
    const int makeError = MakeFolders(path_, made, notMade);
    folder_ = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_ < 0) {
        const int reason = errno;
        if (reason == ENOTDIR) {
            error = Quoted(path_) + " is not a folder";
        } else if (reason == ENOENT && makeError != 0) {
            // Why the folder is missing says more than that it is.
            error = "cannot create " + Quoted(notMade) + ": " + Reason(makeError);
        } else {
            error = "cannot open " + Quoted(path_) + ": " + Reason(reason);
        }
        RemoveFolders(made);
        return Refused;
    }
    // The lock belongs to the descriptor, so the kernel drops it when the process dies and a
    // killed sweep can be resumed at once.
    if (::flock(folder_, LOCK_EX | LOCK_NB) != 0) {
        // Another sweep's folder now, even if this one made it.
        error = errno == EWOULDBLOCK ? "another sweep is writing to " + Quoted(path_) + "; let it finish, or name another folder"
                                     : "cannot lock " + Quoted(path_) + ": " + Reason(errno);
        return Refused;
    }
    const ExitStatus status = OpenLocked(plan, seedGiven, notes, error);
    // A sweep refused in a folder it made leaves no trace of it.
    if (status != Success && !made.empty()) {
        RemoveWorkingFolder(true);
        RemoveFolders(made);
    }
    return status;
}

ExitStatus SweepFolder::OpenLocked(SweepPlan& plan, bool seedGiven, std::ostream& notes, std::string& error) {
    std::set<std::string> names;
    if (int reason = 0; !ListFolder(folder_, names, reason)) {
        error = "cannot list " + Quoted(path_) + ": " + Reason(reason);
        return Refused;
    }

    const SweepRecord wanted = SweepRecord::Of(plan);
    if (names.empty() || HoldsOnlyAnAbandonedStart(names)) {
        saved_ = RunSet(*plan.RunCount());
        // sweep.json is written in the working folder and renamed across, so the working folder
        // comes first. A new sweep that cannot start leaves the folder as it found it.
        ExitStatus status = OpenWorkingFolder(true, error);
        if (status == Success && !WriteRecord(wanted, false, error)) status = Refused;
        if (status != Success) RemoveWorkingFolder(true);
        return status;
    }

    std::string json;
    std::optional<SweepRecord> recorded;
    if (ReadFileAt(folder_, RecordName, MaxRecordBytes, json) == 0) recorded = SweepRecord::FromJson(json);
    if (!recorded) {
        error = Quoted(path_) + " is not empty and holds no sweep; name a new or empty folder";
        return Refused;
    }
    if (recorded->Format > SweepFormat) {
        error = Quoted(path_) + " holds a sweep of format " + std::to_string(recorded->Format) + ", written by vantiro-sweep " +
                recorded->Version + "; this vantiro-sweep (" + wanted.Version + ") reads formats 1 to " +
                std::to_string(SweepFormat) + " and the earliest folders, without a format, only: use the version that "
                "wrote it, or name a new folder";
        return Refused;
    }
    if (!seedGiven) plan.Seed = recorded->Plan.Seed;
    if (plan.Start && recorded->Plan.Start && !(*plan.Start == *recorded->Plan.Start)) {
        error = "the start map " + Quoted(plan.Start->Name) + " is not the one " + Quoted(path_) +
                " began with (sweep.json records " + std::to_string(recorded->Plan.Start->Sum.Bytes()) + " bytes with CRC-32 " +
                recorded->Plan.Start->Sum.Crc32Text() + "); put that map back to resume, or name a new folder";
        return Refused;
    }
    const bool sameProgram = recorded->Format == SweepFormat && recorded->Version == wanted.Version;
    if (!recorded->SameSweep(SweepRecord::Of(plan))) {
        error = Quoted(path_) + " holds a different sweep; name a new or empty folder, or repeat that sweep to resume it";
        return Refused;
    }
    // Lists given otherwise but making the same runs (the defaults given explicitly) are kept
    // as the sweep that began the folder recorded them, so that a resume writes its record.
    plan.Lists = recorded->Plan.Lists;
    const int64_t runCount = *plan.RunCount();

    // The earliest folders, without a format, record no checksums: their results cannot be
    // verified, and once the user has removed them, this version makes them anew.
    const bool earliest = recorded->Format == 0 && !names.count("parts");
    if (earliest && (names.count(RunsName) || names.count(RoundsName))) {
        error = Quoted(path_) + " cannot be verified: its " + RecordName + ", written by vantiro-sweep " +
                recorded->Version + ", records no checksums of " + RunsName + " and " + RoundsName +
                "; run the sweep again into a new folder, or remove " + RunsName + " and " + RoundsName +
                " from it to compute them again";
        return Failed;
    }
    if (!sameProgram && !earliest) {
        // What another version wrote is only looked at, never continued or changed.
        if (!recorded->Results) {
            error = Quoted(path_) + " holds an unfinished sweep of vantiro-sweep " + recorded->Version +
                    "; finish it with that version, or name a new folder (this is vantiro-sweep " + wanted.Version + ")";
            return Refused;
        }
        bool missing = false;
        if (const ExitStatus status = VerifyResults(*recorded->Results, missing, error); status != Success) return status;
        if (missing) {
            error = Quoted(path_) + " holds a sweep of vantiro-sweep " + recorded->Version +
                    " whose results are incomplete; repeat it with that version, or name a new folder";
            return Refused;
        }
        finished_ = true;
        return Success;
    }

    saved_ = RunSet(runCount);
    if (earliest || recorded->Results) {
        if (recorded->Results) {
            bool missing = false;
            if (const ExitStatus status = VerifyResults(*recorded->Results, missing, error); status != Success) {
                return status;
            }
            if (!missing) {
                finished_ = true;
                // A sweep killed after recording its results may have left its working folder.
                RemoveWorkingFolder(true);
                return Success;
            }
        }
        // A result file was removed: the sweep is carried out again. sweep.json forgets the
        // results first, so that an interruption from here on is resumed, not begun anew.
        SweepRecord unfinished = earliest ? SweepRecord::Of(plan) : *recorded;
        unfinished.Results.reset();
        if (const ExitStatus status = OpenWorkingFolder(true, error); status != Success) return status;
        return WriteRecord(unfinished, true, error) ? Success : Refused;
    }

    if (const ExitStatus status = OpenWorkingFolder(false, error); status != Success) return status;
    // The saved runs are found by listing the working folder once. A part that is not a plain
    // file, and the hidden name of a write that was killed, go.
    std::set<std::string> parts;
    if (int reason = 0; !ListFolder(working_, parts, reason)) {
        error = "cannot list " + Quoted(path_ / WorkingFolder) + ": " + Reason(reason);
        return Refused;
    }
    for (const std::string& name : parts) {
        struct stat status {};
        const auto run = PartRun(name, runCount);
        if (run && ::fstatat(working_, name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(status.st_mode)) {
            saved_.Add(*run);
            continue;
        }
        if (run) notes << DamagedNote(*run);
        if (IsWorkingName(name, runCount)) RemoveAt(working_, name);
    }
    return Success;
}

ExitStatus SweepFolder::OpenWorkingFolder(bool fresh, std::string& error) {
    if (fresh) RemoveWorkingFolder(true);
    if (::mkdirat(folder_, WorkingFolder, 0777) != 0 && errno != EEXIST) {
        error = "cannot create " + Quoted(path_ / WorkingFolder) + ": " + Reason(errno);
        return Refused;
    }
    working_ = ::openat(folder_, WorkingFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (working_ < 0) {
        error = "cannot open " + Quoted(path_ / WorkingFolder) + " as the sweep's working folder: " + Reason(errno);
        return Refused;
    }
    // Before any run is spent: the working folder must take new files, and --out the names
    // they are renamed to. Nothing is made in --out to find that out, so that no temporary
    // can be left there.
    AnonymousFile probe;
    if (!probe.Create(working_, (path_ / WorkingFolder).string(), 0666, error, creation_)) return Refused;
    if (::faccessat(folder_, ".", W_OK | X_OK, AT_EACCESS) != 0) {
        error = CannotText("write in", path_.string(), errno);
        return Refused;
    }
    return SyncFolder(folder_, path_.string(), error) ? Success : Refused;
}

bool SweepFolder::HoldsOnlyAnAbandonedStart(const std::set<std::string>& names) const {
    if (names.size() != 1 || *names.begin() != WorkingFolder) return false;
    const FileDescriptor working(::openat(folder_, WorkingFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    std::set<std::string> inside;
    if (int reason = 0; !working.IsOpen() || !ListFolder(working.Get(), inside, reason)) return false;
    return std::all_of(inside.begin(), inside.end(), [](const std::string& name) { return name.rfind(".vantiro-", 0) == 0; });
}

void SweepFolder::RemoveWorkingFolder(bool onlyOurs) {
    if (working_ >= 0) {
        ::close(working_);
        working_ = -1;
    }
    if (!onlyOurs) {
        RemoveAt(folder_, WorkingFolder);
        return;
    }
    // Only what the sweep itself writes there goes; a folder that then still holds something
    // else stays, and a file of that name is someone else's.
    const int working = ::openat(folder_, WorkingFolder, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (working < 0) return;
    std::set<std::string> names;
    if (int reason = 0; ListFolder(working, names, reason)) {
        for (const std::string& name : names) {
            if (IsWorkingName(name, MaxSweepRuns)) RemoveAt(working, name);
        }
    }
    ::close(working);
    ::unlinkat(folder_, WorkingFolder, AT_REMOVEDIR);
}

ExitStatus SweepFolder::VerifyResults(const SweepResults& results, bool& missing, std::string& error) const {
    missing = false;
    for (const auto& [name, recorded] : {std::pair{RunsName, results.Runs}, std::pair{RoundsName, results.Rounds}}) {
        Checksum actual;
        const int reason = ChecksumAt(folder_, name, actual);
        if (reason == ENOENT) {
            missing = true;
            continue;
        }
        if (reason == EINVAL) {
            // Opened only as a plain file: a link or a folder there is never read.
            error = Quoted(path_ / name) + " is not a regular file, so it cannot be verified; put the file itself "
                    "there, or remove it and repeat the command";
            return Failed;
        }
        if (reason != 0 || !(actual == recorded)) {
            error = Quoted(path_ / name) + " does not match the checksum that sweep.json records for it" +
                    (reason != 0 ? " (" + Reason(reason) + ")" : "") +
                    "; remove it and repeat the command";
            return Failed;
        }
    }
    return Success;
}

// The sweep's files are made in the working folder, which the sweep clears on resuming, and
// renamed across: whatever a kill leaves on the way lies there.
bool SweepFolder::WriteRecord(const SweepRecord& record, bool replace, std::string& error) const {
    AnonymousFile file;
    if (!file.Create(working_, (path_ / RecordName).string(), 0666, error, creation_)) return false;
    file.Write(record.ToJson());
    return file.Sync(error) &&
           file.Link(RecordName, replace ? AnonymousFile::Replace::Yes : AnonymousFile::Replace::No, error, folder_) &&
           SyncFolder(folder_, path_.string(), error);
}

bool SweepFolder::SaveRun(const RunRecord& record, std::string& error) const {
    AnonymousFile file;
    const std::string name = PartName(record.Run);
    if (!file.Create(working_, (path_ / WorkingFolder / name).string(), 0666, error, creation_)) return false;
    file.Write(EncodeRunRecord(record));
    return file.Sync(error) && file.Link(name, AnonymousFile::Replace::Yes, error) &&
           SyncFolder(working_, (path_ / WorkingFolder).string(), error);
}

SweepFolder::JoinEnd SweepFolder::Join(const SweepPlan& plan, const std::function<bool()>& stopRequested,
                                       std::ostream& notes, std::string& error) {
    if (finished_) return JoinEnd::Joined;
    // Both files stream: a sweep's results may be far larger than memory.
    ResultFile runs, rounds;
    if (!runs.File.Create(working_, (path_ / RunsName).string(), 0666, error, creation_) ||
        !rounds.File.Create(working_, (path_ / RoundsName).string(), 0666, error, creation_)) {
        return JoinEnd::Failed;
    }
    runs.Write(RunsHeader(plan) + "\n");
    rounds.Write("run," + MeasuresHeader() + "\n");
    const int64_t runCount = *plan.RunCount();
    int64_t damaged = 0;
    std::string bytes;
    for (int64_t run = 0; run < runCount; ++run) {
        if (stopRequested()) return JoinEnd::Stopped;
        std::optional<RunRecord> record;
        if (ReadFileAt(working_, PartName(run), PartLimit(plan, run), bytes) == 0) record = DecodeRunRecord(bytes);
        if (!record || !record->IsRunOf(plan, run)) {
            // The rest is still checked, so that every damaged run is carried out again at once.
            notes << DamagedNote(run);
            RemoveAt(working_, PartName(run));
            saved_.Remove(run);
            ++damaged;
            continue;
        }
        if (damaged > 0) continue;
        const std::size_t split = record->Rows.find('\n') + 1;
        runs.Write(std::string_view(record->Rows).substr(0, split));
        rounds.Write(std::string_view(record->Rows).substr(split));
    }
    if (damaged > 0) return JoinEnd::Damaged;
    if (!runs.File.Sync(error) || !rounds.File.Sync(error) ||
        !runs.File.Link(RunsName, AnonymousFile::Replace::Yes, error, folder_) ||
        !rounds.File.Link(RoundsName, AnonymousFile::Replace::Yes, error, folder_) ||
        !SyncFolder(folder_, path_.string(), error)) {
        return JoinEnd::Failed;
    }
    SweepRecord record = SweepRecord::Of(plan);
    record.Results = SweepResults{runs.Sum, rounds.Sum};
    if (!WriteRecord(record, true, error)) return JoinEnd::Failed;
    RemoveWorkingFolder(false);
    finished_ = true;
    return JoinEnd::Joined;
}

}  // namespace vantiro

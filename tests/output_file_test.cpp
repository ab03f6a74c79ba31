/*
 * Checks, on a real folder, that an output becomes visible only when it is committed and that a
 * failure beforehand leaves the folder as it was. A typical test fills a scratch folder, takes a
 * snapshot, drives OutputFile through Open, Write and CommitOutputs, then compares snapshots,
 * contents or the error text. Some cases need a state that must not leak into the test process,
 * such as a file size limit, another user id or a kill, and run in a forked child that reports
 * through an exit status and a said message. Tables of cases cover modes, refusals and file
 * identity.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include "tests/support/command_line.h"
#include "tests/support/creation_cases.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/forked_child.h"
#include "io/output_file.h"
#include "tests/support/pipe_watchdog.h"
#include "tests/support/scratch_folder.h"

namespace vantiro {
namespace {

namespace fs = std::filesystem;
using Creation = AnonymousFile::Creation;
using testing::SnapshotOf;

// The file is created as 0600 and gets its real mode from fchmod, which ignores the umask, so a
// case gets exactly the mode it asks for. Setting the mode last also lets 0444 work, as the
// descriptor is already open for writing. A failed ASSERT leaves only this helper, and the calling
// test goes on.
void Put(const fs::path& path, const std::string& content, mode_t mode = 0644) {
    const FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600));
    ASSERT_TRUE(fd.IsOpen()) << path;
    ASSERT_EQ(::write(fd.Get(), content.data(), content.size()), static_cast<ssize_t>(content.size()));
    ASSERT_EQ(::fchmod(fd.Get(), mode), 0);
}

std::string Read(const fs::path& path) { return testing::ReadWholeFile(path.string()).value_or("<missing>"); }

/// Sets the umask for the life of the object.
class ScopedUmask {
public:
    // The umask can only be read by setting it, so the old value comes from the same call that
    // installs the new one. It belongs to the whole process, so keep the scope of such an object
    // short.
    explicit ScopedUmask(mode_t mask) : old_(::umask(mask)) {}
    ~ScopedUmask() { ::umask(old_); }
    ScopedUmask(const ScopedUmask&) = delete;
    ScopedUmask& operator=(const ScopedUmask&) = delete;

private:
    mode_t old_;
};

// Gives each test its own scratch folder and an error string that the calls under test fill in.
// The string is streamed into the assertions, so a failed step shows its reason.
class OutputFileTest : public ::testing::Test {
protected:
    /// Opens `path`, writes `content` and commits it; false with `error` set on a failure.
    bool WriteWhole(const fs::path& path, const std::string& content,
                    Creation creation = Creation::UnnamedWhereSupported) {
        OutputFile output;
        if (!output.Open(path.string(), error, creation)) return false;
        // Write returns nothing that is checked here; a failed write shows up as a false result
        // from CommitOutputs.
        output.Write(content);
        std::array outputs{&output};
        return CommitOutputs(outputs, error);
    }

    // Must stay declared before the reference below, which is initialised from it; members are
    // initialised in the order of declaration.
    testing::ScratchFolder scratchFolder;
    const fs::path& scratch = scratchFolder.Path();
    std::string error;
};

/// Cases that replace a regular file, which must hold however its replacement is made.
class ReplacedOutputTest : public OutputFileTest, public ::testing::WithParamInterface<Creation> {};

// Runs each TEST_P of the suite once for each value from BothCreations, so a new test in it must
// not depend on one way of making the replacement.
INSTANTIATE_TEST_SUITE_P(BothWays, ReplacedOutputTest, BothCreations(), CreationTestName);

TEST_P(ReplacedOutputTest, NothingChangesUntilCommitThenEverythingDoes) {
    Put(scratch / "grid.txt", "old grid\n");
    const auto before = SnapshotOf(scratch);
    OutputFile grid, metrics;
    ASSERT_TRUE(grid.Open((scratch / "grid.txt").string(), error, GetParam())) << error;
    // The grid exists already and the metrics file does not, so one commit covers both a
    // replacement and a new file.
    ASSERT_TRUE(metrics.Open((scratch / "metrics.csv").string(), error, GetParam())) << error;
    grid.Write("new grid\n");
    metrics.Write("round,moves\n");
    metrics.Write("0,0\n");
    // Finish is called separately to stop at the point where all content is written but nothing is
    // committed. CommitOutputs must still accept outputs that were finished this way.
    ASSERT_TRUE(grid.Finish(error) && metrics.Finish(error)) << error;
    auto finished = SnapshotOf(scratch);
    // One way of creating the replacement may show a working file under this prefix before the
    // commit. Those entries are dropped, and the rest must equal the earlier snapshot: the old
    // grid and no metrics file.
    std::erase_if(finished, [](const auto& entry) { return entry.first.starts_with(".vantiro-"); });
    EXPECT_EQ(finished, before);

    std::array outputs{&grid, &metrics};
    ASSERT_TRUE(CommitOutputs(outputs, error)) << error;
    EXPECT_EQ(Read(scratch / "grid.txt"), "new grid\n");
    EXPECT_EQ(Read(scratch / "metrics.csv"), "round,moves\n0,0\n");
    // Nothing is filtered this time, so two entries also prove that no working file stayed behind.
    EXPECT_EQ(SnapshotOf(scratch).size(), 2u);
}

TEST_P(ReplacedOutputTest, ASymbolicLinkStaysALinkAndItsTargetIsReplacedInItsOwnFolder) {
    fs::create_directory(scratch / "links");
    fs::create_directory(scratch / "results");
    Put(scratch / "results" / "grid.txt", "old", 0600);
    // A relative target is resolved from the folder that holds the link:
    // links/../results/grid.txt, hence results/grid.txt. Resolving it from the working directory
    // would miss the file.
    fs::create_symlink("../results/grid.txt", scratch / "links" / "grid");
    ASSERT_TRUE(WriteWhole(scratch / "links" / "grid", "new", GetParam())) << error;
    const testing::FolderSnapshot links = SnapshotOf(scratch / "links");
    const testing::FolderSnapshot results = SnapshotOf(scratch / "results");
    // One entry in each folder shows that no working file was left beside the link or beside its
    // target.
    ASSERT_EQ(links.size(), 1u);
    EXPECT_TRUE(S_ISLNK(links.at("grid").Mode));
    EXPECT_EQ(links.at("grid").Content, "../results/grid.txt");
    ASSERT_EQ(results.size(), 1u);
    // The 0600 mode must survive along with the new content, although the file was reached through
    // a link.
    EXPECT_EQ(results.at("grid.txt"), (testing::FolderEntry{S_IFREG | 0600, "new"}));
}

TEST_P(ReplacedOutputTest, TheLongestNameTheFileSystemAllowsWorksNewAndReplaced) {
    // A name of 255 bytes leaves no room for a suffix, so a working name built by lengthening the
    // final one would fail here. A name of 256 bytes is among the RefusalCases.
    const fs::path longest = scratch / std::string(255, 'g');
    ASSERT_TRUE(WriteWhole(longest, "made", GetParam())) << error;
    ASSERT_TRUE(WriteWhole(longest, "replaced", GetParam())) << error;
    EXPECT_EQ(Read(longest), "replaced");
    EXPECT_EQ(SnapshotOf(scratch).size(), 1u);
}

// The first output fits under the file size limit, the second does not: the run must fail
// without having replaced the first.
TEST_P(ReplacedOutputTest, AWriteFailureInOneOutputChangesNoOutput) {
    Put(scratch / "grid.txt", "old grid\n");
    Put(scratch / "metrics.csv", "old metrics\n", 0600);
    const auto before = SnapshotOf(scratch);
    const Creation creation = GetParam();
    // A local copy lets the lambda capture the path by value without capturing the fixture.
    const fs::path folder = scratch;
    const testing::ChildOutcome outcome = testing::RunForked([creation, folder](int sayFd) {
        // The limit holds for each file the child writes, and being set in the child it does not
        // touch the test process. By default SIGXFSZ would end the child at the limit; once
        // ignored, the write fails with EFBIG instead, which can be reported.
        const rlimit limit{100000, 100000};
        ::signal(SIGXFSZ, SIG_IGN);
        // Each way out has its own status: 3 for a limit that could not be set, 4 for a failed
        // open, 1 for a refused commit and 0 for a commit that went through. Only 1 is the
        // expected end.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        std::string message;
        OutputFile grid, metrics;
        if (!grid.Open((folder / "grid.txt").string(), message, creation) ||
            !metrics.Open((folder / "metrics.csv").string(), message, creation)) {
            testing::Say(sayFd, message);
            return 4;
        }
        grid.Write("new grid\n");
        // Each row is 16 bytes with its newline, so 20000 rows make 320000 bytes, well over the
        // limit of 100000, while the grid takes only 9.
        for (int row = 0; row < 20000; ++row) metrics.Write("1,2,3,4,5,6,7,8\n");
        std::array outputs{&grid, &metrics};
        const bool committed = CommitOutputs(outputs, message);
        testing::Say(sayFd, message);
        return committed ? 0 : 1;
    });
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Said,
              "cannot write '" + (scratch / "metrics.csv").string() + "': " + std::strerror(EFBIG));
    // The grid comes first in the array and could have been written whole, so an unchanged folder
    // shows that no output is put in place until the others are known to be complete.
    EXPECT_EQ(SnapshotOf(scratch), before);
}

TEST_F(OutputFileTest, AProcessKilledBeforeCommitLeavesTheFolderAsItWas) {
    Put(scratch / "grid.txt", "old grid\n");
    const auto before = SnapshotOf(scratch);
    const fs::path folder = scratch;
    const testing::ChildOutcome outcome = testing::RunForked(
        [folder](int sayFd) {
            std::string message;
            OutputFile grid, metrics;
            if (!grid.Open((folder / "grid.txt").string(), message) ||
                !metrics.Open((folder / "metrics.csv").string(), message)) {
                testing::Say(sayFd, message);
                return 4;
            }
            grid.Write("new grid\n");
            metrics.Write("round,moves\n");
            // Finishing both outputs brings the child to the last moment before the commit, where
            // the most work could be left lying about.
            if (!grid.Finish(message) || !metrics.Finish(message)) {
                testing::Say(sayFd, message);
                return 5;
            }
            testing::Say(sayFd, "written");
            // The child must not return, as that would run destructors that could tidy up. The
            // loop is needed because pause returns after a handled signal.
            for (;;) ::pause();
        },
        "written");
    EXPECT_EQ(outcome.Signal, SIGKILL) << outcome.Said;
    // Unlike the comparison before a commit in the first test, nothing is filtered out: a working
    // file with a name would fail this one.
    EXPECT_EQ(SnapshotOf(scratch), before);
}

// One row of the mode rules. A new file gets 0666 without the umask bits, so 027 gives 0640 and
// 022 gives 0644. A replaced file keeps its mode whatever the umask: 0666 stays 0666 under 077,
// where a new file would get 0600.
struct ModeCase {
    const char* Name;
    mode_t Umask;
    std::optional<mode_t> Existing;  ///< the mode of the file replaced, none for a new file
    mode_t Expected;
};

// GoogleTest finds this by argument lookup and prints the case name in failures instead of the raw
// bytes of the object.
void PrintTo(const ModeCase& modeCase, std::ostream* out) { *out << modeCase.Name; }

const ModeCase ModeCases[] = {
    {"NewUnderUmask027", 027, std::nullopt, 0640},
    {"NewUnderUmask022", 022, std::nullopt, 0644},
    {"ReplacedPrivateStaysPrivate", 022, 0600, 0600},
    {"ReplacedSharedIgnoresTheUmask", 077, 0666, 0666},
    {"ReplacedExecutableStaysExecutable", 022, 0755, 0755},
};

class OutputModeTest : public OutputFileTest,
                       public ::testing::WithParamInterface<std::tuple<ModeCase, Creation>> {};

INSTANTIATE_TEST_SUITE_P(Cases, OutputModeTest,
                         ::testing::Combine(::testing::ValuesIn(ModeCases), BothCreations()),
                         [](const auto& test) {
                             // Joins both parameters, because the mode name alone would occur once
                             // per creation and test names must be unique within a suite.
                             return std::string(std::get<0>(test.param).Name) + "_" +
                                    CreationLabel(std::get<1>(test.param));
                         });

TEST_P(OutputModeTest, ANewFileTakesTheUmaskAReplacedOneKeepsItsMode) {
    const auto& [modeCase, creation] = GetParam();
    const fs::path path = scratch / "grid.txt";
    if (modeCase.Existing) Put(path, "old", *modeCase.Existing);
    // Declared outside the block so that the umask is back to its old value before the result is
    // checked and the snapshot taken.
    bool written = false;
    {
        const ScopedUmask mask(modeCase.Umask);
        written = WriteWhole(path, "new", creation);
    }
    ASSERT_TRUE(written) << error;
    const testing::FolderSnapshot after = SnapshotOf(scratch);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_EQ(after.at("grid.txt"), (testing::FolderEntry{S_IFREG | modeCase.Expected, "new"}));
}

TEST_F(OutputFileTest, ANamedPipeIsWrittenInPlaceAndStaysAPipe) {
    const fs::path pipe = scratch / "rows";
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    // The reading end is open before the writer comes, so that opening it for writing does not
    // wait, and a pipe that was never written reads as empty instead of blocking the test.
    const FileDescriptor readEnd(::open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(readEnd.IsOpen());
    // Clears O_NONBLOCK again. With it set, the reader thread would get EAGAIN whenever the pipe
    // is empty and leave its loop before all rows had come.
    ASSERT_EQ(::fcntl(readEnd.Get(), F_SETFL, 0), 0);
    OutputFile output;
    ASSERT_TRUE(output.Open(pipe.string(), error)) << error;
    EXPECT_TRUE(output.WrittenInPlace());

    std::string received;
    std::thread reader([&] {
        char buffer[4096];
        // The loop ends at a read of 0, which comes only when no writing end is open any more. An
        // interrupted read is tried again, and another error ends the loop with what was received
        // so far.
        for (ssize_t got; (got = ::read(readEnd.Get(), buffer, sizeof buffer)) != 0;) {
            if (got < 0 && errno == EINTR) continue;
            if (got < 0) break;
            received.append(buffer, static_cast<std::size_t>(got));
        }
    });
    // More than a pipe holds, in rows, so the writer waits for the reader on the way.
    std::string sent;
    // The rows add up to 188890 bytes: 100000 for the fixed five characters of each row and 88890
    // for the digits.
    for (int row = 0; row < 20000; ++row) sent += "row " + std::to_string(row) + "\n";
    // Pieces of 1000 bytes cut across rows, so the order and joining of writes matter too. The
    // last piece is only 890 bytes, as substr stops at the end of the text.
    for (std::size_t at = 0; at < sent.size(); at += 1000) output.Write(std::string_view(sent).substr(at, 1000));
    std::array outputs{&output};
    // EXPECT rather than ASSERT, because leaving the test here would destroy a thread that is
    // still joinable and end the whole process.
    EXPECT_TRUE(CommitOutputs(outputs, error)) << error;
    // The output is still in scope, so this returns only because the commit has closed the writing
    // end; otherwise the reader would wait for ever.
    reader.join();
    EXPECT_EQ(received.size(), sent.size());
    EXPECT_TRUE(received == sent);
    const testing::FolderSnapshot after = SnapshotOf(scratch);
    ASSERT_EQ(after.size(), 1u);
    EXPECT_TRUE(S_ISFIFO(after.at("rows").Mode));
}

// What the shell hands over for >(command): /dev/fd/N, a pipe without a name in any folder.
TEST_F(OutputFileTest, AShellPipeIsWrittenInPlace) {
    int ends[2];
    ASSERT_EQ(::pipe2(ends, O_CLOEXEC), 0);
    const FileDescriptor readEnd(ends[0]);
    FileDescriptor writeEnd(ends[1]);
    // The path names a descriptor of this very process. The ten bytes fit into the pipe, so no
    // reading thread is needed.
    ASSERT_TRUE(WriteWhole("/dev/fd/" + std::to_string(writeEnd.Get()), "grid rows\n")) << error;
    // Closes the last writing end before the read, so that an output that wrote nothing gives an
    // end of file instead of a wait.
    writeEnd.Reset();
    char buffer[64];
    const ssize_t got = ::read(readEnd.Get(), buffer, sizeof buffer);
    // A failed read gives -1, which is raised to 0 so that it becomes an empty string and not an
    // enormous length.
    EXPECT_EQ(std::string(buffer, static_cast<std::size_t>(std::max<ssize_t>(got, 0))), "grid rows\n");
    EXPECT_TRUE(SnapshotOf(scratch).empty());
}

TEST_F(OutputFileTest, TheNullDeviceIsWrittenInPlaceAndStaysADevice) {
    struct stat before {};
    ASSERT_EQ(::lstat("/dev/null", &before), 0);
    ASSERT_TRUE(WriteWhole("/dev/null", "discarded")) << error;
    struct stat after {};
    ASSERT_EQ(::lstat("/dev/null", &after), 0);
    EXPECT_TRUE(S_ISCHR(after.st_mode));
    // The same inode and device number show that the node itself is still there, not a new one
    // made under the same name.
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_rdev, before.st_rdev);
}

TEST_F(OutputFileTest, AFullDeviceFailsTheRunAndChangesNoOtherOutput) {
    Put(scratch / "grid.txt", "old grid\n");
    const auto before = SnapshotOf(scratch);
    OutputFile grid, full;
    ASSERT_TRUE(grid.Open((scratch / "grid.txt").string(), error)) << error;
    // Opening this device succeeds; each write to it fails with ENOSPC, so the failure can only
    // appear once the work is under way.
    ASSERT_TRUE(full.Open("/dev/full", error)) << error;
    grid.Write("new grid\n");
    full.Write("rows\n");
    std::array outputs{&grid, &full};
    EXPECT_FALSE(CommitOutputs(outputs, error));
    EXPECT_EQ(error, std::string("cannot write '/dev/full': ") + std::strerror(ENOSPC));
    EXPECT_EQ(SnapshotOf(scratch), before);
}

/// A name the user might give that must be refused before any work is done: how to make it,
/// and the message expected, in which %P stands for the path and %S for the scratch folder.
struct RefusalCase {
    const char* Name;
    std::function<std::optional<std::string>(const fs::path& scratch)> Make;  ///< nullopt: cannot test here
    std::string Message;
    bool NeedsNonRoot = false;  ///< root passes permission checks, so the case says nothing as root
    /// What the output may be besides a regular file.
    InPlaceTargets Targets = InPlaceTargets::PipesAndDevices;
};

// Shared by the two pipe cases, which differ only in the targets they allow and so in the message.
std::optional<std::string> NamedPipe(const fs::path& scratch) {
    const std::string path = (scratch / "pipe").string();
    if (::mkfifo(path.c_str(), 0600) != 0) return std::nullopt;
    return path;
}

void PrintTo(const RefusalCase& refusal, std::ostream* out) { *out << refusal.Name; }

// Each Make runs inside its test, not when the table is built, and may change only the scratch
// folder it is given. Messages are compared whole, so a change of wording in a refusal has to be
// made here too.
const RefusalCase RefusalCases[] = {
    {"EmptyName", [](const fs::path&) { return std::string(); }, "the output file name is empty; name a file"},
    {"NameWithAZeroByte",
     [](const fs::path& scratch) { return (scratch / "grid").string() + std::string(1, '\0') + ".txt"; },
     "'%S/grid...' holds a zero byte; name a file"},
    {"Folder",
     [](const fs::path& scratch) {
         fs::create_directory(scratch / "folder");
         return (scratch / "folder").string();
     },
     "'%P' is a folder; name a file"},
    {"NewNameEndingInASlash", [](const fs::path& scratch) { return (scratch / "new").string() + "/"; },
     "'%P' names a folder; name a file"},
    {"Socket",
     [](const fs::path& scratch) -> std::optional<std::string> {
         const std::string path = (scratch / "socket").string();
         sockaddr_un address{};
         address.sun_family = AF_UNIX;
         // The address holds the path in a fixed array that needs room for the closing zero byte,
         // so a path of exactly that size is already too long and the case is skipped.
         if (path.size() >= sizeof address.sun_path) return std::nullopt;
         std::strcpy(address.sun_path, path.c_str());
         const FileDescriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0));
         // Binding creates the socket's entry in the folder, and the entry outlives the descriptor
         // closed on return. If no socket could be made, bind fails on the bad descriptor and the
         // case is skipped.
         if (::bind(fd.Get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) return std::nullopt;
         return path;
     },
     "'%P' is a socket; name a file"},
    {"BlockDevice",
     [](const fs::path& scratch) -> std::optional<std::string> {
         const std::string path = (scratch / "disk").string();
         // Making a device node needs privileges, so an ordinary user sees this case skipped.
         if (::mknod(path.c_str(), S_IFBLK | 0600, makedev(7, 0)) != 0) return std::nullopt;
         return path;
     },
     "'%P' is a block device; name a file"},
    {"DanglingSymbolicLink",
     [](const fs::path& scratch) {
         fs::create_symlink("missing.txt", scratch / "link");
         return (scratch / "link").string();
     },
     "'%P' is a symbolic link to 'missing.txt', which does not exist; name a file or create the link's target"},
    {"MissingFolder", [](const fs::path& scratch) { return (scratch / "missing" / "grid.txt").string(); },
     "cannot write in '%S/missing': No such file or directory"},
    {"FolderThatIsAFile",
     [](const fs::path& scratch) {
         Put(scratch / "plain", "text");
         return (scratch / "plain" / "grid.txt").string();
     },
     "cannot write '%P': Not a directory"},
    {"NameLongerThanTheFileSystemAllows",
     [](const fs::path& scratch) { return (scratch / std::string(256, 'g')).string(); },
     "cannot write '%P': File name too long"},
    {"FolderWithoutWritePermission",
     [](const fs::path& scratch) {
         fs::create_directory(scratch / "locked");
         ::chmod((scratch / "locked").c_str(), 0555);
         return (scratch / "locked" / "grid.txt").string();
     },
     "cannot write in '%S/locked': Permission denied", true},
    {"ReadOnlyFile",
     [](const fs::path& scratch) {
         Put(scratch / "kept.txt", "kept", 0444);
         return (scratch / "kept.txt").string();
     },
     "cannot replace '%P': it is read-only"},
    // Known by its type, before an open that would wait for a reader.
    {"NamedPipeWhereOnlyADeviceMayBe", NamedPipe,
     "'%P' is a named pipe, and this output needs a file it can seek in; name a file", false,
     InPlaceTargets::DevicesOnly},
    {"NamedPipeWhereOnlyAFileMayBe", NamedPipe, "'%P' is a named pipe; name a file", false, InPlaceTargets::None},
    {"NullDeviceWhereOnlyAFileMayBe", [](const fs::path&) { return std::string("/dev/null"); },
     "'/dev/null' is a device; name a file", false, InPlaceTargets::None},
};

class OutputRefusalTest : public OutputFileTest, public ::testing::WithParamInterface<RefusalCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, OutputRefusalTest, ::testing::ValuesIn(RefusalCases),
                         [](const auto& test) { return std::string(test.param.Name); });

// Each search starts again from the front, so the value must not contain the marker, or the loop
// would not end. A text without the marker comes back unchanged.
std::string Filled(std::string text, const std::string& marker, const std::string& value) {
    for (std::size_t at; (at = text.find(marker)) != std::string::npos;) text.replace(at, marker.size(), value);
    return text;
}

TEST_P(OutputRefusalTest, IsRefusedAtOpenWithAMessageAndNothingMade) {
    const RefusalCase& refusal = GetParam();
    if (refusal.NeedsNonRoot && ::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
    const std::optional<std::string> path = refusal.Make(scratch);
    if (!path) GTEST_SKIP() << "this system cannot make one";
    // Taken after Make, so that what the case itself put there counts as the starting state.
    const auto before = SnapshotOf(scratch);
    // Should the open wait for a reader, the test fails instead of hanging.
    std::optional<testing::PipeWatchdog> watchdog;
    // Only a path that leads to a named pipe gets a watchdog. For the name with a zero byte, c_str
    // ends at "grid", which does not exist, so none is set.
    if (struct stat status {}; ::stat(path->c_str(), &status) == 0 && S_ISFIFO(status.st_mode)) {
        watchdog.emplace(*path, std::chrono::seconds(30), testing::PipeWatchdog::Guarded::Writing);
    }
    OutputFile output;
    EXPECT_FALSE(output.Open(*path, error, AnonymousFile::Creation::UnnamedWhereSupported, refusal.Targets));
    EXPECT_FALSE(output.IsOpen());
    // For the missing folder only %S is filled in, since that message names the folder; most of
    // the others quote the path through %P.
    EXPECT_EQ(error, Filled(Filled(refusal.Message, "%P", *path), "%S", scratch.string()));
    EXPECT_EQ(SnapshotOf(scratch), before);
}

struct SameFileCase {
    const char* Name;
    std::function<void(const fs::path& scratch)> Make;
    const char* First;
    const char* Second;
    bool Same;
};

void PrintTo(const SameFileCase& pair, std::ostream* out) { *out << pair.Name; }

// The pairs rule out simple shortcuts: equal content does not make two files one, nor does an
// equal last name in two folders, while different spellings can lead to one place. For a new file
// there is no inode to compare, so its folder and name must decide.
const SameFileCase SameFileCases[] = {
    {"HardLinks",
     [](const fs::path& scratch) {
         Put(scratch / "a.txt", "a");
         fs::create_hard_link(scratch / "a.txt", scratch / "b.txt");
     },
     "a.txt", "b.txt", true},
    {"SymbolicLinkAndTarget",
     [](const fs::path& scratch) {
         Put(scratch / "a.txt", "a");
         fs::create_symlink("a.txt", scratch / "link");
     },
     "link", "a.txt", true},
    {"TwoSpellingsOfANewFile", [](const fs::path& scratch) { fs::create_directory(scratch / "dir"); },
     "dir/../new.txt", "new.txt", true},
    {"TwoFiles",
     [](const fs::path& scratch) {
         Put(scratch / "a.txt", "same");
         Put(scratch / "b.txt", "same");
     },
     "a.txt", "b.txt", false},
    {"TwoNewFiles", [](const fs::path&) {}, "a.txt", "b.txt", false},
    {"OneNewNameInTwoFolders",
     [](const fs::path& scratch) {
         fs::create_directory(scratch / "one");
         fs::create_directory(scratch / "two");
     },
     "one/new.txt", "two/new.txt", false},
};

class SameOutputTest : public OutputFileTest, public ::testing::WithParamInterface<SameFileCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, SameOutputTest, ::testing::ValuesIn(SameFileCases),
                         [](const auto& test) { return std::string(test.param.Name); });

TEST_P(SameOutputTest, TellsWhetherTwoNamesAreOneFile) {
    const SameFileCase& pair = GetParam();
    pair.Make(scratch);
    OutputFile first, second;
    ASSERT_TRUE(first.Open((scratch / pair.First).string(), error)) << error;
    ASSERT_TRUE(second.Open((scratch / pair.Second).string(), error)) << error;
    // Asked both ways round, since the answer must not depend on which output is the one being
    // asked.
    EXPECT_EQ(first.SameFile(second), pair.Same);
    EXPECT_EQ(second.SameFile(first), pair.Same);
}

TEST_F(OutputFileTest, RecognisesTheFileAnOpenDescriptorWritesTo) {
    Put(scratch / "log.txt", "");
    fs::create_symlink("log.txt", scratch / "link");
    const FileDescriptor log(::open((scratch / "log.txt").c_str(), O_WRONLY | O_APPEND | O_CLOEXEC));
    OutputFile direct, linked, other, fresh;
    Put(scratch / "other.txt", "");
    ASSERT_TRUE(direct.Open((scratch / "log.txt").string(), error)) << error;
    ASSERT_TRUE(linked.Open((scratch / "link").string(), error)) << error;
    ASSERT_TRUE(other.Open((scratch / "other.txt").string(), error)) << error;
    // This file does not exist yet, so it cannot be the one behind the descriptor, and the
    // question must still be answered with false.
    ASSERT_TRUE(fresh.Open((scratch / "fresh.txt").string(), error)) << error;
    EXPECT_TRUE(direct.SameFileAs(log.Get()));
    EXPECT_TRUE(linked.SameFileAs(log.Get()));
    EXPECT_FALSE(other.SameFileAs(log.Get()));
    EXPECT_FALSE(fresh.SameFileAs(log.Get()));
}

TEST_F(OutputFileTest, AnotherUsersFileInAStickyFolderIsRefusedBeforeAnyWork) {
    // Like /tmp: everyone may write in the folder, but only a file's owner may replace it.
    if (::geteuid() != 0) GTEST_SKIP() << "making another user's file needs root";
    // The modes are set with chmod because the umask would cut bits from a mode given at creation.
    // The scratch folder is opened to 0755 so that the child's user can reach the sticky one
    // inside it.
    const fs::path sticky = scratch / "sticky";
    fs::create_directory(sticky);
    ::chmod(scratch.c_str(), 0755);
    ::chmod(sticky.c_str(), 01777);
    // Everyone may write to the file itself, so the refusal can only come from the sticky folder
    // and not from the file's mode.
    Put(sticky / "theirs.txt", "theirs", 0666);
    const testing::ChildOutcome outcome = testing::RunForked([&sticky](int sayFd) {
        // The group has to change first, because after setuid the process has no right left to
        // change it. Doing this in the child keeps the test process root.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0) return 90;
        OutputFile output;
        std::string message;
        if (output.Open((sticky / "theirs.txt").string(), message)) return 91;
        testing::Say(sayFd, message);
        return 0;
    });
    EXPECT_EQ(outcome.Status, 0);
    EXPECT_EQ(outcome.Said, "cannot replace '" + (sticky / "theirs.txt").string() +
                                "': it belongs to another user in a folder where only owners may replace files");
    EXPECT_EQ(Read(sticky / "theirs.txt"), "theirs");
}

TEST_F(OutputFileTest, APlaceThatChangedDuringTheWorkIsNotReplaced) {
    Put(scratch / "grid.txt", "old");
    struct Change {
        const char* name;
        std::function<void(const fs::path&)> apply;
    };
    // Each change is applied after Open and before the commit. The first three swap an existing
    // file for something else, and the last fills a place that was empty at Open.
    const Change changes[] = {
        {"a link put in its place", [](const fs::path& place) { fs::remove(place); fs::create_symlink("elsewhere", place); }},
        {"a pipe put in its place", [](const fs::path& place) { fs::remove(place); ::mkfifo(place.c_str(), 0600); }},
        {"another file put in its place", [](const fs::path& place) { fs::remove(place); Put(place, "another"); }},
        {"a file made where there was none", [](const fs::path& place) { Put(place, "made meanwhile"); }},
    };
    for (const Change& change : changes) {
        const fs::path place = scratch / "place";
        // Clears what the previous round left. It removes a link itself rather than its target,
        // and does nothing in the first round, when the place is still empty.
        fs::remove(place);
        if (std::string(change.name) != "a file made where there was none") Put(place, "old");
        OutputFile output;
        ASSERT_TRUE(output.Open(place.string(), error)) << error;
        output.Write("new");
        change.apply(place);
        OutputFile* outputs[] = {&output};
        EXPECT_FALSE(CommitOutputs(outputs, error)) << change.name;
        EXPECT_NE(error.find("changed while the work went on"), std::string::npos) << error;
        // Whatever is there now is left as it is (a pipe is not opened: that would wait).
        struct stat status {};
        // lstat looks at the link itself; stat would follow it to "elsewhere", which does not
        // exist, and fail.
        ASSERT_EQ(::lstat(place.c_str(), &status), 0);
        const std::string name = change.name;
        // Comparing with the case name checks both directions: the pipe is still there in its own
        // round, and no pipe turns up in the others.
        EXPECT_EQ(S_ISFIFO(status.st_mode), name == "a pipe put in its place");
        EXPECT_EQ(S_ISLNK(status.st_mode), name == "a link put in its place");
        // Reached for a regular file only, where the content must be what the change put there and
        // not the output's "new".
        EXPECT_TRUE(!S_ISREG(status.st_mode) || Read(place) != "new") << name;
    }
}

}  // namespace
}  // namespace vantiro

/*
 * Checks that a file written through AnonymousFile shows up under its final name only when it is
 * linked, and leaves nothing behind when it is dropped or fails. The tests share a fixture that
 * makes the file in a scratch folder, and most then write, link and compare the folder's snapshot
 * with what should be there. Counting the entries matters as much as reading the content, since a
 * leftover temporary name shows only there.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <utility>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include "io/anonymous_file.h"
#include "tests/support/command_line.h"
#include "tests/support/creation_cases.h"
#include "tests/support/folder_snapshot.h"
#include "tests/support/forked_child.h"
#include "tests/support/scratch_folder.h"

namespace vantiro {
namespace {

using Creation = AnonymousFile::Creation;
using Replace = AnonymousFile::Replace;
using testing::SnapshotOf;

// The parameter is the way of creating the file. GoogleTest builds a new fixture for each test and
// parameter, so no test sees another's files.
class AnonymousFileTest : public ::testing::TestWithParam<Creation> {
protected:
    /// A file made in the scratch folder, or a closed one (and a failure) if that fails.
    AnonymousFile Made(mode_t mode = 0666) {
        // EXPECT is used because an ASSERT cannot stand in a function that returns a value; the
        // test goes on with whatever file it gets.
        AnonymousFile file;
        EXPECT_TRUE(file.Create(folder.Get(), "result.txt", mode, error, GetParam())) << error;
        // A hidden name must be absent for the unnamed way and present for the other, which shows
        // that each parameter really takes its own path.
        EXPECT_EQ(file.HiddenName().empty(), GetParam() == Creation::UnnamedWhereSupported);
        return file;
    }

    // A failed ASSERT here ends only this helper, not the test that called it.
    void Put(const std::string& name, const std::string& content) {
        const FileDescriptor fd(::open((scratch / name).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644));
        ASSERT_TRUE(fd.IsOpen());
        ASSERT_EQ(::write(fd.Get(), content.data(), content.size()), static_cast<ssize_t>(content.size()));
    }

    std::string Read(const std::string& name) const {
        return testing::ReadWholeFile((scratch / name).string()).value_or("<missing>");
    }

    // The order of these members matters: the path refers into `scratchFolder`, and the descriptor
    // is opened from the path. Destruction runs the other way, so the descriptor is closed before
    // the scratch folder object goes.
    testing::ScratchFolder scratchFolder;
    const std::filesystem::path& scratch = scratchFolder.Path();
    FileDescriptor folder{::open(scratch.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    std::string error;
};

INSTANTIATE_TEST_SUITE_P(BothWays, AnonymousFileTest, BothCreations(), CreationTestName);

TEST_P(AnonymousFileTest, NothingUnderAVisibleNameUntilLinkedAndNothingLeftWhenDropped) {
    {
        AnonymousFile file = Made();
        file.Write("complete");
        ASSERT_TRUE(file.Sync(error)) << error;
        // For a file with no hidden name, HiddenName() is empty and no entry can match it, so any
        // entry fails the test.
        for (const auto& [name, entry] : SnapshotOf(scratch)) {
            EXPECT_EQ(name, file.HiddenName()) << "a nameless file is in sight";
        }
    }
    // The block above ended the file's life without a Link.
    EXPECT_TRUE(SnapshotOf(scratch).empty());
}

TEST_P(AnonymousFileTest, LinkingGivesTheWholeContentItsNameAndLeavesNoOtherName) {
    for (Replace replace : {Replace::No, Replace::Yes}) {
        AnonymousFile file = Made();
        file.Write("first line\n");
        file.Write("second line\n");
        ASSERT_TRUE(file.Link("result.txt", replace, error)) << error;
        EXPECT_TRUE(file.HiddenName().empty());
        EXPECT_EQ(Read("result.txt"), "first line\nsecond line\n");
        EXPECT_EQ(SnapshotOf(scratch).size(), 1u);
        // Frees the name, so that the second pass tries Replace::Yes with nothing there to
        // replace.
        std::filesystem::remove(scratch / "result.txt");
    }
}

TEST_P(AnonymousFileTest, LinkingWithoutReplacingLeavesAnExistingFileAlone) {
    Put("result.txt", "old");
    const auto before = SnapshotOf(scratch);
    {
        AnonymousFile file = Made();
        file.Write("new");
        EXPECT_FALSE(file.Link("result.txt", Replace::No, error));
        EXPECT_EQ(error, std::string("cannot write 'result.txt': ") + std::strerror(EEXIST));
    }
    // Compared after the block, once the refused file has been destroyed, so its temporary name
    // would count as a difference.
    EXPECT_EQ(SnapshotOf(scratch), before);
}

TEST_P(AnonymousFileTest, LinkingWithReplacingSwapsInTheNewFile) {
    Put("result.txt", "old");
    AnonymousFile file = Made();
    file.Write("new");
    ASSERT_TRUE(file.Link("result.txt", Replace::Yes, error)) << error;
    EXPECT_EQ(Read("result.txt"), "new");
    EXPECT_EQ(SnapshotOf(scratch).size(), 1u);
}

// Named in another folder, as a sweep moves its files from its working folder into --out:
// every temporary name stays where the file was made.
TEST_P(AnonymousFileTest, LinkedIntoAnotherFolderLeavesNoNameWhereItWasMade) {
    std::filesystem::create_directory(scratch / "into");
    const FileDescriptor into(::open((scratch / "into").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    ASSERT_TRUE(into.IsOpen());
    // The first pass creates the name and the second finds it taken, so the order No, then Yes is
    // needed.
    for (Replace replace : {Replace::No, Replace::Yes}) {
        AnonymousFile file = Made();
        file.Write(replace == Replace::No ? "made" : "replaced");
        ASSERT_TRUE(file.Link("result.txt", replace, error, into.Get())) << error;
    }
    const auto after = SnapshotOf(scratch);
    // The two entries are the folder `into` and the file inside it; a third would be a leftover
    // name.
    ASSERT_EQ(after.size(), 2u);
    EXPECT_EQ(Read("into/result.txt"), "replaced");
}

TEST_P(AnonymousFileTest, TheLongestNameTheFileSystemAllowsWorks) {
    // 255 bytes is the usual limit for one name on Linux, so a temporary name made by lengthening
    // this one would be refused.
    const std::string longest(255, 'n');
    for (Replace replace : {Replace::No, Replace::Yes}) {
        AnonymousFile file = Made();
        file.Write(replace == Replace::No ? "made" : "replaced");
        ASSERT_TRUE(file.Link(longest, replace, error)) << error;
    }
    EXPECT_EQ(Read(longest), "replaced");
    EXPECT_EQ(SnapshotOf(scratch).size(), 1u);
}

// Pieces smaller than, equal to and larger than the buffer, in an order that makes each of
// them meet a partly filled buffer.
TEST_P(AnonymousFileTest, PiecesOfEverySizeArriveWholeAndInOrder) {
    const std::size_t buffer = WriteBuffer::DefaultCapacity;
    std::string expected;
    AnonymousFile file = Made();
    char letter = 'a';
    // The first two sizes add up to exactly one buffer, while 2 followed by a whole buffer runs
    // over by 2. The empty piece must change nothing.
    for (std::size_t size : {std::size_t{1}, buffer - 1, std::size_t{2}, buffer, std::size_t{3}, 3 * buffer + 5,
                             std::size_t{0}, buffer / 2, buffer / 2, std::size_t{1}}) {
        // Each piece has its own letter, 'a' to 'j', so a lost, repeated or swapped piece changes
        // the text.
        const std::string piece(size, letter++);
        file.Write(piece);
        expected += piece;
    }
    ASSERT_TRUE(file.Link("result.txt", Replace::No, error)) << error;
    EXPECT_EQ(Read("result.txt"), expected);
}

TEST_P(AnonymousFileTest, AMovedFileIsLinkedByItsNewOwner) {
    AnonymousFile moved;
    {
        // The original is destroyed before the link below, so its destructor must not close or
        // remove what the new owner now holds.
        AnonymousFile original = Made();
        original.Write("kept across the move");
        moved = std::move(original);
    }
    ASSERT_TRUE(moved.Link("result.txt", Replace::No, error)) << error;
    EXPECT_EQ(Read("result.txt"), "kept across the move");
    EXPECT_EQ(SnapshotOf(scratch).size(), 1u);
}

TEST_P(AnonymousFileTest, TheModeFollowsTheUmaskUntilSetExactly) {
    const mode_t oldMask = ::umask(027);
    AnonymousFile created = Made(0666);
    AnonymousFile set = Made(0666);
    // Only kept here and asserted once the old mask is back: a failed ASSERT returns at once and
    // would leave the mask of 027 to later tests.
    const bool modeSet = set.SetMode(0604, error);
    ::umask(oldMask);
    ASSERT_TRUE(modeSet) << error;
    ASSERT_TRUE(created.Link("created", Replace::No, error)) << error;
    ASSERT_TRUE(set.Link("set", Replace::No, error)) << error;
    // The mask clears 027 from 0666, which gives 0640. Applied to 0604 it would give 0600, so the
    // 0604 below shows that SetMode is not masked.
    EXPECT_EQ(SnapshotOf(scratch)["created"].Mode & 07777, 0640u);
    EXPECT_EQ(SnapshotOf(scratch)["set"].Mode & 07777, 0604u);
}

// The file may grow to less than the second write needs; the kernel then writes what fits
// and fails the rest. Ignoring SIGXFSZ turns the limit into an EFBIG error.
TEST_P(AnonymousFileTest, TheFirstWriteFailureStaysAndTheFileIsGoneAfterwards) {
    const Creation creation = GetParam();
    const int folderFd = folder.Get();
    // The size limit and the ignored signal hold for a whole process, so they are set in a child
    // and the test program keeps its own.
    const testing::ChildOutcome outcome = testing::RunForked([creation, folderFd](int sayFd) {
        const rlimit limit{100000, 100000};
        ::signal(SIGXFSZ, SIG_IGN);
        // Statuses 3 and 4 mark a failed set-up, apart from 1 for the expected failures and 0 for
        // a call that wrongly succeeded.
        if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) return 3;
        std::string message;
        AnonymousFile file;
        if (!file.Create(folderFd, "result.txt", 0666, message, creation)) return 4;
        file.Write(std::string(60000, 'a'));
        // The two pieces come to 120000 bytes against a limit of 100000, so at most 40000 of this
        // one fit.
        file.Write(std::string(60000, 'b'));
        file.Write("and a last line that would fit\n");
        const bool synced = file.Sync(message);
        // A separate string, so that the message reported is the one from the first Sync.
        std::string again;
        const bool syncedAgain = file.Sync(again);
        const bool linked = file.Link("result.txt", Replace::No, again);
        testing::Say(sayFd, message);
        return synced || syncedAgain || linked ? 0 : 1;
    });
    EXPECT_EQ(outcome.Status, 1);
    EXPECT_EQ(outcome.Said, std::string("cannot write 'result.txt': ") + std::strerror(EFBIG));
    EXPECT_TRUE(SnapshotOf(scratch).empty());
}

}  // namespace
}  // namespace vantiro

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/forked_child.h"
#include "io/standard_descriptors.h"

namespace vantiro {
namespace {

struct ClosedCase {
    const char* Name;
    std::vector<int> Closed;
};

void PrintTo(const ClosedCase& closed, std::ostream* out) { *out << closed.Name; }

class ClosedStandardDescriptors : public ::testing::TestWithParam<ClosedCase> {};

// In a child, which closes the descriptors and says what it then finds on each: "null" for a
// read-only /dev/null that refuses writes, "kept" for the file it held before, and the number
// that the next file opened gets.
TEST_P(ClosedStandardDescriptors, HoldTheNullDeviceReadOnlyAndTheOthersAreKept) {
    const std::vector<int> closed = GetParam().Closed;
    const testing::ChildOutcome child = testing::RunForked([&closed](int sayFd) {
        struct stat before[3] {};
        for (int fd = 0; fd <= 2; ++fd) {
            if (::fstat(fd, &before[fd]) != 0) return 3;
        }
        for (const int fd : closed) ::close(fd);
        std::string error;
        if (!OccupyClosedStandardDescriptors(error)) {
            testing::Say(sayFd, error);
            return 4;
        }
        struct stat null {};
        if (::stat("/dev/null", &null) != 0) return 5;
        std::string said;
        for (int fd = 0; fd <= 2; ++fd) {
            struct stat now {};
            if (::fstat(fd, &now) != 0) {
                said += "closed ";
            } else if (now.st_dev == before[fd].st_dev && now.st_ino == before[fd].st_ino &&
                       std::find(closed.begin(), closed.end(), fd) == closed.end()) {
                said += "kept ";
            } else if (S_ISCHR(now.st_mode) && now.st_rdev == null.st_rdev &&
                       (::fcntl(fd, F_GETFL) & O_ACCMODE) == O_RDONLY && ::write(fd, "x", 1) < 0 && errno == EBADF) {
                said += "null ";
            } else {
                said += "other ";
            }
        }
        const int next = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
        said += std::to_string(next);
        testing::Say(sayFd, said);
        return 0;
    });
    ASSERT_EQ(child.Status, 0) << child.Said;
    std::string expected;
    for (int fd = 0; fd <= 2; ++fd) {
        expected += std::find(closed.begin(), closed.end(), fd) == closed.end() ? "kept " : "null ";
    }
    // The first number free for a file is past the standard ones and the child's own pipe end.
    EXPECT_EQ(child.Said.substr(0, expected.size()), expected);
    EXPECT_GE(std::stoi(child.Said.substr(expected.size())), 3) << child.Said;
}

INSTANTIATE_TEST_SUITE_P(Cases, ClosedStandardDescriptors,
                         ::testing::Values(ClosedCase{"NoneClosed", {}}, ClosedCase{"Input", {0}},
                                           ClosedCase{"Output", {1}}, ClosedCase{"Error", {2}},
                                           ClosedCase{"InputAndOutput", {0, 1}}, ClosedCase{"OutputAndError", {1, 2}},
                                           ClosedCase{"InputAndError", {0, 2}}, ClosedCase{"AllThree", {0, 1, 2}}),
                         [](const auto& test) { return std::string(test.param.Name); });

}  // namespace
}  // namespace vantiro

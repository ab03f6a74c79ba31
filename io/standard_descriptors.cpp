#include "io/standard_descriptors.h"

#include <cassert>
#include <cerrno>

#include <fcntl.h>
#include <unistd.h>

#include "model/error_text.h"

namespace vantiro {

bool OccupyClosedStandardDescriptors(std::string& error) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF) continue;
        // Without O_CLOEXEC, as a shell's redirection would be. The descriptors below this one
        // are open, so the lowest free number is this one.
        const int opened = ::open("/dev/null", O_RDONLY | O_NOCTTY);
        if (opened < 0) {
            error = CannotText("open", "/dev/null", errno) + ", which stands in for a closed standard input, output or error";
            return false;
        }
        assert(opened == fd);
    }
    return true;
}

}  // namespace vantiro

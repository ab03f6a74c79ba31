#include "io/setting_text.h"

#include <cerrno>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "io/file_descriptor.h"
#include "model/error_text.h"

namespace vantiro {

std::shared_ptr<const StartMap> ReadStartMap(const std::string& path, std::string& error, std::string* bytes,
                                             MapFiles files) {
    // Opening a named pipe waits for a writer unless told not to; a regular file reads the same
    // either way.
    const int wait = files == MapFiles::Regular ? O_NONBLOCK : 0;
    const FileDescriptor file(::open(path.c_str(), O_RDONLY | O_NOCTTY | O_CLOEXEC | wait));
    struct stat status {};
    if (!file.IsOpen() || ::fstat(file.Get(), &status) != 0) {
        error = CannotText("read", path, errno);
        return nullptr;
    }
    if (S_ISDIR(status.st_mode)) {
        error = ErrorText({"'", path, "' is a folder; name a start map's file"});
        return nullptr;
    }
    if (files == MapFiles::Regular && !S_ISREG(status.st_mode)) {
        error = ErrorText({"'", path, "' is ", S_ISFIFO(status.st_mode) ? "a named pipe" : "a device",
                           ", not a file; save the map to a file and name that"});
        return nullptr;
    }
    // One byte more than any map may hold tells a file that is too large without reading it all.
    std::string text;
    char buffer[1 << 16];
    while (text.size() <= MaxStartMapBytes) {
        const ssize_t n = ::read(file.Get(), buffer, sizeof buffer);
        // Handlers that restart never bring EINTR here; one that does not asks to stop waiting
        // on a writer (a sweep's Ctrl+C), so the read ends as a failed one.
        if (n < 0) {
            error = CannotText("read", path, errno);
            return nullptr;
        }
        if (n == 0) break;
        text.append(buffer, static_cast<std::size_t>(n));
    }
    std::shared_ptr<const StartMap> map = ParseStartMap(text, path, error);
    if (!map) error = ErrorText({"'", path, "': ", error});
    if (bytes != nullptr) *bytes = std::move(text);
    return map;
}

}  // namespace vantiro

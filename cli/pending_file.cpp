/*
 * Gives a file its final name only after its whole content is written. Open makes a hidden
 * temporary file in the target's folder; Commit writes it, closes it and renames it over the
 * target; the destructor closes and deletes one that was never committed. descriptor_ carries the
 * state between them: 0 or more while an uncommitted temporary file is open, -1 otherwise, so
 * Commit needs a successful Open first.
 */
#include "pending_file.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <vector>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantiro {
namespace {

// Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
std::string Message(std::initializer_list<std::string_view> pieces) {
    std::string message;
    for (std::string_view piece : pieces) message.append(piece);
    return message;
}

}  // namespace

PendingFile::~PendingFile() {
    if (descriptor_ >= 0) {
        ::close(descriptor_);
        ::unlink(temporaryPath_.c_str());
    }
}

bool PendingFile::Open(const std::string& path, std::string& error) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    std::error_code ec;
    if (path.empty() || !target.has_filename() || fs::is_directory(target, ec)) {
        error = Message({"'", path, "' is not a file name"});
        return false;
    }
    // A bare name such as "grid.txt" has no parent path, so its pattern is "./.grid.txt.XXXXXX".
    // Staying in the target's folder matters because rename cannot move a file to another file
    // system.
    const fs::path folder = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string pattern = (folder / Message({".", target.filename().string(), ".XXXXXX"})).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    descriptor_ = ::mkstemp(name.data());
    if (descriptor_ < 0) {
        error = Message({"cannot write in '", folder.string(), "': ", std::strerror(errno)});
        return false;
    }
    ::fchmod(descriptor_, 0644);
    path_ = path;
    temporaryPath_ = name.data();
    return true;
}

bool PendingFile::Commit(std::string_view content, std::string& error) {
    const char* data = content.data();
    std::size_t left = content.size();
    while (left > 0) {
        const ssize_t written = ::write(descriptor_, data, left);
        if (written < 0) {
            if (errno == EINTR) continue;
            error = Message({"cannot write '", path_, "': ", std::strerror(errno)});
            return false;
        }
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    const int closed = ::close(descriptor_);
    // Cleared even when close fails, so that the destructor does not close the number again; from
    // here on a failure has to delete the temporary file itself.
    descriptor_ = -1;
    if (closed != 0 || std::rename(temporaryPath_.c_str(), path_.c_str()) != 0) {
        error = Message({"cannot write '", path_, "': ", std::strerror(errno)});
        ::unlink(temporaryPath_.c_str());
        return false;
    }
    return true;
}

}  // namespace vantiro

#pragma once

#include <string>
#include <string_view>

namespace vantiro {

/// A file that appears under its name only once it is complete: the content goes to a
/// temporary file beside it, renamed into place by Commit. Opening it early proves the path
/// writable before any work is done; a file never committed leaves nothing behind.
class PendingFile {
public:
    PendingFile() = default;
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;
    ~PendingFile();

    /// Prepares `path`; on failure returns false and says why in `error`.
    bool Open(const std::string& path, std::string& error);
    /// Writes `content` and puts the file in place; on failure returns false, says why in
    /// `error` and leaves nothing behind.
    bool Commit(std::string_view content, std::string& error);

private:
    std::string path_;
    std::string temporaryPath_;
    int descriptor_ = -1;
};

}  // namespace vantiro

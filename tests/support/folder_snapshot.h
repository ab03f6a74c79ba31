#pragma once

#include <filesystem>
#include <map>
#include <ostream>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

#include "tests/support/command_line.h"

namespace vantiro::testing {

/// One entry of a folder as tests compare it: its type and permission bits, and the bytes of a
/// file or the target of a symbolic link.
struct FolderEntry {
    mode_t Mode = 0;
    std::string Content;
    bool operator==(const FolderEntry&) const = default;
};

inline std::ostream& operator<<(std::ostream& out, const FolderEntry& entry) {
    constexpr std::size_t Shown = 40;
    out << std::oct << entry.Mode << std::dec << " '" << entry.Content.substr(0, Shown)
        << (entry.Content.size() > Shown ? "...'" : "'") << " (" << entry.Content.size() << " bytes)";
    return out;
}

using FolderSnapshot = std::map<std::string, FolderEntry>;

/// Every entry under `folder`, hidden ones and those of subfolders included, by relative path;
/// pipes, sockets and devices are not read. Empty for a folder that does not exist.
inline FolderSnapshot SnapshotOf(const std::filesystem::path& folder) {
    FolderSnapshot snapshot;
    std::error_code missing;
    if (!std::filesystem::exists(folder, missing)) return snapshot;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        struct stat status {};
        if (::lstat(item.path().c_str(), &status) != 0) continue;
        FolderEntry entry{status.st_mode, {}};
        if (S_ISREG(status.st_mode)) {
            entry.Content = ReadWholeFile(item.path().string()).value_or("<unreadable>");
        } else if (S_ISLNK(status.st_mode)) {
            entry.Content = std::filesystem::read_symlink(item.path()).string();
        }
        snapshot[item.path().lexically_relative(folder).string()] = entry;
    }
    return snapshot;
}

}  // namespace vantiro::testing

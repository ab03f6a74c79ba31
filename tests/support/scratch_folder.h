#pragma once

#include <filesystem>

namespace vantiro::testing {

/// A fresh empty folder under the system's temporary folder, removed with everything in it
/// when the object goes. Each one has a name of its own, so tests may run side by side.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    const std::filesystem::path& Path() const { return path_; }
    std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }

private:
    std::filesystem::path path_;
};

}  // namespace vantiro::testing

/*
 * Makes a uniquely named temporary folder and deletes its tree on destruction.
 */
#include "tests/support/scratch_folder.h"

#include <stdexcept>
#include <string>
#include <system_error>

#include <sys/stat.h>
#include <unistd.h>

namespace vantiro::testing {

ScratchFolder::ScratchFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantiro-test-XXXXXX").string();
    // mkdtemp overwrites the X's in place, so `pattern` then holds the real name.
    if (::mkdtemp(pattern.data()) == nullptr) throw std::system_error(errno, std::generic_category(), "mkdtemp");
    path_ = pattern;
}

ScratchFolder::~ScratchFolder() {
    // A test may have taken away permissions; give them back so that everything goes.
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(path_, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        // Runs before the increment that enters the folder. Links are skipped because chmod would
        // follow them to their target.
        if (it->is_directory(ec) && !it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
    }
    std::filesystem::remove_all(path_, ec);
}

}  // namespace vantiro::testing

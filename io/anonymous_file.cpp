#include "io/anonymous_file.h"

#include <array>
#include <cassert>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <utility>

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include "model/error_text.h"
#include "io/signal_cleanup.h"

namespace vantiro {
namespace {

// Short, so that a temporary name fits wherever the user's name fits.
std::string NewHiddenName() {
    static constexpr std::string_view Letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::array<unsigned char, 6> noise{};
    if (::getrandom(noise.data(), noise.size(), GRND_NONBLOCK) != static_cast<ssize_t>(noise.size())) {
        // Early in boot the kernel may have no randomness yet; names need only differ, and a
        // clash is retried.
        timespec now{};
        ::clock_gettime(CLOCK_REALTIME, &now);
        uint64_t mix = static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(::getpid()) << 32);
        for (unsigned char& byte : noise) {
            mix = mix * 6364136223846793005u + 1442695040888963407u;
            byte = static_cast<unsigned char>(mix >> 56);
        }
    }
    std::string name = ".vantiro-";
    for (unsigned char byte : noise) name += Letters[byte % Letters.size()];
    return name;
}

// A clash of random names is rare; this many in a row means something else is wrong.
constexpr int NameAttempts = 100;

}  // namespace

AnonymousFile::AnonymousFile(AnonymousFile&& other) noexcept
    : folder_(std::move(other.folder_)),
      file_(std::move(other.file_)),
      displayName_(std::move(other.displayName_)),
      hiddenName_(std::exchange(other.hiddenName_, {})),
      listed_(std::exchange(other.listed_, -1)),
      buffer_(std::move(other.buffer_)),
      failure_(std::exchange(other.failure_, 0)),
      synced_(std::exchange(other.synced_, true)),
      named_(std::exchange(other.named_, false)) {}

AnonymousFile& AnonymousFile::operator=(AnonymousFile&& other) noexcept {
    if (this != &other) {
        RemoveHiddenName();
        folder_ = std::move(other.folder_);
        file_ = std::move(other.file_);
        displayName_ = std::move(other.displayName_);
        hiddenName_ = std::exchange(other.hiddenName_, {});
        listed_ = std::exchange(other.listed_, -1);
        buffer_ = std::move(other.buffer_);
        failure_ = std::exchange(other.failure_, 0);
        synced_ = std::exchange(other.synced_, true);
        named_ = std::exchange(other.named_, false);
    }
    return *this;
}

AnonymousFile::~AnonymousFile() { RemoveHiddenName(); }

void AnonymousFile::RemoveHiddenName() {
    if (hiddenName_.empty()) return;
    const HiddenNameChange change;
    if (folder_.IsOpen()) ::unlinkat(folder_.Get(), hiddenName_.c_str(), 0);
    UnlistHiddenName(std::exchange(listed_, -1));
    hiddenName_.clear();
}

bool AnonymousFile::Create(int folderFd, const std::string& displayName, mode_t mode, std::string& error,
                           Creation creation) {
    assert(!IsOpen());
    displayName_ = displayName;
    synced_ = false;
    folder_.Reset(::fcntl(folderFd, F_DUPFD_CLOEXEC, 0));
    if (!folder_.IsOpen()) {
        error = CannotText("write", displayName_, errno);
        return false;
    }
    int errorNumber = 0;
    if (creation == Creation::UnnamedWhereSupported) {
        // Without O_EXCL, or the file could never be given a name.
        file_.Reset(::openat(folder_.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode));
        if (file_.IsOpen()) return true;
        errorNumber = errno;
    }
    // File systems (and old kernels) without nameless files say so in several ways; any other
    // error, such as a folder the user may not write in, would fail the fallback alike.
    if (creation == Creation::HiddenName || errorNumber == EOPNOTSUPP || errorNumber == EISDIR ||
        errorNumber == EINVAL) {
        for (int attempt = 0; attempt < NameAttempts; ++attempt) {
            std::string name = NewHiddenName();
            const HiddenNameChange change;
            file_.Reset(::openat(folder_.Get(), name.c_str(), O_CREAT | O_EXCL | O_NOFOLLOW | O_WRONLY | O_CLOEXEC,
                                 mode));
            if (file_.IsOpen()) {
                listed_ = ListHiddenName(folder_.Get(), name);
                hiddenName_ = std::move(name);
                return true;
            }
            errorNumber = errno;
            if (errorNumber != EEXIST) break;
        }
    }
    error = CannotText("write", displayName_, errorNumber);
    folder_.Reset();
    return false;
}

bool AnonymousFile::SetMode(mode_t mode, std::string& error) {
    assert(IsOpen());
    if (::fchmod(file_.Get(), mode) != 0) {
        error = CannotText("set the permissions of", displayName_, errno);
        return false;
    }
    return true;
}

void AnonymousFile::Write(std::string_view data) {
    assert(IsOpen() && !named_);
    if (data.empty()) return;
    synced_ = false;
    buffer_.Write(file_.Get(), data);
}

bool AnonymousFile::Sync(std::string& error) {
    assert(IsOpen());
    if (failure_ == 0) failure_ = buffer_.Flush(file_.Get());
    // A failed fsync may have dropped the dirty pages; a second one would then succeed on a
    // file that lacks them, so the first failure stays.
    while (failure_ == 0 && ::fsync(file_.Get()) != 0) {
        if (errno != EINTR) failure_ = errno;
    }
    if (failure_ != 0) {
        error = CannotText("write", displayName_, failure_);
        return false;
    }
    synced_ = true;
    return true;
}

bool AnonymousFile::Link(const std::string& name, Replace replace, std::string& error, int intoFolderFd) {
    assert(IsOpen() && !named_);
    if (!synced_ && !Sync(error)) return false;
    const int into = intoFolderFd >= 0 ? intoFolderFd : folder_.Get();
    int errorNumber = 0;
    // A signal waits until the file has its name and the hidden one is off the list, so that
    // it finds the one or the other.
    const HiddenNameChange change;
    const bool linked = hiddenName_.empty() ? LinkNameless(name, replace, into, errorNumber)
                                            : LinkHidden(name, replace, into, errorNumber);
    if (!linked) {
        error = CannotText("write", displayName_, errorNumber);
        return false;
    }
    UnlistHiddenName(std::exchange(listed_, -1));
    hiddenName_.clear();
    named_ = true;
    return true;
}

bool AnonymousFile::LinkNameless(const std::string& name, Replace replace, int intoFolder, int& errorNumber) {
    const std::string byDescriptor = "/proc/self/fd/" + std::to_string(file_.Get());
    const auto linkAs = [&](int folder, const std::string& newName) {
        if (::linkat(AT_FDCWD, byDescriptor.c_str(), folder, newName.c_str(), AT_SYMLINK_FOLLOW) == 0) return 0;
        const int viaProc = errno;
        // Where /proc is missing, linking the descriptor itself still works with the
        // capability to read any folder.
        if (viaProc == ENOENT && ::linkat(file_.Get(), "", folder, newName.c_str(), AT_EMPTY_PATH) == 0) return 0;
        return viaProc;
    };
    // A name that is free takes the link at once, and nothing can be left half done.
    errorNumber = linkAs(intoFolder, name);
    if (replace == Replace::No || errorNumber != EEXIST) return errorNumber == 0;
    // A link cannot replace, a rename can: so a short hidden name first, where the file was
    // made, then the rename.
    const int staging = folder_.Get();
    for (int attempt = 0; attempt < NameAttempts; ++attempt) {
        const std::string hidden = NewHiddenName();
        errorNumber = linkAs(staging, hidden);
        if (errorNumber == EEXIST) continue;
        if (errorNumber != 0) return false;
        if (::renameat(staging, hidden.c_str(), intoFolder, name.c_str()) == 0) return true;
        errorNumber = errno;
        ::unlinkat(staging, hidden.c_str(), 0);
        return false;
    }
    return false;
}

bool AnonymousFile::LinkHidden(const std::string& name, Replace replace, int intoFolder, int& errorNumber) {
    const int folder = folder_.Get();
    if (replace == Replace::Yes) {
        if (::renameat(folder, hiddenName_.c_str(), intoFolder, name.c_str()) == 0) return true;
        errorNumber = errno;
        return false;
    }
    if (::renameat2(folder, hiddenName_.c_str(), intoFolder, name.c_str(), RENAME_NOREPLACE) == 0) return true;
    errorNumber = errno;
    if (errorNumber != EINVAL && errorNumber != ENOSYS) return false;
    // Some file systems cannot rename without replacing; a hard link never replaces.
    if (::linkat(folder, hiddenName_.c_str(), intoFolder, name.c_str(), 0) != 0) {
        errorNumber = errno;
        return false;
    }
    ::unlinkat(folder, hiddenName_.c_str(), 0);
    return true;
}

bool SyncFolder(int folderFd, const std::string& folderName, std::string& error) {
    while (::fsync(folderFd) != 0) {
        if (errno == EINTR) continue;
        // Some file systems keep no folder entries of their own to flush and say so.
        if (errno == EINVAL) return true;
        error = CannotText("sync the folder", folderName, errno);
        return false;
    }
    return true;
}

}  // namespace vantiro

#include "io/signal_cleanup.h"

#include <atomic>
#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace vantiro {
namespace {

constexpr int Signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

/// A listed hidden name. A handler reads it as the program may be changing it, so the folder,
/// an atomic, says whether the name is complete: negative while it is not (-1 free, -2 being
/// written).
struct Listing {
    std::atomic<int> Folder{-1};
    char Name[64] = {};
};
static_assert(std::atomic<int>::is_always_lock_free);

// A runner writes a few outputs at once, each with one hidden name at a time.
constexpr int ListingCount = 16;
Listing listings[ListingCount];
std::atomic<bool> installed{false};

sigset_t SignalSet() {
    sigset_t set;
    sigemptyset(&set);
    for (const int signal : Signals) sigaddset(&set, signal);
    return set;
}

void RemoveAndEnd(int signal) {
    const int savedErrno = errno;
    for (Listing& listing : listings) {
        const int folder = listing.Folder.load();
        if (folder >= 0) ::unlinkat(folder, listing.Name, 0);
    }
    errno = savedErrno;
    // SA_RESETHAND has put back the default action: the signal, held while the handler runs,
    // ends the process as soon as it returns, with the status that the signal gives.
    ::raise(signal);
}

}  // namespace

void RemoveHiddenNamesOnSignals() {
    struct sigaction action {};
    action.sa_handler = RemoveAndEnd;
    action.sa_flags = SA_RESETHAND;
    // One cleanup at a time: the others wait until the first has ended the process.
    action.sa_mask = SignalSet();
    for (const int signal : Signals) {
        struct sigaction previous {};
        // A signal ignored by whoever started the program stays ignored, as it would without us.
        if (::sigaction(signal, nullptr, &previous) == 0 && previous.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
    installed = true;
}

HiddenNameChange::HiddenNameChange() {
    if (!installed) return;
    const sigset_t set = SignalSet();
    holding_ = ::pthread_sigmask(SIG_BLOCK, &set, &previous_) == 0;
}

HiddenNameChange::~HiddenNameChange() {
    if (holding_) ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr);
}

int ListHiddenName(int folderFd, const std::string& name) {
    if (!installed || folderFd < 0 || name.size() >= sizeof Listing::Name) return -1;
    for (int i = 0; i < ListingCount; ++i) {
        Listing& listing = listings[i];
        // Taken with a mark other than a folder, so that neither another thread nor a handler
        // reads the name while it is written.
        int free = -1;
        if (!listing.Folder.compare_exchange_strong(free, -2)) continue;
        std::memcpy(listing.Name, name.c_str(), name.size() + 1);
        listing.Folder.store(folderFd);
        return i;
    }
    return -1;
}

void UnlistHiddenName(int listed) {
    if (listed >= 0 && listed < ListingCount) listings[listed].Folder.store(-1);
}

}  // namespace vantiro

#include "cli/interrupt_signals.h"

#include <atomic>
#include <csignal>

namespace vantiro {
namespace {

// A signal handler can only reach the program through a variable of its own; a lock-free atomic
// is safe both in the handler and for the threads that read it.
std::atomic<int> received{0};
static_assert(std::atomic<int>::is_always_lock_free);

void Note(int signal) { received = signal; }

constexpr int Caught[] = {SIGINT, SIGTERM};

}  // namespace

InterruptSignals::InterruptSignals() {
    received = 0;
    struct sigaction action {};
    action.sa_handler = Note;
    // No SA_RESTART: a wait in a system call (the open of a start map's named pipe that no one
    // writes) ends when the signal comes, and what waited then asks whether to stop.
    action.sa_flags = 0;
    sigemptyset(&action.sa_mask);
    for (const int signal : Caught) ::sigaction(signal, &action, nullptr);
}

InterruptSignals::~InterruptSignals() {
    for (const int signal : Caught) std::signal(signal, SIG_DFL);
}

int InterruptSignals::Received() const { return received; }

void InterruptSignals::EndByReceivedSignal() const {
    const int signal = received;
    if (signal == 0) return;
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

}  // namespace vantiro

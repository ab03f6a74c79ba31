#pragma once

namespace vantiro {

/// While one exists, SIGINT and SIGTERM do not end the process at once but are noted, so that
/// a long task can stop at a point where its saved work is whole. A system call waiting when
/// one comes fails with EINTR rather than waiting on. Afterwards the process ends as the signal
/// would have ended it.
class InterruptSignals {
public:
    InterruptSignals();
    ~InterruptSignals();
    InterruptSignals(const InterruptSignals&) = delete;
    InterruptSignals& operator=(const InterruptSignals&) = delete;

    /// The signal received, 0 while none has come.
    int Received() const;
    /// Ends the process by the signal received (does nothing when none has come).
    void EndByReceivedSignal() const;
};

}  // namespace vantiro

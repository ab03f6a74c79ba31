#pragma once

#include <string>

#include <signal.h>

namespace vantiro {

/// From the call on, SIGINT, SIGTERM, SIGHUP and SIGPIPE first remove the hidden names of
/// files still being written (AnonymousFile's fallback on file systems without nameless
/// files), then end the process by the signal's default action, as they would have anyway.
/// For a program that writes beside the user's files and that these signals end (vantiro-run);
/// one whose temporaries lie in a folder of its own, cleared when it resumes, needs none.
/// Only async-signal-safe calls run in the handler.
void RemoveHiddenNamesOnSignals();

/// While it exists, and once RemoveHiddenNamesOnSignals was called, this thread holds those
/// signals back, so that a hidden name and its listing change together and a rename that puts
/// a file in place is not cut short. Does nothing otherwise.
class HiddenNameChange {
public:
    HiddenNameChange();
    ~HiddenNameChange();
    HiddenNameChange(const HiddenNameChange&) = delete;
    HiddenNameChange& operator=(const HiddenNameChange&) = delete;

private:
    bool holding_ = false;
    sigset_t previous_{};
};

/// Lists `name` in the folder open at `folderFd` for the handlers to remove; the listing's
/// number, or -1 when nothing is listed (no handlers, or every place taken). Inside a
/// HiddenNameChange.
int ListHiddenName(int folderFd, const std::string& name);
/// Takes listing `listed` (from ListHiddenName; -1 is ignored) off the list. Inside a
/// HiddenNameChange.
void UnlistHiddenName(int listed);

}  // namespace vantiro

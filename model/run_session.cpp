/*
 * Keeps the seed and settings of the run begun last, from which its command is built, and tables
 * with one entry per round, round 0 first.
 */
#include "model/run_session.h"

#include <algorithm>

#include "model/run_command_line.h"

namespace vantiro {

void RunSession::Begin(uint32_t seed, bool seedFromClock, const RunSettings& settings, int logLines) {
    last_ = Begun{seed, seedFromClock, settings};
    logSavedSinceRunEnded_ = false;
    measures_.clear();
    logLines_.assign(1, logLines);
}

void RunSession::RoundEnded(int32_t round, int logLines) {
    // Round 3 leaves four entries, its own at index 3; those of later rounds are dropped.
    logLines_.resize(static_cast<std::size_t>(round) + 1);
    logLines_.back() = logLines;
}

void RunSession::KeepRounds(int32_t rounds) {
    // One more than the rounds kept, as round 0 has an entry too.
    const auto kept = static_cast<std::size_t>(rounds) + 1;
    measures_.resize(kept);
    logLines_.resize(kept);
    logSavedSinceRunEnded_ = false;
}

bool RunSession::SetRoundLimit(int32_t limit) {
    if (!last_ || last_->Settings.RoundLimit == limit) return false;
    last_->Settings.RoundLimit = limit;
    return true;
}

std::string RunSession::Command() const { return last_ ? ReproducingCommand(last_->Settings, last_->Seed) : std::string(); }

int RunSession::LogLinesAtEndOf(int32_t round) const {
    // A round past the last one recorded gets the last entry: with rounds 0 to 4 held, 7 reads
    // index 4.
    return logLines_[std::min(static_cast<std::size_t>(round), logLines_.size() - 1)];
}

void RunSession::LogSaved(bool runEnded) {
    if (runEnded) logSavedSinceRunEnded_ = true;
}

}  // namespace vantiro

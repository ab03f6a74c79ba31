#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "model/round_measures.h"
#include "model/run_settings.h"

namespace vantiro {

/// What a front end keeps of the current or last run beside the run itself: how it began, its
/// measures and the log's length round by round, and whether closing now would lose it.
class RunSession {
public:
    /// How the run began: its seed, whether the clock gave it, its settings.
    struct Begun {
        uint32_t Seed;
        bool SeedFromClock;
        RunSettings Settings;
    };

    RunSession() : recorder_([this](const RoundMeasures& round) { measures_.push_back(round); }) {}
    // The recorder reports to this session.
    RunSession(const RunSession&) = delete;
    RunSession& operator=(const RunSession&) = delete;

    /// A new run, the log holding `logLines` lines as it begins (its command among them): the
    /// last run's measures and lines are forgotten, and nothing of the new one is saved.
    void Begin(uint32_t seed, bool seedFromClock, const RunSettings& settings, int logLines);
    /// Hears the rounds of the run begun and keeps their measures.
    MeasuresRecorder& Recorder() { return recorder_; }
    /// The end of `round`, the log holding `logLines` lines: played anew after a look back, a
    /// round takes the place of the one it repeats.
    void RoundEnded(int32_t round, int logLines);
    /// The run plays on after its first `rounds` rounds ended: what came later is dropped, and
    /// the log is unsaved again.
    void KeepRounds(int32_t rounds);
    /// The round limit the run's command names from now on, as a Stop or a resume changes it;
    /// says whether it changed.
    bool SetRoundLimit(int32_t limit);

    /// The current or last run; none before the first.
    const std::optional<Begun>& Last() const { return last_; }
    /// The vantiro-run command that repeats the current or last run; empty before the first.
    std::string Command() const;
    /// The measures of the current or last run so far, round 0 first.
    const std::vector<RoundMeasures>& Measures() const { return measures_; }
    /// The log's length at the end of round `round`, round 0 the run's start; the latest for a
    /// round not ended yet.
    int LogLinesAtEndOf(int32_t round) const;

    /// The log was saved whole: when the run had ended, closing loses nothing of it from now on.
    void LogSaved(bool runEnded);
    /// Whether closing now would lose a run: one going, or one ended whose log was not saved
    /// since.
    bool WouldBeLost(bool runGoing) const { return runGoing || (last_ && !logSavedSinceRunEnded_); }

private:
    MeasuresRecorder recorder_;
    std::optional<Begun> last_;
    std::vector<RoundMeasures> measures_;
    /// Lines in the log at the end of each round of the run, round 0 its start.
    std::vector<int> logLines_;
    bool logSavedSinceRunEnded_ = false;
};

}  // namespace vantiro

#pragma once

#include <array>

#include "fast_relocation.h"
#include "random_source.h"
#include "relocation_choice.h"
#include "run_display.h"
#include "run_settings.h"
#include "world_state.h"

namespace vantiro {

/// The state of one run; it lives exactly as long as the run.
struct RunState {
    int32_t RoundLimit = 0;
    int32_t SearchDistance = 0;
    bool StopRequested = false;
    int32_t RoundNo = 0;
    /// Agent numbers in the order of their turns, positions 1..AgentCount.
    std::array<int32_t, AgentCount + 1> VisitOrder{};
    int32_t MovesThisRound = 0;
    int32_t TurnNo = 0;
    CellPos CurrentCell;
    CandidateList Candidates;
    int32_t TurnAgent = 0;
    CellPos Destination;
};

/// How a run makes its relocation choices: term by term as written, or through the fast path.
/// Both give the same destinations and the same draws.
enum class ChoiceMethod { Fast, Literal };

/// Carries out one whole run on `world`, from a fresh start configuration to the final report,
/// showing it through `display`. Allocates nothing.
void ExecuteRun(const RunSettings& settings, RunDisplay& display, WorldState& world,
                RandomSource& random, ChoiceMethod method = ChoiceMethod::Fast);

/// The steps of a run, public so that tests can drive them one by one.
class RunDriver {
public:
    RunDriver(const RunSettings& settings, RunDisplay& display, WorldState& world,
              RandomSource& random, ChoiceMethod method = ChoiceMethod::Fast)
        : settings_(settings), display_(display), world_(world), random_(random), method_(method) {}

    void Execute();

    void ReadRunSettings();
    void PrepareRun();
    void BeginRound();
    void ShuffleOrder();
    void PlayTurn();
    void MoveAgent(int32_t agent, CellPos to, CellPos from);
    void RecountGroups();
    void EndRound();

    RunState& State() { return state_; }

private:
    void CountGroups();

    const RunSettings& settings_;
    RunDisplay& display_;
    WorldState& world_;
    RandomSource& random_;
    ChoiceMethod method_;
    RunState state_;
    FastRelocation fast_;
};

}  // namespace vantiro

#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "mersenne_twister.h"
#include "run_settings.h"
#include "world_state.h"

namespace vantiro {

/// Everything a run is between two turns: its world (the grid follows from the agents), where
/// its turns stand, and where its generator stands. A run of the same settings takes it up and
/// plays on exactly as the run it was taken from would have: a window's timeline, and a Python
/// run that is copied or pickled, are made of these.
struct RunSnapshot {
    // The world.
    int32_t Rows = 0;
    int32_t Cols = 0;
    /// Agents 1..Agents at [a - 1].
    std::vector<Agent> Agents;
    uint8_t GroupCount = 0;
    std::array<std::array<double, MatrixSize>, MatrixSize> SocialDistance{};
    std::array<int32_t, MaxGroups + 1> GroupCounts{};
    std::array<int32_t, MaxGroups + 1> PrevGroupCounts{};
    std::array<int32_t, MoveHistoryLength + 1> MoveHistory{};

    // The run.
    bool Started = false;
    bool Finished = false;
    bool StopAsked = false;
    bool StopRequested = false;
    int32_t RoundNo = 0;
    int32_t TurnNo = 0;
    int32_t MovesThisRound = 0;
    /// Positions 1..Agents of the visiting order at [t - 1].
    std::vector<int32_t> VisitOrder;
    int32_t TurnAgent = 0;
    CellPos CurrentCell;
    CellPos Destination;
    /// How it ended, once Finished: rounds played, moves of the last round, and the stop reason
    /// as its number in StopReason.
    int32_t RoundsPlayed = 0;
    int32_t MovesLastRound = 0;
    int32_t Reason = 0;

    MersenneTwister::Position Generator;

    friend bool operator==(const RunSnapshot&, const RunSnapshot&) = default;
};

/// What makes `snapshot` no run of `settings`, in words: sizes, agents off the grid or on one
/// cell, groups, a visiting order that is no order of the agents, counts out of range. A
/// snapshot from outside (a file, a pickle) is checked with this before a run takes it.
std::optional<std::string> SnapshotProblem(const RunSnapshot& snapshot, const RunSettings& settings);

}  // namespace vantiro

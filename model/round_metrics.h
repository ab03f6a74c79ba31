#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "run_display.h"
#include "segregation_measures.h"

namespace vantiro {

/// What a round leaves behind: its moves, the group sizes and the segregation measures.
struct RoundMetrics {
    int32_t Round = 0;
    int32_t Moves = 0;
    uint8_t GroupCount = 0;
    std::array<int32_t, MeasuredGroups + 1> Counts{};
    SegregationMeasures Measures;
};

/// The columns of a metrics row.
inline constexpr std::string_view MetricsHeader =
    "round,moves,count_1,count_2,count_3,count_4,similar,dissimilarity,information,"
    "isolation_1,isolation_2,isolation_3,isolation_4";

/// `metrics` as a row under MetricsHeader, without a line end: numbers in the C locale, reals
/// as %.17g, the columns of groups above the run's group count empty.
std::string MetricsRow(const RoundMetrics& metrics);

/// The measures alone, "similar" to "isolation_4", as in MetricsRow.
std::string MeasuresColumns(const SegregationMeasures& measures, uint8_t groupCount);

/// A real as %.17g in the C locale.
std::string RealText(double value);

/// Hands the metrics of round 0 (the prepared start) and of every round after its recount to
/// `sink`.
class MetricsRecorder final : public RoundObserver {
public:
    using Sink = std::function<void(const RoundMetrics&)>;
    explicit MetricsRecorder(Sink sink) : sink_(std::move(sink)) {}

    void RoundEnded(const WorldState& world, int32_t round, int32_t moves) override;

private:
    Sink sink_;
};

}  // namespace vantiro

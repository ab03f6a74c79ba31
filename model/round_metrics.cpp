/*
 * Writes a round's metrics as a comma-separated row, with the column order spelled out by hand,
 * and hands such metrics to a sink when a round ends. MetricsRow puts round, moves and counts
 * first and lets MeasuresColumns add the rest.
 */
#include "round_metrics.h"

#include <charconv>

namespace vantiro {

std::string RealText(double value) {
    char buffer[32];
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
    // The text ends where to_chars stopped, as it adds no terminating null.
    return {buffer, end};
}

std::string MeasuresColumns(const SegregationMeasures& measures, uint8_t groupCount) {
    std::string row = RealText(measures.Similar);
    row.append(",").append(RealText(measures.Dissimilarity));
    row.append(",").append(RealText(measures.Information));
    for (int g = 1; g <= MeasuredGroups; ++g) {
        row += ',';
        // The comma goes in for every group, the value only for groups the run has, so the number
        // of columns does not depend on groupCount.
        if (g <= groupCount) row += RealText(measures.Isolation[g]);
    }
    return row;
}

// Round 3 with 5 moves and two groups of 12 and 9 starts "3,5,12,9", then an empty field for each
// further group up to MeasuredGroups, then the measures.
std::string MetricsRow(const RoundMetrics& metrics) {
    std::string row = std::to_string(metrics.Round);
    row.append(",").append(std::to_string(metrics.Moves));
    for (int g = 1; g <= MeasuredGroups; ++g) {
        row += ',';
        if (g <= metrics.GroupCount) row += std::to_string(metrics.Counts[g]);
    }
    row.append(",").append(MeasuresColumns(metrics.Measures, metrics.GroupCount));
    return row;
}

void MetricsRecorder::RoundEnded(const WorldState& world, int32_t round, int32_t moves) {
    RoundMetrics metrics;
    metrics.Round = round;
    metrics.Moves = moves;
    metrics.GroupCount = world.GroupCount;
    for (int g = 1; g <= MeasuredGroups; ++g) metrics.Counts[g] = world.GroupCounts[g];
    metrics.Measures = MeasureSegregation(world);
    // The sink gets the metrics only once they are fully filled in, and runs inside this call.
    sink_(metrics);
}

}  // namespace vantiro

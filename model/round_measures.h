#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>

#include "model/run_display.h"
#include "model/segregation_measures.h"

namespace vantiro {

/// What a round leaves behind: its moves, the group sizes and the segregation measures.
struct RoundMeasures {
    int32_t Round = 0;
    int32_t Moves = 0;
    uint8_t GroupCount = 0;
    std::array<int32_t, MaxGroups + 1> Counts{};
    SegregationMeasures Measures;
};

/// One column of the metrics of a round, or for a column per group one for each group
/// 1..MaxGroups, named `Name`_g. Every table of metrics is made from MeasureColumns: the CSV
/// files' headers and rows, the Python module's arrays and dicts, the Measures window's lines.
struct MeasureColumn {
    std::string_view Name;
    bool PerGroup;
    /// A whole number (round, moves, counts), written as an integer; else a measure of the
    /// configuration, a real.
    bool Whole;
    /// The value in `metrics`, of `group` for a column per group.
    double (*Value)(const RoundMeasures& metrics, int group);
};

inline constexpr std::array<MeasureColumn, 7> MeasureColumns{{
    {"round", false, true, [](const RoundMeasures& m, int) { return static_cast<double>(m.Round); }},
    {"moves", false, true, [](const RoundMeasures& m, int) { return static_cast<double>(m.Moves); }},
    {"count", true, true, [](const RoundMeasures& m, int g) { return static_cast<double>(m.Counts[g]); }},
    {"similar", false, false, [](const RoundMeasures& m, int) { return m.Measures.Similar; }},
    {"dissimilarity", false, false, [](const RoundMeasures& m, int) { return m.Measures.Dissimilarity; }},
    {"information", false, false, [](const RoundMeasures& m, int) { return m.Measures.Information; }},
    {"isolation", true, false, [](const RoundMeasures& m, int g) { return m.Measures.Isolation[g]; }},
}};

/// One field of a metrics row: a column, and its group for a column per group (0 otherwise).
struct MeasureField {
    const MeasureColumn* Column;
    int Group;
    /// "round", "count_2" ...
    std::string Name() const;
    /// Whether the run of `groupCount` groups has it: not a column of a group above them.
    bool In(uint8_t groupCount) const { return Group <= groupCount; }
};

/// Which fields a table holds: every one, or the measures of the configuration alone
/// ("similar" to "isolation_4", as runs.csv gives them).
enum class MeasureFields { All, MeasuresOnly };

/// Calls visit(field) for each field of a row, in column order.
template <typename Visit>
void ForEachMeasureField(MeasureFields which, Visit&& visit) {
    for (const MeasureColumn& column : MeasureColumns) {
        if (which == MeasureFields::MeasuresOnly && column.Whole) continue;
        if (!column.PerGroup) {
            visit(MeasureField{&column, 0});
            continue;
        }
        for (int g = 1; g <= MaxGroups; ++g) visit(MeasureField{&column, g});
    }
}

/// The names of the fields, comma-separated: "round,moves,count_1,...,isolation_4".
std::string MeasuresHeader(MeasureFields which = MeasureFields::All);

/// `metrics` as a row under MeasuresHeader, without a line end: numbers in the C locale, reals
/// as %.17g, the fields of groups above the run's group count empty.
std::string MeasuresRow(const RoundMeasures& metrics, MeasureFields which = MeasureFields::All);

/// A real as %.17g in the C locale.
std::string RealText(double value);

/// The metrics of the world as it stands after `round` with `moves`.
RoundMeasures MeasuresOf(const WorldState& world, int32_t round, int32_t moves);

/// Hands the metrics of round 0 (the prepared start) and of every round after its recount to
/// `sink`.
class MeasuresRecorder final : public RoundObserver {
public:
    using Sink = std::function<void(const RoundMeasures&)>;
    explicit MeasuresRecorder(Sink sink) : sink_(std::move(sink)) {}

    void RoundEnded(const WorldState& world, int32_t round, int32_t moves) override {
        sink_(MeasuresOf(world, round, moves));
    }

private:
    Sink sink_;
};

}  // namespace vantiro

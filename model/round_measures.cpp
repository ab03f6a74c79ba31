/*
 * Turns a round's metrics into CSV text and gathers them from the world. Header and row both walk
 * ForEachMeasureField with the same selection, which keeps names and values in step.
 */
#include "model/round_measures.h"

#include <charconv>

namespace vantiro {

std::string RealText(double value) {
    char buffer[32];
    // Seventeen significant digits are enough to read the same double back. The longest finite
    // text, such as -1.2345678901234567e-308, takes 24 characters, so the buffer suffices;
    // to_chars writes no terminator, hence the end pointer.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17).ptr;
    return {buffer, end};
}

std::string MeasureField::Name() const {
    std::string name(Column->Name);
    if (Column->PerGroup) name.append("_").append(std::to_string(Group));
    return name;
}

std::string MeasuresHeader(MeasureFields which) {
    std::string header;
    ForEachMeasureField(which, [&header](const MeasureField& field) {
        header.append(header.empty() ? "" : ",").append(field.Name());
    });
    return header;
}

std::string MeasuresRow(const RoundMeasures& metrics, MeasureFields which) {
    std::string row;
    bool first = true;
    ForEachMeasureField(which, [&](const MeasureField& field) {
        if (!first) row += ',';
        first = false;
        // The comma is already written, so an absent group still holds its column: with two
        // groups, counts 12 and 9 give "12,9" followed by empty fields.
        if (!field.In(metrics.GroupCount)) return;
        const double value = field.Column->Value(metrics, field.Group);
        // Whole values come from int32_t, which a double holds exactly, so the cast back loses
        // nothing.
        row += field.Column->Whole ? std::to_string(static_cast<int64_t>(value)) : RealText(value);
    });
    return row;
}

RoundMeasures MeasuresOf(const WorldState& world, int32_t round, int32_t moves) {
    RoundMeasures metrics;
    metrics.Round = round;
    metrics.Moves = moves;
    metrics.GroupCount = world.GroupCount;
    for (int g = 1; g <= MaxGroups; ++g) metrics.Counts[g] = world.GroupCounts[g];
    metrics.Measures = MeasureSegregation(world);
    return metrics;
}

}  // namespace vantiro

#include "model/fast_relocation.h"

#include <limits>

namespace vantiro {
namespace {

/// A field value as a double, for candidate entries that no exact impact was needed for: the
/// value rounded once, as the scaling by a power of two is exact.
double Estimate(int64_t fieldImpact) { return static_cast<double>(fieldImpact) * 0x1p-40; }
static_assert(FastRelocation::FractionBits == 40);

}  // namespace

FastRelocation::FastRelocation(const RunSettings& settings)
    : fields_(settings),
      bounds_(settings),
      marks_(settings),
      // A run has the cells less its agents empty; room for every cell lets any world be taken.
      examined_(static_cast<std::size_t>(RowsOf(settings)) * static_cast<std::size_t>(ColsOf(settings))),
      local_(fields_, bounds_, examined_),
      global_(fields_, bounds_, examined_) {}

void FastRelocation::Prepare(const WorldState& world, const RunSettings& settings) {
    fields_.Prepare(world, settings);
    bounds_.Prepare(fields_);
    // Every turn looks at least once.
    marks_.MarkAll();
}

void FastRelocation::AgentMoved(CellPos from, CellPos to, int32_t group) {
    const auto moving = static_cast<uint8_t>(group);
    fields_.ChangeDiamond(from, moving, true);
    bounds_.FollowDiamond(fields_, from, moving, true);
    fields_.ChangeDiamond(to, moving, false);
    bounds_.FollowDiamond(fields_, to, moving, false);
    // The cell left behind is empty now: its field joins the bounds.
    bounds_.TakeIn(fields_, from);
    fields_.NoteMove(from, to);
    marks_.NoteMove(from, to);
}

[[gnu::always_inline]] inline FastRelocation::FirstTest FastRelocation::TestFirst(const RunSettings& settings,
                                                                                PackedAgent who) const {
    const uint8_t group = who.GroupNo();
    const CellPos cell = who.Cell();
    // Its impact, which nothing needs then, is not even read.
    if (marks_.Unchanged(cell)) return {Verdict::Unchanged, 0, 0};
    const int64_t currentImpact = fields_.FieldAt(fields_.Index(cell), group);
    const int64_t lowestThatMatters = fields_.LowestThatMatters(group, currentImpact);
    if (settings.Search.Global()) {
        return {bounds_.Grid(group) >= lowestThatMatters ? Verdict::Looks : Verdict::Stays, currentImpact, 0};
    }
    const uint64_t look = local_.RowsToLook(group, cell, lowestThatMatters, settings.Search.Rings);
    return {look != 0 ? Verdict::Looks : Verdict::Stays, currentImpact, look};
}

bool FastRelocation::MustLook(const RunSettings& settings, PackedAgent who) const {
    return TestFirst(settings, who).verdict == Verdict::Looks;
}

CellPos FastRelocation::ChooseDestination(const WorldState& world, const RunSettings& settings,
                                          RandomSource& random, PackedAgent who, CandidateList& candidates) {
    const CellPos currentCell = who.Cell();
    const FirstTest first = TestFirst(settings, who);
    if (first.verdict == Verdict::Unchanged) {
        // It stays again.
        candidates.StartAlone(currentCell);
        return currentCell;
    }
    // Most turns end here: no cell in reach could beat or tie staying.
    if (first.verdict == Verdict::Stays) {
        marks_.Settle(currentCell);
        candidates.Start(Estimate(first.currentImpact), currentCell);
        return currentCell;
    }
    return ChooseAmongReachable(world, settings, random, who.GroupNo(), currentCell, first.currentImpact, first.look,
                                candidates);
}

CellPos FastRelocation::ChooseAmongReachable(const WorldState& world, const RunSettings& settings, RandomSource& random,
                                             uint8_t group, CellPos currentCell, int64_t currentImpact, uint64_t look,
                                             CandidateList& candidates) {
    candidates.SizeFor(world);
    // Each scan notes the field value of every empty cell it reads, in no order.
    const bool global = settings.Search.Global();
    const int64_t best = global ? global_.Read(group, currentCell, currentImpact)
                                : local_.Read(group, currentCell, settings.Search.Rings, look, currentImpact);

    // Whatever lies more than 2 Bound() below the best field value is below the best exact
    // impact, and so can never be on the final list. The rest, the contenders, stay at the
    // front of the examined lists, in the order read.
    const int64_t floor = best - 2 * fields_.Bound();
    const std::size_t count = examined_.KeepFrom(floor);
    const bool currentMayWin = currentImpact >= floor;

    if (count == 0) {
        // Nothing reaches the current cell: the agent stays, without a draw, and will again
        // until something near changes.
        marks_.Settle(currentCell);
        candidates.Start(Estimate(currentImpact), currentCell);
        return currentCell;
    }
    if (count == 1 && !currentMayWin) {
        // One cell beats everything else: it holds both entries of the list.
        candidates.Start(-std::numeric_limits<double>::infinity(), currentCell);
        candidates.Examine(Estimate(examined_.Impact(0)), fields_.CellAt(examined_.CellNo(0)));
        return candidates.Draw(random);
    }

    // Near ties: the exact impacts decide, the contenders examined in search order.
    if (global) {
        global_.SortInSearchOrder();
    } else {
        local_.SortInSearchOrder(currentCell);
    }
    candidates.Start(currentMayWin ? fields_.ExactImpact(world, currentCell, group, currentCell)
                                   : -std::numeric_limits<double>::infinity(),
                     currentCell);
    for (std::size_t i = 0; i < count; ++i) {
        const CellPos cell = fields_.CellAt(examined_.CellNo(i));
        candidates.Examine(fields_.ExactImpact(world, cell, group, currentCell), cell);
    }
    return candidates.Draw(random);
}

}  // namespace vantiro

/*
 * Builds a run in one of two ways, streaming its records to sinks or showing it on a given
 * display, and saves or restores it. The driver plays on the world and generator held here, so a
 * snapshot joins the driver's state with the generator's position.
 */
#include "model/recorded_run.h"

#include <utility>

namespace vantiro {

// The driver is handed the world, the generator, the lines and the recorder, so it must stay the
// last member declared. An empty sink leaves its optional empty: without Line the driver shows on
// unseen_, without Measures it gets a null observer.
RecordedRun::RecordedRun(const RunSettings& settings, uint32_t seed, RunRecords records, ChoiceMethod method)
    : seed_(seed),
      world_(std::make_unique<WorldState>()),
      random_(seed),
      lines_(records.Line ? std::optional<RunLogLines>(std::in_place, std::move(records.Line)) : std::nullopt),
      recorder_(records.Measures ? std::optional<MeasuresRecorder>(std::in_place, std::move(records.Measures))
                                 : std::nullopt),
      driver_(settings, *world_, random_, lines_ ? static_cast<RunDisplay&>(*lines_) : unseen_, method,
              recorder_ ? &*recorder_ : nullptr) {}

RecordedRun::RecordedRun(const RunSettings& settings, uint32_t seed, RunDisplay& display, RoundObserver* observer,
                         ChoiceMethod method)
    : seed_(seed),
      world_(std::make_unique<WorldState>()),
      random_(seed),
      driver_(settings, *world_, random_, display, method, observer) {}

void RecordedRun::SnapshotInto(RunSnapshot& into) const {
    driver_.SnapshotInto(into);
    into.Generator = random_.Where();
}

void RecordedRun::Restore(const RunSnapshot& snapshot) {
    driver_.Restore(snapshot);
    // Without this the world would go back but the draws would not, and the replay would part from
    // the original run.
    random_.MoveTo(snapshot.Generator);
}

}  // namespace vantiro

/*
 * Turns a sweep's plan, the version and generator behind it and, when present, the checksums of
 * its results into JSON text and back. Of starts a record from a plan, ToJson writes it, and
 * FromJson rebuilds it, giving nothing at the first part that is absent, of the wrong type or out
 * of range. Settings other than rounds are stored as labels from the choice tables, so renaming a
 * label makes older records unreadable.
 */
#include "sweep_record.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "random_source.h"
#include "setting_choices.h"

namespace vantiro {
namespace {

using nlohmann::json;

json ChecksumJson(const Checksum& sum) { return {{"bytes", sum.Bytes()}, {"crc32", sum.Crc32Text()}}; }

// The order of the tests matters: get() throws on a value of the wrong type, and reading an absent
// key of a const object is not allowed, so each is tested before use.
bool ReadChecksum(const json& value, Checksum& sum) {
    return value.is_object() && value.contains("bytes") && value["bytes"].is_number_unsigned() &&
           value.contains("crc32") && value["crc32"].is_string() &&
           Checksum::FromRecord(value["bytes"].get<uint64_t>(), value["crc32"].get<std::string>(), sum);
}

template <typename T, std::size_t N>
json LabelList(const std::array<Choice<T>, N>& table, const std::vector<T>& values) {
    json list = json::array();
    for (const T value : values) list.push_back(std::string(LabelOf(table, value)));
    return list;
}

// Refuses an absent or empty list and any label the table lacks. A failure can leave `list` partly
// filled, which does no harm because FromJson then drops the whole record.
template <typename T, std::size_t N>
bool ReadLabels(const json& values, const char* key, const std::array<Choice<T>, N>& table, std::vector<T>& list) {
    if (!values.contains(key) || !values[key].is_array() || values[key].empty()) return false;
    list.clear();
    for (const json& item : values[key]) {
        if (!item.is_string()) return false;
        const auto value = ValueOfLabel(table, item.get<std::string>());
        if (!value) return false;
        list.push_back(*value);
    }
    return true;
}

bool ReadRounds(const json& values, std::vector<int32_t>& rounds) {
    if (!values.contains("rounds") || !values["rounds"].is_array() || values["rounds"].empty()) return false;
    rounds.clear();
    for (const json& item : values["rounds"]) {
        // Negative and fractional numbers are not parsed as unsigned, so they stop here.
        if (!item.is_number_unsigned()) return false;
        const auto value = item.get<uint64_t>();
        // Compared at 64 bits before narrowing; 2147483648 would otherwise not fit the int32_t.
        if (value < 1 || value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        rounds.push_back(static_cast<int32_t>(value));
    }
    return true;
}

}  // namespace

SweepRecord SweepRecord::Of(const SweepPlan& plan) {
    SweepRecord record;
    record.Version = VANTIRO_VERSION;
    record.Generator = GeneratorDescription;
    record.Plan = plan;
    return record;
}

// The json type keeps object keys sorted, so the text does not follow the order written here, and
// equal records give equal text.
std::string SweepRecord::ToJson() const {
    json record = {{"values",
                    {{"groups", LabelList(GroupChoices, Plan.Groups)},
                     {"discrimination", LabelList(DiscriminationChoices, Plan.Discrimination)},
                     {"rounds", Plan.Rounds},
                     {"search", LabelList(SearchChoices, Plan.Search)},
                     {"decay", LabelList(DecayChoices, Plan.Decays)},
                     {"shape", LabelList(ShapeChoices, Plan.Shapes)}}},
                   {"replicates", Plan.Replicates},
                   {"seed", Plan.Seed},
                   {"version", Version},
                   {"generator", Generator}};
    // Format 0 stands for a record without this key. Leaving it out lets such a record come back
    // from FromJson and ToJson still without one.
    if (Format != 0) record["format"] = Format;
    if (Results) record["results"] = {{"runs.csv", ChecksumJson(Results->Runs)}, {"rounds.csv", ChecksumJson(Results->Rounds)}};
    return record.dump(2) + "\n";
}

std::optional<SweepRecord> SweepRecord::FromJson(const std::string& text) {
    // The last argument turns exceptions off: malformed text gives a discarded value, tested next.
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    SweepRecord record;
    if (!parsed.contains("format")) {
        record.Format = 0;
    } else if (!parsed["format"].is_number_unsigned() || parsed["format"].get<uint64_t>() > 1000) {
        return std::nullopt;
    } else {
        // At most 1000 after the test above, so it fits an int.
        record.Format = parsed["format"].get<int>();
    }
    // These two are required in every format, even a later one, so a caller can always tell which
    // version wrote the record. For a later format Plan keeps its defaults, so Format has to be
    // looked at before Plan is used.
    for (const char* key : {"version", "generator"}) {
        if (!parsed.contains(key) || !parsed[key].is_string()) return std::nullopt;
    }
    record.Version = parsed["version"].get<std::string>();
    record.Generator = parsed["generator"].get<std::string>();
    // A later format may hold anything; what it is made of is known only to its own version.
    if (record.Format > SweepFormat) return record;

    if (!parsed.contains("values") || !parsed["values"].is_object()) return std::nullopt;
    const json& values = parsed["values"];
    SweepPlan& plan = record.Plan;
    if (!ReadLabels(values, "groups", GroupChoices, plan.Groups) ||
        !ReadLabels(values, "discrimination", DiscriminationChoices, plan.Discrimination) ||
        !ReadRounds(values, plan.Rounds) || !ReadLabels(values, "search", SearchChoices, plan.Search) ||
        !ReadLabels(values, "decay", DecayChoices, plan.Decays) || !ReadLabels(values, "shape", ShapeChoices, plan.Shapes)) {
        return std::nullopt;
    }
    if (!parsed.contains("replicates") || !parsed["replicates"].is_number_unsigned() ||
        !parsed.contains("seed") || !parsed["seed"].is_number_unsigned() ||
        parsed["seed"].get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    // Read at full width first, so that a huge number is refused and not cut down to one in range.
    const auto replicates = parsed["replicates"].get<uint64_t>();
    if (replicates < 1 || replicates > MaxReplicates) return std::nullopt;
    plan.Replicates = static_cast<int32_t>(replicates);
    plan.Seed = parsed["seed"].get<uint32_t>();
    // Has to follow the lists and replicates it multiplies. Each can be valid alone and the
    // product still too large: 1,000,000 replicates of 11 points make 11,000,000 runs, over the
    // 10,000,000 allowed.
    if (!plan.RunCount()) return std::nullopt;

    // A record without results is valid and leaves Results unset. One whose results are incomplete
    // or malformed is refused as a whole, not read as if it had none.
    if (parsed.contains("results")) {
        const json& results = parsed["results"];
        SweepResults sums;
        if (!results.is_object() || !results.contains("runs.csv") || !results.contains("rounds.csv") ||
            !ReadChecksum(results["runs.csv"], sums.Runs) || !ReadChecksum(results["rounds.csv"], sums.Rounds)) {
            return std::nullopt;
        }
        record.Results = sums;
    }
    return record;
}

}  // namespace vantiro

#include "sweep/sweep_record.h"

#include <algorithm>
#include <array>
#include <limits>
#include <variant>

#include <nlohmann/json.hpp>

#include "model/random_source.h"
#include "model/setting_table.h"
#include "io/setting_text.h"

namespace vantiro {
namespace {

using nlohmann::json;

// A braced list of pairs that each begin with a string becomes a JSON object. ReadChecksum expects
// these same two keys.
json ChecksumJson(const Checksum& sum) { return {{"bytes", sum.Bytes()}, {"crc32", sum.Crc32Text()}}; }

// The order of the tests matters: get throws on a value of another type, so each type is confirmed
// before its value is read. Other keys are ignored, which lets the start map's entry carry its
// file name beside the checksum.
bool ReadChecksum(const json& value, Checksum& sum) {
    return value.is_object() && value.contains("bytes") && value["bytes"].is_number_unsigned() &&
           value.contains("crc32") && value["crc32"].is_string() &&
           Checksum::FromRecord(value["bytes"].get<uint64_t>(), value["crc32"].get<std::string>(), sum);
}

/// Reads one item of the list of `setting` as sweep.json holds it: a choice's label as text; a
/// round limit as a number, as every record has written it; any other value as its text or, a
/// whole number, as a number. The agents are a count that some world can hold, as every record
/// has held them (a run's reader takes any count, refused once its world is known).
std::optional<SettingValue> ReadItem(const SettingDescription& setting, const json& item) {
    const bool text = item.is_string(), number = item.is_number_unsigned();
    const bool taken = !setting.Choices.empty() ? text : setting.Key == SettingKey::Rounds ? number : text || number;
    if (!taken) return std::nullopt;
    const std::string written = text ? item.get<std::string>() : std::to_string(item.get<uint64_t>());
    std::string error;
    if (setting.Key == SettingKey::Agents) {
        const auto count = ParseAgents(written, error);
        return count ? std::optional<SettingValue>(*count) : std::nullopt;
    }
    return setting.Read(written, error);
}

/// Reads the list of `setting` into `plan`; a missing or null list, where `optional`, leaves the
/// plan's as it is.
bool ReadList(const json& values, const SettingDescription& setting, bool optional, SweepPlan& plan) {
    const std::string key(setting.Name);
    if (!values.contains(key) || values[key].is_null()) return optional;
    if (!values[key].is_array() || values[key].empty()) return false;
    std::vector<SettingValue> list;
    for (const json& item : values[key]) {
        auto value = ReadItem(setting, item);
        if (!value) return false;
        list.push_back(std::move(*value));
    }
    plan.Give(setting.Key, std::move(list));
    return true;
}

/// An item of a list as sweep.json records it: a plain whole number as a number, any other value
/// as the text its setting writes (a choice's label, "55x60", "0.8", "90/10").
json ItemJson(const SettingDescription& setting, const SettingValue& value) {
    if (setting.Choices.empty() && std::holds_alternative<int32_t>(value)) return std::get<int32_t>(value);
    return setting.Write(value);
}

}  // namespace

// Format keeps its default, the current one, and Results stays absent until the sweep is finished.
// SameSweep compares the generator but not the version, so a record from another program version
// can still match.
SweepRecord SweepRecord::Of(const SweepPlan& plan) {
    SweepRecord record;
    record.Version = VANTIRO_VERSION;
    record.Generator = GeneratorDescription;
    record.Plan = plan;
    return record;
}

std::string SweepRecord::ToJson() const {
    // Every list under its setting's name; null for the defaults of the world (agents, shares).
    json values = json::object();
    // Held for the loop: a reference into the lists returned would outlive them.
    const SettingLists defaultLists = SweepPlan::DefaultLists();
    for (const SettingDescription& setting : SettingTable()) {
        if (!SweepPlan::Keeps(setting.Key)) continue;
        const auto items = Plan.ListOf(setting.Key);
        const auto& defaults = defaultLists[static_cast<std::size_t>(setting.Key)];
        if (!setting.AlwaysRecorded && (!items || *items == defaults)) continue;
        json& list = values[std::string(setting.Name)] = nullptr;
        if (!items) continue;
        list = json::array();
        for (const SettingValue& item : *items) list.push_back(ItemJson(setting, item));
    }
    json start = nullptr;
    if (Plan.Start) start = {{"file", Plan.Start->Name}, {"bytes", Plan.Start->Sum.Bytes()}, {"crc32", Plan.Start->Sum.Crc32Text()}};
    values["start"] = start;
    json record = {{"values", values},
                   {"replicates", Plan.Replicates},
                   {"seed", Plan.Seed},
                   {"version", Version},
                   {"generator", Generator}};
    if (Format != 0) record["format"] = Format;
    if (Results) record["results"] = {{"runs.csv", ChecksumJson(Results->Runs)}, {"rounds.csv", ChecksumJson(Results->Rounds)}};
    return record.dump(2) + "\n";
}

std::optional<SweepRecord> SweepRecord::FromJson(const std::string& text) {
    const json parsed = json::parse(text, nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object()) return std::nullopt;
    SweepRecord record;
    if (!parsed.contains("format")) {
        record.Format = 0;
    } else if (!parsed["format"].is_number_unsigned() || parsed["format"].get<uint64_t>() > 1000) {
        return std::nullopt;
    } else {
        record.Format = parsed["format"].get<int>();
    }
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
    // Before format 2 every sweep had the default world, and its record names none; lists whose
    // defaults follow the world, and an alternative's, are named only where given.
    const bool world = record.Format >= 2;
    for (const SettingDescription& setting : SettingTable()) {
        if (!SweepPlan::Keeps(setting.Key)) continue;
        const bool optional =
            setting.FollowsOthers || setting.Alternative || (setting.World && !world) || !setting.AlwaysRecorded;
        if (!ReadList(values, setting, optional, plan)) return std::nullopt;
    }
    // Given both ways (agents and density), a setting would be given twice.
    std::array<int, SettingCount> given{};
    for (const SettingDescription& setting : SettingTable()) {
        const std::string key(setting.Name);
        if (SweepPlan::Keeps(setting.Key) && values.contains(key) && !values[key].is_null() &&
            ++given[static_cast<std::size_t>(StandsFor(setting.Key))] > 1) {
            return std::nullopt;
        }
    }
    if (values.contains("start") && !values["start"].is_null()) {
        const json& start = values["start"];
        StartMapFile file;
        if (!start.is_object() || !start.contains("file") || !start["file"].is_string() ||
            !ReadChecksum(start, file.Sum)) {
            return std::nullopt;
        }
        file.Name = start["file"].get<std::string>();
        plan.Start = std::move(file);
    }
    if (!parsed.contains("replicates") || !parsed["replicates"].is_number_unsigned() ||
        !parsed.contains("seed") || !parsed["seed"].is_number_unsigned() ||
        parsed["seed"].get<uint64_t>() > std::numeric_limits<uint32_t>::max()) {
        return std::nullopt;
    }
    const auto replicates = parsed["replicates"].get<uint64_t>();
    if (replicates < 1 || replicates > MaxReplicates) return std::nullopt;
    plan.Replicates = static_cast<int32_t>(replicates);
    plan.Seed = parsed["seed"].get<uint32_t>();
    if (!plan.RunCount()) return std::nullopt;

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

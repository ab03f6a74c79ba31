#include "sweep/sweep_record.h"

#include <algorithm>
#include <limits>
#include <variant>

#include <nlohmann/json.hpp>

#include "model/random_source.h"
#include "model/setting_choices.h"
#include "model/setting_table.h"
#include "io/setting_text.h"

namespace vantiro {
namespace {

using nlohmann::json;

json ChecksumJson(const Checksum& sum) { return {{"bytes", sum.Bytes()}, {"crc32", sum.Crc32Text()}}; }

bool ReadChecksum(const json& value, Checksum& sum) {
    return value.is_object() && value.contains("bytes") && value["bytes"].is_number_unsigned() &&
           value.contains("crc32") && value["crc32"].is_string() &&
           Checksum::FromRecord(value["bytes"].get<uint64_t>(), value["crc32"].get<std::string>(), sum);
}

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

/// A list of `key` whose items `parse` reads from their text (a whole number read as its
/// digits); a missing or null list when `optional` leaves `list` as it is.
template <typename T, typename Parse>
bool ReadTexts(const json& values, const char* key, bool optional, std::vector<T>& list, Parse parse) {
    if (!values.contains(key) || values[key].is_null()) return optional;
    if (!values[key].is_array() || values[key].empty()) return false;
    list.clear();
    for (const json& item : values[key]) {
        if (!item.is_string() && !item.is_number_unsigned()) return false;
        std::string error;
        const auto value = parse(item.is_string() ? item.get<std::string>() : std::to_string(item.get<uint64_t>()), error);
        if (!value) return false;
        list.push_back(*value);
    }
    return true;
}

bool ReadRounds(const json& values, std::vector<int32_t>& rounds) {
    if (!values.contains("rounds") || !values["rounds"].is_array() || values["rounds"].empty()) return false;
    rounds.clear();
    for (const json& item : values["rounds"]) {
        if (!item.is_number_unsigned()) return false;
        const auto value = item.get<uint64_t>();
        if (value < 1 || value > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return false;
        rounds.push_back(static_cast<int32_t>(value));
    }
    return true;
}

/// An item of a list as sweep.json records it: a plain whole number as a number, any other value
/// as the text its setting writes (a choice's label, "55x60", "0.8", "90/10").
json ItemJson(const SettingDescription& setting, const SettingValue& value) {
    if (setting.Choices.empty() && std::holds_alternative<int32_t>(value)) return std::get<int32_t>(value);
    return setting.Write(value);
}

}  // namespace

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
    for (const SettingDescription& setting : SettingTable()) {
        if (!SweepPlan::Keeps(setting.Key)) continue;
        json& list = values[std::string(setting.Name)] = nullptr;
        const auto items = Plan.ListOf(setting.Key);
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
    std::vector<uint8_t> groups;
    std::vector<bool> discrimination;
    std::vector<int32_t> rounds;
    std::vector<SearchArea> search;
    std::vector<Decay> decays;
    std::vector<ImpactShape> shapes;
    if (!ReadLabels(values, "groups", GroupChoices, groups) ||
        !ReadLabels(values, "discrimination", DiscriminationChoices, discrimination) ||
        !ReadRounds(values, rounds) || !ReadTexts(values, "search", false, search, ParseSearch) ||
        !ReadLabels(values, "decay", DecayChoices, decays) || !ReadLabels(values, "shape", ShapeChoices, shapes)) {
        return std::nullopt;
    }
    const auto give = [&plan]<typename Stored = void, typename T>(SettingKey key, const std::vector<T>& list) {
        if (list.empty()) return;
        std::vector<SettingValue> given;
        for (const T& item : list) {
            if constexpr (std::is_void_v<Stored>) {
                given.emplace_back(item);
            } else {
                given.emplace_back(static_cast<Stored>(item));
            }
        }
        plan.Give(key, std::move(given));
    };
    give.operator()<int32_t>(SettingKey::Groups, groups);
    give.operator()<bool>(SettingKey::Discrimination, discrimination);
    give(SettingKey::Rounds, rounds);
    give(SettingKey::Search, search);
    give(SettingKey::Decay, decays);
    give(SettingKey::Shape, shapes);
    // Before format 2 every sweep had the default world, and its record names none.
    const bool world = record.Format >= 2;
    std::vector<std::pair<int32_t, int32_t>> sizes;
    std::vector<int32_t> counts;
    std::vector<DecimalFraction> densities;
    std::vector<GroupShares> shares;
    std::vector<int32_t> radii;
    int shareCount = 0;
    const auto readShares = [&shareCount](const std::string& item, std::string& error) {
        return ParseShares(item, shareCount, error);
    };
    if (!ReadTexts(values, "size", !world, sizes, ParseSize) || !ReadTexts(values, "agents", true, counts, ParseAgents) ||
        !ReadTexts(values, "density", true, densities, ParseDensity) ||
        !ReadTexts(values, "shares", true, shares, readShares) ||
        !ReadTexts(values, "radius", !world, radii, ParseRadius) || (!counts.empty() && !densities.empty())) {
        return std::nullopt;
    }
    give(SettingKey::Size, sizes);
    give(SettingKey::Agents, counts);
    give(SettingKey::Density, densities);
    give(SettingKey::Shares, shares);
    give(SettingKey::Radius, radii);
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

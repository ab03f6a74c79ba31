#include "ui/run_file_name.h"

#include <cctype>

#include "model/setting_table.h"

namespace vantiro {

std::string RunFileStem(const RunSettings& settings, uint32_t seed, int32_t rounds) {
    std::string stem("vantiro-seed");
    stem.append(std::to_string(seed));
    for (const SettingDescription& setting : SettingTable()) {
        if (setting.StemLetter.empty()) continue;
        const std::string value = SettingText(setting.Key, settings);
        const bool number = !value.empty() && std::isdigit(static_cast<unsigned char>(value.front()));
        stem.append("-").append(number ? std::string(setting.StemLetter) : "").append(value);
    }
    stem.append("-r").append(std::to_string(rounds));
    // The world as rows x cols and agents, a square too: the table's size writes a square as one side.
    const RunSettings defaults;
    if (RowsOf(settings) != RowsOf(defaults) || ColsOf(settings) != ColsOf(defaults) ||
        AgentsOf(settings) != AgentsOf(defaults)) {
        stem.append("-").append(std::to_string(RowsOf(settings))).append("x").append(std::to_string(ColsOf(settings)));
        stem.append("-a").append(std::to_string(AgentsOf(settings)));
    }
    return stem;
}

}  // namespace vantiro

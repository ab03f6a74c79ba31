#include "ui/run_file_name.h"

#include "model/setting_choices.h"

namespace vantiro {

std::string RunFileStem(const RunSettings& settings, uint32_t seed, int32_t rounds) {
    std::string stem("vantiro-seed");
    stem.append(std::to_string(seed)).append("-g").append(std::to_string(settings.GroupCount));
    stem.append(settings.Search.Global() ? "-global" : "-s" + std::to_string(settings.Search.Rings));
    stem.append("-r").append(std::to_string(rounds));
    const RunSettings defaults;
    if (RowsOf(settings) != RowsOf(defaults) || ColsOf(settings) != ColsOf(defaults) ||
        AgentsOf(settings) != AgentsOf(defaults)) {
        stem.append("-").append(std::to_string(RowsOf(settings))).append("x").append(std::to_string(ColsOf(settings)));
        stem.append("-a").append(std::to_string(AgentsOf(settings)));
    }
    return stem;
}

}  // namespace vantiro

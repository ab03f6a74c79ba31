#include "model/run_command_line.h"

#include "model/setting_choices.h"

namespace vantiro {
namespace {

/// `value` as one word for a POSIX shell: as it is when it holds nothing the shell reads
/// specially, else in single quotes, each quote in it written '\''.
std::string ShellWord(std::string_view value) {
    for (const char c : value) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.' || c == '/';
        if (plain) continue;
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
        std::string quoted("'");
        for (const char q : value) {
            if (q == '\'') {
                quoted.append("'\\''");
            } else {
                quoted += q;
            }
        }
        return quoted.append("'");
    }
    return std::string(value);
}

}  // namespace

std::string ReproducingCommand(const RunSettings& settings, uint32_t seed) {
    std::string command = std::string("vantiro-run --seed ").append(std::to_string(seed));
    const auto option = [&command](std::string_view name, std::string_view value) {
        command.append(" ").append(name).append(" ").append(ShellWord(value));
    };
    option("--groups", LabelOf(GroupChoices, settings.GroupCount));
    option("--discrimination", LabelOf(DiscriminationChoices, settings.MinorityDiscrimination));
    option("--rounds", std::to_string(settings.RoundLimit));
    option("--search", SearchLabel(settings.Search));
    option("--decay", LabelOf(DecayChoices, settings.DecayOption));
    option("--shape", LabelOf(ShapeChoices, settings.Shape));
    // The world only where it is not the default one, so that the usual command stays short.
    const WorldSettings& world = settings.World;
    const WorldSettings defaults;
    if (world.Start) {
        // A name starting with '-' would read as an option.
        const std::string& source = world.Start->Source;
        option("--start", !source.empty() && source.front() == '-' ? "./" + source : source);
    } else {
        if (world.Rows != defaults.Rows || world.Cols != defaults.Cols) {
            option("--size", world.Rows == world.Cols ? std::to_string(world.Rows)
                                                      : std::to_string(world.Rows) + "x" + std::to_string(world.Cols));
        }
        if (world.Agents != 0 && world.Agents != DefaultAgents(world.Rows, world.Cols)) {
            option("--agents", std::to_string(world.Agents));
        }
        if (SharesOf(settings) != DefaultShares(settings.GroupCount)) {
            option("--shares", SharesText(SharesOf(settings), settings.GroupCount));
        }
    }
    if (world.Radius != defaults.Radius) option("--radius", std::to_string(world.Radius));
    return command;
}

}  // namespace vantiro

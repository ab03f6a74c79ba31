#include "run_command_line.h"

#include "setting_choices.h"

namespace vantiro {
namespace {

/// `value` as one word for a POSIX shell: as it is when it holds nothing the shell reads
/// specially, else in single quotes (labels hold no quote).
std::string ShellWord(std::string_view value) {
    for (const char c : value) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
                           c == '_' || c == '.';
        // Built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
        if (!plain) return std::string("'").append(value).append("'");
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
    option("--search", LabelOf(SearchChoices, SearchAreaOf(settings)));
    option("--decay", LabelOf(DecayChoices, settings.DecayOption));
    option("--shape", LabelOf(ShapeChoices, settings.Shape));
    return command;
}

}  // namespace vantiro

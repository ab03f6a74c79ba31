#include "model/run_command_line.h"

#include "model/setting_table.h"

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
    // The world only where it is not the default one, so that the usual command stays short.
    for (const SettingKey key : WrittenSettings(settings)) {
        std::string value = SettingText(key, settings);
        // A name starting with '-' would read as an option.
        if (key == SettingKey::Start && !value.empty() && value.front() == '-') value.insert(0, "./");
        command.append(" --").append(SettingName(key)).append(" ").append(ShellWord(value));
    }
    return command;
}

}  // namespace vantiro

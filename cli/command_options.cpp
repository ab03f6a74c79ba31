/*
 * Checks option values while CLI11 parses a command line, and turns the outcome of the parse into
 * an exit status. Each validator's function returns an empty string to accept a value, or else the
 * message that CLI11 raises as a parse error and ParseOptions prints. The validators leave the
 * text unchanged, and those for lists take it apart with SplitList.
 */
#include "cli/command_options.h"

#include <algorithm>
#include <ostream>
#include <set>

#include "model/decimal_number.h"
#include "model/setting_text.h"
#include "io/exit_status.h"

namespace vantiro {
namespace {

std::string Names(const std::vector<std::string>& choices) {
    std::string names;
    for (const auto& choice : choices) names += (names.empty() ? "" : ", ") + choice;
    return names;
}

}  // namespace

// Empty items are kept, so n commas give n + 1 items: "3,,9" gives "3", "" and "9", and an empty
// list gives one empty item. ListOf needs this to refuse stray commas.
std::vector<std::string> SplitList(const std::string& list) {
    std::vector<std::string> items;
    std::size_t start = 0;
    for (std::size_t comma; (comma = list.find(',', start)) != std::string::npos; start = comma + 1) {
        items.push_back(list.substr(start, comma - start));
    }
    // After a trailing comma, start equals the list's size, which substr accepts, giving an empty
    // last item.
    items.push_back(list.substr(start));
    return items;
}

CLI::Validator FileName() {
    return CLI::Validator(
        [](std::string& name) -> std::string {
            // An empty name passes here, and a lone "-" is refused.
            if (name.empty() || name.front() != '-') return {};
            return "'" + name + "' looks like an option, not a file name; to name such a file, write ./" + name;
        },
        "");
}

CLI::Validator DecimalIn(uint64_t least, uint64_t most) {
    // Both bounds must fit in int64_t for the message to show them rightly; the check itself
    // compares unsigned values.
    const std::string range = RangeText(static_cast<int64_t>(least), static_cast<int64_t>(most));
    return CLI::Validator(
        [least, most, range](std::string& text) -> std::string {
            if (ParseDecimal(text, least, most)) return {};
            return "'" + text + "' is not a whole number from " + range + " in decimal digits";
        },
        range);
}

CLI::Validator ListOf(const std::vector<std::string>& choices) {
    return CLI::Validator(
        [choices](std::string& list) -> std::string {
            std::set<std::string> seen;
            for (const std::string& item : SplitList(list)) {
                if (item.empty()) return "the list '" + list + "' has an empty item; give values from " + Names(choices);
                if (std::find(choices.begin(), choices.end(), item) == choices.end()) {
                    return "'" + item + "' is not one of " + Names(choices);
                }
                if (!seen.insert(item).second) return "the list '" + list + "' names '" + item + "' twice";
            }
            return {};
        },
        "of " + Names(choices));
}

CLI::Validator DecimalListIn(uint64_t least, uint64_t most) {
    const std::string range = RangeText(static_cast<int64_t>(least), static_cast<int64_t>(most));
    return CLI::Validator(
        [least, most, range](std::string& list) -> std::string {
            // Holds parsed values, so repeats are found by number and not by spelling.
            std::set<uint64_t> seen;
            for (const std::string& item : SplitList(list)) {
                const auto value = ParseDecimal(item, least, most);
                if (!value) {
                    return "'" + item + "' in '" + list + "' is not a whole number from " + range + " in decimal digits";
                }
                if (!seen.insert(*value).second) return "the list '" + list + "' names " + std::to_string(*value) + " twice";
            }
            return {};
        },
        "of " + range);
}

// Returns nothing when the program should go on, otherwise the status to exit with. The help and
// version exceptions derive from ParseError, so their handlers must come first.
std::optional<int> ParseOptions(CLI::App& app, int argc, const char* const* argv, std::ostream& out,
                                std::ostream& err) {
    try {
        app.parse(argc, argv);
        return std::nullopt;
    } catch (const CLI::CallForHelp&) {
        out << app.help();
    } catch (const CLI::CallForVersion& version) {
        out << version.what() << '\n';
    } catch (const CLI::ParseError& e) {
        err << app.get_name() << ": " << e.what() << " (see " << app.get_name() << " --help)\n";
        return Refused;
    }
    // Buffered text may fail only when written out, so the flush must precede the test of the
    // stream.
    out.flush();
    if (out) return Success;
    err << app.get_name() << ": cannot write to standard output\n";
    return Failed;
}

std::string VersionText(const std::string& program) { return program + " " + VANTIRO_VERSION; }

}  // namespace vantiro

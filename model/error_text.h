#pragma once

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>

namespace vantiro {

/// A message built by appending: GCC 12 warns falsely (-Wrestrict) on "literal" + std::string.
inline std::string ErrorText(std::initializer_list<std::string_view> pieces) {
    std::string message;
    for (std::string_view piece : pieces) message.append(piece);
    return message;
}

/// "cannot <action> '<name>': <the system's reason for errorNumber>".
inline std::string CannotText(std::string_view action, std::string_view name, int errorNumber) {
    return ErrorText({"cannot ", action, " '", name, "': ", std::strerror(errorNumber)});
}

}  // namespace vantiro

#pragma once
#include <string>
#include <string_view>

namespace ondrelle::devicedb {

// TODO(#2): replace with the shared case-insensitive comparison when it lands.

/// The text case-folded through utf8proc (invalid UTF-8 stays as it is).
[[nodiscard]] std::string caseFold(std::string_view s);
/// <0, 0, >0 comparing without regard to case.
[[nodiscard]] int compareNoCase(std::string_view a, std::string_view b);
[[nodiscard]] inline bool equalNoCase(std::string_view a, std::string_view b) {
    return compareNoCase(a, b) == 0;
}
[[nodiscard]] bool hasPrefixNoCase(std::string_view s, std::string_view prefix);

} // namespace ondrelle::devicedb

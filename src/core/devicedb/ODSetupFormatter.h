#pragma once
#include "util/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace ondrelle {

/// Checks a manufacturer or model name as it is typed: a first character must be a letter or a
/// digit, and no name may hold a double quote (it would end the attribute in a middev file).
class ODSetupFormatter {
public:
    /// Nothing when the partial text is acceptable, else the message that refuses it.
    [[nodiscard]] std::optional<std::string> isPartialStringValid(std::string_view text) const;
    /// Strings are shown as they are; any other value shows nothing.
    [[nodiscard]] std::optional<std::string> stringForObjectValue(const Value& v) const;
    /// The object for a string is the string itself.
    [[nodiscard]] Value objectValueForString(std::string_view s) const { return Value(s); }
};

} // namespace ondrelle

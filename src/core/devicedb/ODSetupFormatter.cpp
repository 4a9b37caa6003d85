/*
 * Judges a name while it is being typed and turns values into display text; a refusal is just a
 * returned message.
 */
#include "devicedb/ODSetupFormatter.h"

#include "util/Unicode.h"

#include <utf8proc.h>

namespace ondrelle {

std::optional<std::string> ODSetupFormatter::isPartialStringValid(std::string_view text) const {
    // Only a text of one character gets the letter-or-digit test, which refuses a lone quote too;
    // empty text passes.
    if (utf8Length(text) == 1) {
        std::size_t pos = 0;
        const char32_t c = nextCodepoint(text, pos);
        // Category ND covers the decimal digits of every script, not just 0-9.
        const bool digit = utf8proc_codepoint_valid(static_cast<utf8proc_int32_t>(c)) &&
                           utf8proc_category(static_cast<utf8proc_int32_t>(c)) == UTF8PROC_CATEGORY_ND;
        if (!isLetter(c) && !digit) return "Name must start with an alpha/numeric character";
    } else if (text.find('"') != std::string_view::npos) {
        return "Name cannot contain a quote";
    }
    return std::nullopt;
}

std::optional<std::string> ODSetupFormatter::stringForObjectValue(const Value& v) const {
    if (!v.isString()) return std::nullopt;
    return v.toString();
}

} // namespace ondrelle

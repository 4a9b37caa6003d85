/*
 * Vets a bank select field on each keystroke and sets OK to match: empty, one digit or "-", or
 * longer text that reads as 0 to 127.
 */
#include "editors/ODBankSelectFormatter.h"

#include "util/StringExtensions.h"

namespace ondrelle {

namespace {
bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}
} // namespace

FormatterResult ODBankSelectFormatter::isPartialStringValid(std::string_view text) const {
    const bool wasEnabled = okButton_.enabled;
    okButton_.enabled = false;
    if (text.size() == 1) {
        if (isAsciiDigit(text[0]) || text[0] == '-') {
            okButton_.enabled = true;
            return {};
        }
        return {false, "Must start with a digit or '-'"};
    }
    if (text.empty()) {
        okButton_.enabled = true;
        return {};
    }
    const int v = intValue(text);
    // The last character is tested apart from the value, so "12a" is refused whatever intValue
    // reads.
    if (isAsciiDigit(text.back()) && v >= 0 && v <= 127) {
        okButton_.enabled = true;
        return {};
    }
    okButton_.enabled = wasEnabled;
    return {false, "invalid number"};
}

} // namespace ondrelle

#include "model/ODDisplayStringGenerator.h"

#include "util/Unicode.h"

#include <limits>
#include <utf8proc.h>

namespace ondrelle {

namespace {
// A letter or a decimal digit in the Unicode sense, as the run after the prefix is counted.
bool isLetterOrDigit(char32_t cp) {
    return isLetter(cp) || utf8proc_category(static_cast<utf8proc_int32_t>(cp)) == UTF8PROC_CATEGORY_ND;
}
} // namespace

void ODDisplayStringGenerator::set(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size()) {
        std::size_t next = i;
        if (!isLetter(nextCodepoint(text, next))) break;
        i = next;
    }
    prefix_ = i > 0 ? std::optional<std::string>(std::string(text.substr(0, i))) : std::nullopt;

    // The run of letters and digits after the prefix gives the width; its leading digits the value.
    digits_ = 0;
    numVal_ = 0;
    bool leading = true;
    while (i < text.size()) {
        std::size_t next = i;
        const char32_t cp = nextCodepoint(text, next);
        if (!isLetterOrDigit(cp)) break;
        if (leading && cp >= U'0' && cp <= U'9') {
            if (numVal_ <= (std::numeric_limits<std::int64_t>::max() - 9) / 10)
                numVal_ = numVal_ * 10 + static_cast<std::int64_t>(cp - U'0');
        } else {
            leading = false;
        }
        ++digits_;
        i = next;
    }
    format_ = (prefix_ ? "%@%0" : "%0") + std::to_string(digits_) + "d";
}

std::string ODDisplayStringGenerator::string() const {
    std::string number = std::to_string(numVal_);
    if (number.size() < std::size_t(digits_)) number.insert(0, std::size_t(digits_) - number.size(), '0');
    return prefix_ ? *prefix_ + number : number;
}

std::string ODDisplayStringGenerator::next() {
    if (numVal_ < std::numeric_limits<std::int64_t>::max()) ++numVal_;
    return string();
}

} // namespace ondrelle

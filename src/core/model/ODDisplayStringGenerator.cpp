#include "model/ODDisplayStringGenerator.h"

#include "model/ModelText.h"
#include "ui/Context.h"

#include <limits>

namespace ondrelle {

ODDisplayStringGenerator& ODDisplayStringGenerator::sharedInstance() {
    return Context::current().instance<ODDisplayStringGenerator>();
}

void ODDisplayStringGenerator::set(std::string_view text) {
    std::size_t i = 0, len = 0;
    while (i < text.size() && model_text::isLetterAt(text, i, len))
        i += len;
    prefix_ = i > 0 ? std::optional<std::string>(std::string(text.substr(0, i))) : std::nullopt;

    // The run of letters and digits after the prefix gives the width; its leading digits the value.
    digits_ = 0;
    numVal_ = 0;
    bool leading = true;
    while (i < text.size() && model_text::isLetterOrDigitAt(text, i, len)) {
        char c = text[i];
        if (leading && len == 1 && c >= '0' && c <= '9') {
            if (numVal_ <= (std::numeric_limits<std::int64_t>::max() - 9) / 10)
                numVal_ = numVal_ * 10 + (c - '0');
        } else {
            leading = false;
        }
        ++digits_;
        i += len;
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

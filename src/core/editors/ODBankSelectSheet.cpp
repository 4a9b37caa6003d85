/*
 * Holds two bank select texts, each checked by its own formatter with its own button. okButton
 * combines the two buttons, so valid input in one field cannot hide a refusal in the other.
 */
#include "editors/ODBankSelectSheet.h"

#include "editors/ODNewBankSheet.h"

namespace ondrelle {

ODBankSelectSheet::ODBankSelectSheet(const ODBankSelect& bs)
    : bs0_(bs.bankSelectString(0))
    , bs32_(bs.bankSelectString(32))
    , bs0Formatter_(bs0Ok_)
    , bs32Formatter_(bs32Ok_) {}

ODFormatterResult ODBankSelectSheet::setBs0Text(std::string_view text) {
    auto r = bs0Formatter_.isPartialStringValid(text);
    // Refused text is dropped and the field keeps its last accepted value.
    if (r.accepted) bs0_ = std::string(text);
    return r;
}

ODFormatterResult ODBankSelectSheet::setBs32Text(std::string_view text) {
    auto r = bs32Formatter_.isPartialStringValid(text);
    if (r.accepted) bs32_ = std::string(text);
    return r;
}

void ODBankSelectSheet::setOption(int option) {
    if (option >= kAllPatches && option <= kOnlySetPatches) option_ = option;
}

bool ODBankSelectSheet::ok() {
    // The formatters leave OK enabled for an empty field, so emptiness has to be caught here.
    if (bs0_.empty() || bs32_.empty()) return false;
    valid_ = true;
    return true;
}

ODBankSelect ODBankSelectSheet::bankSelect() const {
    return bankSelectFromTexts(bs0_, bs32_);
}

} // namespace ondrelle

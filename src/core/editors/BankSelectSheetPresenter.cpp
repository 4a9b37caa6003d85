/*
 * Holds the two bank select texts while the sheet is open: an edit replaces a text when its
 * formatter accepts the input, ok() marks the sheet valid once neither text is empty, and
 * bankSelect() builds the result from both.
 */
#include "editors/BankSelectSheetPresenter.h"

#include "editors/NewBankSheetPresenter.h"

namespace ondrelle {

BankSelectSheetPresenter::BankSelectSheetPresenter(const ODBankSelect& bs)
    : bs0_(bs.bankSelectString(0))
    , bs32_(bs.bankSelectString(32))
    , bs0Formatter_(bs0Ok_)
    , bs32Formatter_(bs32Ok_) {}

FormatterResult BankSelectSheetPresenter::setBs0Text(std::string_view text) {
    // A refused edit leaves the last accepted text in place; the caller gets the formatter's
    // result either way.
    auto r = bs0Formatter_.isPartialStringValid(text);
    if (r.accepted) bs0_ = std::string(text);
    return r;
}

FormatterResult BankSelectSheetPresenter::setBs32Text(std::string_view text) {
    auto r = bs32Formatter_.isPartialStringValid(text);
    if (r.accepted) bs32_ = std::string(text);
    return r;
}

void BankSelectSheetPresenter::setOption(int option) {
    if (option >= kAllPatches && option <= kOnlySetPatches) option_ = option;
}

bool BankSelectSheetPresenter::ok() {
    if (bs0_.empty() || bs32_.empty()) return false;
    valid_ = true;
    return true;
}

ODBankSelect BankSelectSheetPresenter::bankSelect() const {
    return bankSelectFromTexts(bs0_, bs32_);
}

} // namespace ondrelle

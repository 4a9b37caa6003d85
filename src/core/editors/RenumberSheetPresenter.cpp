/*
 * Holds the renumber sheet's field texts and runs it modally through the context's user interface.
 */
#include "editors/RenumberSheetPresenter.h"

#include "ui/Context.h"
#include "util/StringExtensions.h"

namespace ondrelle {

RenumberSheetPresenter::RenumberSheetPresenter(Context& context)
    : context_(context) {
    setDefaults();
}

void RenumberSheetPresenter::setDefaults() {
    patchStart_ = "0";
    ascii_ = "001";
    valid_ = false;
}

bool RenumberSheetPresenter::runInWindow() {
    valid_ = false;
    // The sheet's ok() sets valid_ during the run, but a false result from runSheet() overrides
    // it.
    if (!context_.ui().runSheet(*this)) valid_ = false;
    return valid_;
}

int RenumberSheetPresenter::patchStart() const {
    return intValue(patchStart_);
}

} // namespace ondrelle

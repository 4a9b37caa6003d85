/*
 * Holds the renumber sheet's field texts and answers whether a run ended valid.
 */
#include "editors/ODRenumberSheet.h"

#include "ui/Context.h"
#include "util/StringExtensions.h"

namespace ondrelle {

ODRenumberSheet::ODRenumberSheet(Context& context)
    : context_(context) {
    setDefaults();
}

void ODRenumberSheet::setDefaults() {
    patchStart_ = "0";
    ascii_ = "001";
    valid_ = false;
}

bool ODRenumberSheet::runInWindow() {
    // Cleared first, so an earlier run's result cannot pass for this one.
    valid_ = false;
    if (!context_.ui().runSheet(*this)) valid_ = false;
    return valid_;
}

int ODRenumberSheet::patchStart() const {
    return intValue(patchStart_);
}

} // namespace ondrelle

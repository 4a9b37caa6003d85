/*
 * Keeps the values of the new-patch sheet as text and turns them into numbers only when they are
 * read. A caller first calls setDefaults or setNumPatches, then runs the sheet, and reads the
 * fields once the run returns true.
 */
#include "editors/AddPatchSheetPresenter.h"

#include "ui/Context.h"
#include "util/SettingsKeys.h"
#include "util/StringExtensions.h"

#include <algorithm>

namespace ondrelle {

AddPatchSheetPresenter::AddPatchSheetPresenter(Context& context)
    : context_(context) {
    setDefaults();
}

void AddPatchSheetPresenter::setDefaults() {
    quantity_ = "128";
    quantityEditable_ = true;
    patchStart_ = "0";
    useBS_ = true;
    ascii_ = "001";
    valid_ = false;
}

void AddPatchSheetPresenter::setNumPatches(int n) {
    quantity_ = std::to_string(n);
    quantityEditable_ = false;
}

void AddPatchSheetPresenter::setQuantityText(std::string text) {
    if (quantityEditable_) quantity_ = std::move(text);
}

bool AddPatchSheetPresenter::runInWindowShowDelims(bool showDelims) {
    delimsShown_ = showDelims;
    if (showDelims) {
        quantity_ = "N/A";
        quantityEditable_ = false;
    }
    // Cleared first because the instance is reused, so an earlier OK would otherwise count for
    // this run.
    valid_ = false;
    if (!context_.ui().runSheet(*this)) valid_ = false;
    return valid_;
}

int AddPatchSheetPresenter::delimiter() const {
    const auto d = context_.settings().integerForKey(keys::pasteDelim);
    // A stored setting outside 0 to 3, such as 7, reads as 0 (line end).
    return d >= 0 && d <= 3 ? int(d) : 0;
}

void AddPatchSheetPresenter::setDelimiter(int index) {
    if (index >= 0 && index <= 3) context_.settings().setInteger(keys::pasteDelim, index);
}

int AddPatchSheetPresenter::numPatches() const {
    // For example, 20000 gives 16384 and -5 gives 0.
    return std::clamp(intValue(quantity_), 0, kMaxNewPatches);
}

int AddPatchSheetPresenter::patchStart() const {
    return intValue(patchStart_);
}

} // namespace ondrelle

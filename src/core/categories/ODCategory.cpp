/*
 * Every change follows one order: a call that cannot change anything, such as one with an index
 * past the end, returns first, then CategoryUndo::touch runs while the old value is still in
 * place, then the value changes, and markEdited tells the store last. A new method that changes
 * banks_ or name_ needs the same order, or undo would see the new value as the old one.
 */
#include "categories/ODCategory.h"

#include "categories/CategoryUndo.h"
#include "categories/ODCategories.h"
#include "util/Unicode.h"

#include <algorithm>

namespace ondrelle {

void ODCategory::markEdited() const {
    // A category that no store holds has nothing to notify.
    if (store_) store_->markEdited();
}

ODCategory::ODCategory(std::string name, std::vector<std::string> banks)
    : banks_(std::move(banks))
    , name_(std::move(name)) {}

void ODCategory::setName(std::string name) {
    if (name == name_) return;
    CategoryUndo::touch(*this);
    name_ = std::move(name);
    markEdited();
}

void ODCategory::setBanks(std::vector<std::string> banks) {
    CategoryUndo::touch(*this);
    banks_ = std::move(banks);
    markEdited();
}

const std::string& ODCategory::objectInBanksAtIndex(std::size_t index) const {
    // Static, so the reference returned for an index past the end stays valid after the call.
    static const std::string none;
    return index < banks_.size() ? banks_[index] : none;
}

void ODCategory::addBank(std::string bank) {
    CategoryUndo::touch(*this);
    banks_.push_back(std::move(bank));
    markEdited();
}

void ODCategory::removeObjectFromBanksAtIndex(std::size_t index) {
    if (index >= banks_.size()) return;
    CategoryUndo::touch(*this);
    banks_.erase(banks_.begin() + static_cast<std::ptrdiff_t>(index));
    markEdited();
}

void ODCategory::removeBanksAtIndexes(const std::set<std::size_t>& indexes) {
    bool changed = false;
    // Highest index first, so a removal does not shift the ones still to come. With banks a, b, c
    // and indexes 0 and 1, b goes and then a; in ascending order a and then c would go.
    for (auto it = indexes.rbegin(); it != indexes.rend(); ++it) {
        if (*it >= banks_.size()) continue;
        if (!changed) CategoryUndo::touch(*this);
        banks_.erase(banks_.begin() + static_cast<std::ptrdiff_t>(*it));
        changed = true;
    }
    if (changed) markEdited();
}

void ODCategory::replaceObjectInBanksAtIndexWithObject(std::size_t index, std::string bank) {
    if (index >= banks_.size()) return;
    CategoryUndo::touch(*this);
    banks_[index] = std::move(bank);
    markEdited();
}

void ODCategory::sortBanks() {
    CategoryUndo::touch(*this);
    std::stable_sort(banks_.begin(), banks_.end(), [](const std::string& a, const std::string& b) {
        return caseInsensitiveCompare(a, b) < 0;
    });
    markEdited();
}

bool ODCategory::isWorthSaving() const {
    return !name_.empty() &&
           std::any_of(banks_.begin(), banks_.end(), [](const std::string& b) { return !b.empty(); });
}

} // namespace ondrelle

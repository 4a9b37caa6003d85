/*
 * Holds the choice of one channel set from a list, with sets and names kept in step so that one
 * index serves both.
 */
#include "editors/ODReassignCSSheet.h"

#include "model/ODChannelSet.h"

#include <algorithm>

namespace ondrelle {

ODReassignCSSheet::ODReassignCSSheet(std::string msg, std::vector<ODChannelSetPtr> chSets)
    : msgText_(std::move(msg)) {
    // Nulls go first, because the loop below calls name() on each set it keeps.
    std::erase(chSets, nullptr);
    chSets_ = std::move(chSets);
    for (const auto& set : chSets_)
        names_.push_back(set->name());
    if (!chSets_.empty()) selected_ = 0;
}

void ODReassignCSSheet::selectIndex(int index) {
    if (index >= 0 && std::size_t(index) < chSets_.size()) selected_ = index;
}

bool ODReassignCSSheet::ok() {
    if (selected_ < 0) return false;
    valid_ = true;
    return true;
}

ODChannelSetPtr ODReassignCSSheet::selectedChSet() const {
    return selected_ < 0 ? nullptr : chSets_[std::size_t(selected_)];
}

} // namespace ondrelle

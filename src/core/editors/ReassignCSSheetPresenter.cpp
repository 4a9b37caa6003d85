/*
 * Offers a fixed list of channel sets and records which one is selected and whether the choice was
 * confirmed. selected_ is -1 only when no set was offered.
 */
#include "editors/ReassignCSSheetPresenter.h"

#include "model/ODChannelSet.h"

#include <algorithm>

namespace ondrelle {

ReassignCSSheetPresenter::ReassignCSSheetPresenter(std::string msg, std::vector<ODChannelSetPtr> chSets)
    : msgText_(std::move(msg)) {
    // Nulls go before the names are read, which keeps names_ and chSets_ matched index for index.
    std::erase(chSets, nullptr);
    chSets_ = std::move(chSets);
    for (const auto& set : chSets_)
        names_.push_back(set->name());
    if (!chSets_.empty()) selected_ = 0;
}

void ReassignCSSheetPresenter::selectIndex(int index) {
    if (index >= 0 && std::size_t(index) < chSets_.size()) selected_ = index;
}

bool ReassignCSSheetPresenter::ok() {
    if (selected_ < 0) return false;
    valid_ = true;
    return true;
}

ODChannelSetPtr ReassignCSSheetPresenter::selectedChSet() const {
    return selected_ < 0 ? nullptr : chSets_[std::size_t(selected_)];
}

} // namespace ondrelle

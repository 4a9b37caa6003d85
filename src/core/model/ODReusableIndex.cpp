/*
 * Hands out numbers lowest first from a sorted set, so a released number comes out next if it is
 * below the rest.
 */
#include "model/ODReusableIndex.h"

namespace ondrelle {

ODReusableIndex::ODReusableIndex(std::uint32_t location, std::uint32_t length) {
    // Counting in 64 bits keeps location + length from wrapping, and the range stops short of
    // kODNotFound.
    for (std::uint64_t n = location; n < std::uint64_t(location) + length && n < kODNotFound; ++n)
        availableIndexes_.insert(availableIndexes_.end(), static_cast<std::uint32_t>(n));
}

std::uint32_t ODReusableIndex::nextIndex() {
    if (availableIndexes_.empty()) return kODNotFound;
    auto first = *availableIndexes_.begin();
    availableIndexes_.erase(availableIndexes_.begin());
    return first;
}

std::uint32_t ODReusableIndex::peekIndex() const {
    return availableIndexes_.empty() ? kODNotFound : *availableIndexes_.begin();
}

void ODReusableIndex::releaseIndex(std::uint32_t n) {
    availableIndexes_.insert(n);
}

} // namespace ondrelle

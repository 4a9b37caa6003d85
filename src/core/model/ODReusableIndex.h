#pragma once
#include "model/ModelTypes.h"

#include <cstdint>
#include <set>

namespace ondrelle {

/// A pool of sequence numbers for default names. Numbers are handed out lowest first; an empty
/// pool answers the not-found value.
class ODReusableIndex {
public:
    ODReusableIndex() = default;
    /// The pool holds location .. location + length - 1.
    ODReusableIndex(std::uint32_t location, std::uint32_t length);
    static ODReusableIndex initWithRange(std::uint32_t location, std::uint32_t length) {
        return ODReusableIndex(location, length);
    }

    /// Removes and returns the lowest number; kODNotFound when the pool is empty.
    std::uint32_t nextIndex();
    /// The lowest number without taking it (kODNotFound when empty).
    [[nodiscard]] std::uint32_t peekIndex() const;
    void releaseIndex(std::uint32_t n);
    [[nodiscard]] const std::set<std::uint32_t>& availableIndexes() const { return availableIndexes_; }

private:
    std::set<std::uint32_t> availableIndexes_;
};

} // namespace ondrelle

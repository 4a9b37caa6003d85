#include "formats/freemidi/DataPointer.h"

#include <functional>

namespace ondrelle {

bool DataPointer::containsPtr(const char* p) const {
    // Pointers into other buffers are compared through std::less, which is a total order.
    if (!start_ || !p || std::less<const char*>()(p, start_)) return false;
    return !std::less<const char*>()(p, start_) && static_cast<std::size_t>(p - start_) < length_;
}

bool DataPointer::containsDataPointer(const DataPointer& other) const {
    return containsPtr(other.start()) && containsPtr(other.end());
}

} // namespace ondrelle

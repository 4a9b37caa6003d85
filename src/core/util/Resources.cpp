/*
 * Finds an embedded resource by a linear, case-sensitive search; the result views the table's
 * bytes without copying them.
 */
#include "util/Resources.h"

namespace ondrelle {

std::optional<std::string_view> resource(std::string_view name) {
    std::size_t count = 0;
    const ResourceEntry* table = resourceTable(count);
    for (std::size_t i = 0; i < count; ++i)
        if (name == table[i].name) return std::string_view(table[i].bytes, table[i].size);
    return std::nullopt;
}

} // namespace ondrelle

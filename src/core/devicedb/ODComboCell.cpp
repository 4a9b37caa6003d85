/*
 * Finds a completion by folding the typed text once and returning, in its own spelling, the first
 * item whose folded form starts with it; empty text therefore completes to the first item.
 */
#include "devicedb/ODComboCell.h"

#include "util/Unicode.h"

namespace ondrelle {

std::optional<std::string> ODComboCell::completedString(std::string_view typed,
                                                        const std::vector<std::string>* items) {
    if (!items) return std::nullopt;
    const std::string prefix = caseFold(typed);
    for (const auto& item : *items)
        if (caseFold(item).starts_with(prefix)) return item;
    return std::string();
}

} // namespace ondrelle

/*
 * Sorts patches in two stages: a column name and the modifier key choose a Rule, then sorted()
 * computes one key per patch and orders the patches by those keys. Text rules use folded strings
 * and the others 64-bit integers, and both go through sortByKeys(). The input array is left as it
 * was and a new one is returned.
 */
#include "editors/PatchSorting.h"

#include "model/ODPatch.h"
#include "util/Unicode.h"

#include <algorithm>
#include <cstdint>
#include <numeric>
#include <vector>

namespace ondrelle::patch_sort {

Rule editorRule(std::string_view column, bool modifier) {
    if (column == "name") return modifier ? Rule::KeyThenName : Rule::Name;
    if (column == "bs0" || column == "bs32") return Rule::BankSelectKey;
    if (column == "patchNum" || column == "displayID")
        return modifier ? Rule::KeyTimes256PlusNum : Rule::PatchNum;
    return Rule::None;
}

// Differs from editorRule() only in the factor for the number columns with the modifier. The
// factor matters from program 128 up: bank key 0 with program 130 gives 130, which sorts after
// bank key 1 with program 0 here (128) but before it in the editor (256).
Rule finderRule(std::string_view column, bool modifier) {
    if (column == "name") return modifier ? Rule::KeyThenName : Rule::Name;
    if (column == "bs0" || column == "bs32") return Rule::BankSelectKey;
    if (column == "patchNum" || column == "displayID")
        return modifier ? Rule::KeyTimes128PlusNum : Rule::PatchNum;
    return Rule::None;
}

std::string foldedKey(std::string_view text) {
    const bool ascii =
        std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (!ascii) return caseFold(text);
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return out;
}

namespace {
// Sorts positions instead of patches, so keys[i] must belong to patches[i] and both must have the
// same length. Equal keys keep their input order.
template <class Key> ODPatchArray sortByKeys(const ODPatchArray& patches, const std::vector<Key>& keys) {
    std::vector<std::uint32_t> order(patches.size());
    std::iota(order.begin(), order.end(), 0u);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
    ODPatchArray out;
    out.reserve(patches.size());
    for (auto i : order)
        out.push_back(patches[i]);
    return out;
}
} // namespace

ODPatchArray sorted(const ODPatchArray& patches, Rule rule) {
    if (rule == Rule::None) return patches;
    if (rule == Rule::Name || rule == Rule::KeyThenName) {
        std::vector<std::string> keys;
        keys.reserve(patches.size());
        // With KeyThenName the bank key is compared as text, so "10piano" comes before "2piano".
        for (const auto& p : patches)
            keys.push_back(rule == Rule::Name
                               ? foldedKey(p->name())
                               : foldedKey(std::to_string(p->bankSelect().bankSelectKey()) += p->name()));
        return sortByKeys(patches, keys);
    }
    std::vector<std::int64_t> keys;
    keys.reserve(patches.size());
    for (const auto& p : patches) {
        const std::int64_t bsKey = p->bankSelect().bankSelectKey();
        switch (rule) {
        case Rule::PatchNum:
            keys.push_back(p->patchNum());
            break;
        case Rule::BankSelectKey:
            keys.push_back(bsKey);
            break;
        case Rule::KeyTimes256PlusNum:
            keys.push_back(bsKey * 256 + p->patchNum());
            break;
        // Only KeyTimes128PlusNum gets here, since None and the two name rules have already
        // returned.
        default:
            keys.push_back(bsKey * 128 + p->patchNum());
            break;
        }
    }
    return sortByKeys(patches, keys);
}

} // namespace ondrelle::patch_sort

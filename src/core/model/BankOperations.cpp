/*
 * Works on whole banks of one device: removes standard patches that a custom bank duplicates,
 * files custom patches back into standard banks, and brings in a bank copy under a free name. The
 * two patch operations set custom banks against standard ones by bank select and finish with
 * updateAllBanks. For naming, banks and patch name lists share one pool, so a new name has to be
 * free in both.
 */
#include "model/BankOperations.h"

#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"

#include <cstdint>
#include <map>
#include <optional>

namespace ondrelle {

void zapDuplicatePatches(ODSynth& synth) {
    const ODBankArray custom = synth.customBanks();
    const ODBankArray standard = synth.standardBanks();
    std::vector<ODPatchList*> touched;
    for (const auto& c : custom)
        for (const auto& p : ODPatchArray(c->patches()))
            for (const auto& s : standard)
                if (s->bankSelect().equals(p->bankSelect())) {
                    // The size before and after tells whether a patch really went, so untouched
                    // lists are not refreshed. A list that lost several patches is entered several
                    // times.
                    const auto before = s->patches().size();
                    s->deletePatchNumber(p->patchNum());
                    if (s->patches().size() != before) touched.push_back(s->patchList().get());
                }
    for (auto* list : touched)
        list->refresh();
    synth.updateAllBanks();
}

// Indexes the standard banks by prefix and bank select key, then looks up each custom patch there.
// A bank made on a miss enters the table at once, so later patches with the same key join it.
bool customReverse(ODSynth& synth) {
    std::map<std::string, ODBankPtr, std::less<>> table;
    std::map<std::int32_t, int> counters; // per channel name set index
    // Sets setIndex only when the bank belongs to a channel name set; both loops skip a bank that
    // has none.
    auto prefixOf = [&synth](const ODBank& b, std::int32_t& setIndex) -> std::optional<std::string> {
        auto set = synth.channelSetForBank(&b);
        if (!set) return std::nullopt;
        setIndex = std::int32_t(synth.indexOfChannelSet(set.get()));
        return "OD " + set->name();
    };
    for (const auto& b : synth.standardBanks()) {
        std::int32_t setIndex = 0;
        auto prefix = prefixOf(*b, setIndex);
        if (!prefix || b->name().rfind(*prefix, 0) != 0) continue;
        // If two banks share a key the later one takes the entry, yet both are counted.
        table[*prefix + std::to_string(b->bankSelect().bankSelectKey())] = b;
        ++counters[setIndex];
    }
    bool changed = false;
    for (const auto& c : synth.customBanks()) {
        std::int32_t setIndex = 0;
        auto prefix = prefixOf(*c, setIndex);
        if (!prefix) continue;
        for (const auto& p : ODPatchArray(c->patches())) {
            const std::string key = *prefix + std::to_string(p->bankSelect().bankSelectKey());
            auto it = table.find(key);
            if (it == table.end()) {
                // Comes before newUserBankNamed, which is given a name but no channel set.
                synth.setCurrentChannelSetFromBank(c);
                // A bank of that name may exist already (one that holds no patches, say): take the
                // next number rather than a second bank of one name.
                std::string name;
                // Numbering starts at the count of banks already carrying the prefix: after two of
                // them "OD X 2" is tried first, with none "OD X 0". The counter advances on
                // refused names too.
                do {
                    name = *prefix + " " + std::to_string(counters[setIndex]++);
                } while (!synth.bankNameIsUnique(name) || synth.patchListNamed(name));
                auto bank = synth.newUserBankNamed(name);
                bank->setBankSelect(p->bankSelect());
                it = table.emplace(key, bank).first;
                changed = true;
            }
            const ODBankPtr& found = it->second;
            const std::string q = c->name() + ":" + std::string(p->name());
            if (!found->patchesContaining(q).empty()) continue;
            auto copy = p->copy(&synth);
            copy->setName(q);
            // The list is fetched again after this; if there is still none, the copy is dropped
            // and does not count as a change.
            if (!found->patchList()) found->setPatches({});
            if (const auto& list = found->patchList()) {
                list->addPatch(copy);
                changed = true;
            }
        }
    }
    synth.updateAllBanks();
    return changed;
}

std::string uniqueBankName(const ODSynth& synth, const std::string& base) {
    auto free = [&synth](const std::string& n) {
        return synth.bankNameIsUnique(n) && !synth.patchListNamed(n);
    };
    if (free(base)) return base;
    // With "Piano" and "Piano 2" taken the answer is "Piano 3"; a taken base "Piano 2" gives
    // "Piano 2 2".
    for (int n = 2;; ++n)
        if (std::string candidate = base + " " + std::to_string(n); free(candidate)) return candidate;
}

ODBankPtr copyBankIntoDevice(ODSynth& synth, const ODBank& source) {
    const auto& sourceList = source.patchList();
    // Must be looked up before the copy is made, because copying registers a list here and would
    // make the name look taken.
    ODPatchListPtr before = sourceList ? synth.patchListNamed(sourceList->name()) : nullptr;
    ODBankPtr copy = source.copy(&synth); // registers its list here under the source list's name
    const auto& list = copy->patchList();
    const bool nameTaken = !synth.bankNameIsUnique(copy->name());
    if (!before && !nameTaken) return copy;
    // The names are taken here: bank and list take one free name together (the registry gave the
    // list a free name of its own already; that entry goes first so the name is free again).
    if (list && synth.patchListNamed(list->name()) == list) synth.deletePatchNameList(list->name());
    const std::string name = uniqueBankName(synth, copy->name());
    if (list) {
        // Renamed before it is registered again, so the entry is made under the new name.
        list->setName(name);
        synth.addPatchList(list);
    }
    copy->setName(name);
    return copy;
}

} // namespace ondrelle

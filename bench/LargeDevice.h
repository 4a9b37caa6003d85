#pragma once
// The large device the benchmarks measure: one channel name set holding `banks` banks of
// `patches` patches each, every bank with its own registered list and bank select.
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"

#include <memory>
#include <string>

namespace ondrelle::bench {

inline void fillLargeDevice(ODSynth& synth, int banks, int patches) {
    auto set = std::make_shared<ODChannelSet>(ODIndexSet{1});
    set->setName("All");
    synth.addChannelNameSet(set);
    static const char* kinds[] = {"Grand Piano", "Strings", "Brass", "Organ", "Pad", "Bass", "Lead", "Drums"};
    for (int b = 0; b < banks; ++b) {
        auto bank = ODBank::create();
        bank->setName("Bank " + std::to_string(b));
        auto list = ODPatchList::create();
        list->setName(bank->name());
        bank->setPatchList(list);
        ODPatchArray made;
        made.reserve(std::size_t(patches));
        for (int p = 0; p < patches; ++p) {
            auto patch = ODPatch::create();
            patch->setName(std::string(kinds[(p + b) % 8]) + " " + std::to_string(p));
            patch->setBankSelect(ODBankSelect(std::uint8_t(b / 128), std::uint8_t(b % 128)));
            patch->setPatchNum(p);
            made.push_back(patch);
        }
        list->setPatches(made);
        set->addBank(bank);
        synth.addPatchList(list);
    }
    synth.updateAllBanks();
}

} // namespace ondrelle::bench

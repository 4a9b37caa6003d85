// Bringing a device read from a file into the shape the rest of the program relies on: every
// mode has channel name sets, every set has a mode and is available exactly on its mode's
// channels, and initialization a whole mode shares sits in the mode.
#include "model/MIDIBlock.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/Settings.h"
#include "util/SettingsKeys.h"

#include <set>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace ondrelle {

void ODSynth::postProcessFile(bool readingXML) {
    const std::size_t modeCount = modes_.size();
    if (readingXML) connectModesToChSets();
    for (std::size_t i = 0; i < modeCount && i < modes_.size(); ++i) {
        const ODModePtr mode = modes_[i];
        std::set<std::string> texts;
        texts.insert(mode->midiInitialization().blockGui());
        const ODBankArray banks = mode->banks();
        for (const auto& bank : banks)
            texts.insert(bank->midiInitialization().blockGui());
        texts.erase(std::string());
        if (texts.size() != 1) continue;
        mode->setGuiMIDIInitialization(*texts.begin());
        for (const auto& bank : banks)
            bank->setMIDIInitialization("");
    }
}

void ODSynth::connectModesToChSets() {
    const std::size_t modeCount = modes_.size();
    const std::size_t setCount = channelSets_.size();
    // The sets by name (in device order) and the sets present, looked up once per slot, so
    // connecting stays linear in the number of modes and sets.
    std::unordered_map<std::string, std::vector<ODChannelSetPtr>> byName;
    std::unordered_set<const ODChannelSet*> present;
    for (const auto& set : channelSets_) {
        byName[set->storedName()].push_back(set);
        present.insert(set.get());
    }
    for (std::size_t i = 0; i < modeCount; ++i) {
        const ODModePtr mode = modes_[i];
        bool matched = false;
        for (std::size_t c = 1; c <= 16; ++c) {
            const ODChannelSlot slot = mode->objectInChNameSetAssignsAtIndex(c);
            const std::string* wanted = std::get_if<std::string>(&slot);
            const ODChannelSetPtr already = slotChannelSet(slot);
            ODChannelSetPtr found;
            if (wanted) {
                if (auto it = byName.find(*wanted); it != byName.end()) {
                    for (const auto& set : it->second)
                        set->setMode(mode);
                    found = it->second.back(); // with several sets of one name the last stays in the slot
                }
            } else if (already && present.count(already.get())) {
                already->setMode(mode);
                found = already;
            }
            if (found) {
                mode->replaceObjectInChNameSetAssignsAtIndexWithObject(c, found);
                matched = true;
            } else {
                mode->replaceObjectInChNameSetAssignsAtIndexWithObject(c, EmptyPlaceholder{});
            }
        }
        if (!matched) {
            auto set = std::make_shared<ODChannelSet>();
            set->setName("Missing " + std::to_string(i));
            set->setChannels("1-16");
            set->setMode(mode);
            mode->assignChannelsFromSet(set);
            addChannelNameSet(set);
            byName[set->storedName()].push_back(set);
            present.insert(set.get());
            alert1("Mode: \"" + mode->name() + "\" has no ChannelSet", "Ondrelle will create a default set");
        }
    }
    const bool ptDefaults = context() && context()->settings().boolForKey(keys::ptDefaults);
    for (std::size_t i = 0; i < setCount; ++i) {
        const ODChannelSetPtr set = channelSets_[i];
        ODModePtr mode = set->mode();
        if (!mode) {
            mode = std::make_shared<ODMode>();
            mode->setSynth(this); // its default name counts through this device's pool
            const std::string modeName = mode->name();
            if (!ptDefaults)
                alert1("ChannelSet: \"" + set->name() + "\" does not belong to a mode",
                       "Ondrelle will assign it to a mode named \"" + modeName + "\"");
            addObjectToModes(mode);
            mode->addChannelsFromSet(set);
            set->setMode(mode);
        }
        for (int c = 1; c <= 16; ++c)
            set->setAvailableForChannel(
                slotChannelSet(mode->objectInChNameSetAssignsAtIndex(std::size_t(c))) == set, c);
    }
}

} // namespace ondrelle

#include "formats/UniqueNames.h"

#include "model/ODSynth.h"

namespace ondrelle::formats {

bool UniqueNames::taken(const std::string& name) const {
    return (remember_ && given_.count(name)) || (elsewhere_ && elsewhere_(name));
}

std::string UniqueNames::take(const std::string& name) {
    std::string candidate = name;
    // A name numbered before was taken then; left to `takenElsewhere`, it still is.
    const auto numbered = remember_ ? next_.end() : next_.find(name);
    if (numbered != next_.end() || taken(candidate)) {
        int& n = numbered != next_.end() ? numbered->second : next_.try_emplace(name, 2).first->second;
        // One buffer for every number tried: the name, a blank, then the number in place.
        candidate += ' ';
        const std::size_t stem = candidate.size();
        do {
            candidate.resize(stem);
            candidate += std::to_string(n++);
        } while (taken(candidate));
    }
    if (remember_) given_.insert(candidate);
    return candidate;
}

UniqueNames freePatchListNames(const ODSynth& synth, UniqueNames::Given given) {
    return UniqueNames([&synth](const std::string& name) { return synth.patchListExists(name); }, given);
}

UniqueNames freeBankNames(const ODSynth& synth) {
    return UniqueNames([&synth](const std::string& name) {
        return !synth.bankNameIsUnique(name) || synth.patchListExists(name);
    });
}

UniqueNames freeNoteListNames(const ODSynth& synth) {
    return UniqueNames([&synth](const std::string& name) { return synth.noteListExists(name); });
}

} // namespace ondrelle::formats

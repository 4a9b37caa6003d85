/*
 * Gives out names not yet in use, by asking a lookup supplied by the caller as well as its own
 * record of names given. The three factories build that lookup over a device by reference, so the
 * device must outlive the object they return.
 */
#include "formats/UniqueNames.h"

#include "model/ODSynth.h"

namespace ondrelle::formats {

bool UniqueNames::taken(const std::string& name) const {
    return given_.count(name) || (elsewhere_ && elsewhere_(name));
}

std::string UniqueNames::take(const std::string& name) {
    std::string candidate = name;
    if (taken(candidate)) {
        // Holds the next number to try: after "Drums" and "Drums 2", it stands at 3.
        int& n = next_.try_emplace(name, 2).first->second;
        do
            candidate = name + " " + std::to_string(n++);
        while (taken(candidate));
    }
    given_.insert(candidate);
    return candidate;
}

UniqueNames freePatchListNames(const ODSynth& synth) {
    return UniqueNames([&synth](const std::string& name) { return synth.patchListNamed(name) != nullptr; });
}

UniqueNames freeBankNames(const ODSynth& synth) {
    return UniqueNames([&synth](const std::string& name) {
        return !synth.bankNameIsUnique(name) || synth.patchListNamed(name) != nullptr;
    });
}

UniqueNames freeNoteListNames(const ODSynth& synth) {
    return UniqueNames([&synth](const std::string& name) { return synth.noteListExists(name); });
}

} // namespace ondrelle::formats

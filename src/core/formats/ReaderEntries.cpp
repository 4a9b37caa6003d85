#include "formats/ReaderEntries.h"

#include "formats/cubase/ODCubaseModule.h"
#include "midi/SynthPrefs.h"
#include "model/ODSynth.h"

namespace ondrelle::formats {

void finishRead(ODSynth& synth) {
    synth.updateAllBanks();
    synth.prefs().readPrefsFor(&synth);
}

std::string FreeListNames::take(const ODSynth& synth, const std::string& name) {
    if (!synth.patchListNamed(name)) return name;
    int& n = next_.try_emplace(name, 2).first->second;
    std::string candidate;
    do
        candidate = name + " " + std::to_string(n++);
    while (synth.patchListNamed(candidate));
    return candidate;
}

bool parseCubase(ODSynth& synth, const std::filesystem::path& path) {
    if (!ODCubaseModule::readFileNamedForSynth(path, synth)) return false;
    finishRead(synth);
    return true;
}

} // namespace ondrelle::formats

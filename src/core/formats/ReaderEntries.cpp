/*
 * Ends an entry only after its reader accepts the file; a refusal returns before the bank list and
 * stored settings are touched.
 */
#include "formats/ReaderEntries.h"

#include "formats/cubase/ODCubaseModule.h"
#include "midi/SynthPrefs.h"
#include "model/ODSynth.h"

namespace ondrelle::formats {

void finishRead(ODSynth& synth) {
    synth.updateAllBanks();
    synth.prefs().readPrefsFor(&synth);
}

bool parseCubase(ODSynth& synth, const std::filesystem::path& path) {
    if (!ODCubaseModule::readFileNamedForSynth(path, synth)) return false;
    finishRead(synth);
    return true;
}

} // namespace ondrelle::formats

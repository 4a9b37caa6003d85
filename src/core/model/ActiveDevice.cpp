/*
 * Passes MIDI messages to the synth port held by the global preferences. Both send functions build
 * a message and give it to one helper, which silently drops it when there is no current context,
 * no synth preferences or no port.
 */
#include "model/ActiveDevice.h"

#include "midi/GlobalPrefs.h"
#include "midi/RMIDIEndpoint.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "model/ODSynth.h"
#include "ui/Context.h"

namespace ondrelle::activedevice {
namespace {

// The context is checked first, before the shared preferences are reached.
void send(const RMIDIMsg& msg) {
    if (!Context::hasCurrent()) return;
    const SynthPrefs* prefs = GlobalPrefs::sharedInstance().synthPrefs();
    if (!prefs || !prefs->synthPort()) return;
    prefs->synthPort()->sendMIDI(msg);
}

} // namespace

std::uint8_t sysexID() {
    const ODSynth* synth = model_env::activeSynth();
    return synth ? synth->sysexID() : 0;
}

void sendRaw(const std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty()) send(RMIDIMsg::rawData(bytes));
}

void sendNote(std::uint8_t note, std::uint8_t velocity, std::uint16_t durationMs) {
    send(RMIDIMsg::noteVelocityDuration(note, velocity, durationMs));
}

} // namespace ondrelle::activedevice

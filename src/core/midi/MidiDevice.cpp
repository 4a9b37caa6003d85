/*
 * Sends a device's messages to its synth port, taking the output switch and the channel from the
 * context.
 */
#include "midi/MidiDevice.h"

#include "midi/GlobalPrefs.h"
#include "midi/RMIDIEndpoint.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

namespace ondrelle {

MidiDevice::~MidiDevice() {
    if (!context_) return;
    // Looked up by pointer identity, so another device that is active is left alone.
    if (auto* prefs = context_->find<GlobalPrefs>()) prefs->forgetDevice(this);
}

bool MidiDevice::midiOn() const {
    return context_ && context_->settings().boolForKey(keys::midiOn);
}

int MidiDevice::midiChannel() const {
    return context_ ? context_->instance<RMIDIThreadState>().channel.load() : 0;
}

bool MidiDevice::sendMIDI(const RMIDIMsg& msg) {
    // A missing context ends here too, since midiOn() is then false.
    if (!midiOn()) return false;
    const auto& port = devicePrefs().synthPort();
    return port && port->sendMIDI(msg);
}

} // namespace ondrelle

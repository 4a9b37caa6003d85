#include "model/ActiveDevice.h"

#include "midi/GlobalPrefs.h"
#include "midi/RMIDIEndpoint.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "ui/Context.h"

namespace ondrelle::activedevice {
namespace {

void send(const RMIDIMsg& msg) {
    if (!Context::hasCurrent()) return;
    const SynthPrefs* prefs = GlobalPrefs::sharedInstance().synthPrefs();
    if (!prefs || !prefs->synthPort()) return;
    prefs->synthPort()->sendMIDI(msg);
}

} // namespace

// TODO(issue 4): skip while the active device is starting up, once ODSynth is there.
void markEdited() {}

bool midiOn() {
    return Context::hasCurrent() && Context::current().settings().boolForKey("OD_midiOn");
}

// TODO(issue 4): the active ODSynth's sysexID.
std::uint8_t sysexID() {
    return 0;
}

void sendProgramChange(std::uint8_t program) {
    send(RMIDIMsg::programChange(program));
}

void sendControl(std::uint8_t controller, std::uint8_t value) {
    send(RMIDIMsg::controlValue(controller, value));
}

void sendRaw(const std::vector<std::uint8_t>& bytes) {
    if (!bytes.empty()) send(RMIDIMsg::rawData(bytes));
}

void sendNote(std::uint8_t note, std::uint8_t velocity, std::uint16_t durationMs) {
    send(RMIDIMsg::noteVelocityDuration(note, velocity, durationMs));
}

} // namespace ondrelle::activedevice

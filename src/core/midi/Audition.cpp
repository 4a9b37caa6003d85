/*
 * Sends MIDI messages to the synth port of the current context's active device. The composite
 * methods return early without a port and pass their messages to send, which checks the MIDI
 * switch and looks the port up again. Order matters: a bank's initialization goes before its bank
 * select, and the bank select before the program change.
 */
#include "midi/Audition.h"

#include "midi/GlobalPrefs.h"
#include "midi/RMIDI.h"
#include "midi/SynthPrefs.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

namespace ondrelle {

std::shared_ptr<RMIDIEndpoint> Audition::activeSynthPort() {
    SynthPrefs* prefs = Context::current().instance<GlobalPrefs>().synthPrefs();
    return prefs ? prefs->synthPort() : nullptr;
}

bool Audition::send(const RMIDIMsg& msg) {
    if (!Context::current().settings().boolForKey(keys::midiOn)) return false;
    auto port = activeSynthPort();
    return port && port->sendMIDI(msg);
}

void Audition::sendBankSelect(int msb, int lsb) {
    if (!activeSynthPort()) return;
    // Controllers 0 and 32 are the two halves of a MIDI bank select. An unset half is left out:
    // with msb unset and lsb 5, just controller 32 with value 5 goes out.
    if (msb != kUnsetByte) send(RMIDIMsg::controlValue(0, msb));
    if (lsb != kUnsetByte) send(RMIDIMsg::controlValue(32, lsb));
}

void Audition::sendPatch(int msb, int lsb, int program) {
    if (!activeSynthPort()) return;
    // A MIDI receiver applies a bank select at the next program change, so this has to come first.
    sendBankSelect(msb, lsb);
    send(RMIDIMsg::programChange(program));
}

void Audition::sendNote(int note) {
    if (!activeSynthPort()) return;
    send(RMIDIMsg::noteVelocityDuration(note, 127, 10));
}

void Audition::sendBlock(std::span<const BlockMessage> messages) {
    if (!activeSynthPort()) return;
    for (const BlockMessage& m : messages) {
        switch (m.kind) {
        // A message with an unset field is skipped, and the rest of the block still goes out.
        case BlockMessage::Kind::ProgramChange:
            if (m.number != kUnset) send(RMIDIMsg::programChange(m.number));
            break;
        case BlockMessage::Kind::ControlChange:
            if (m.number != kUnset && m.value != kUnset) send(RMIDIMsg::controlValue(m.number, m.value));
            break;
        case BlockMessage::Kind::SystemExclusive:
            if (!m.bytes.empty()) send(RMIDIMsg::rawData(m.bytes));
            break;
        }
    }
}

void Audition::sendBank(std::span<const BlockMessage> initialization, int msb, int lsb) {
    sendBlock(initialization);
    sendBankSelect(msb, lsb);
}

} // namespace ondrelle

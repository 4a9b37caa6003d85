/*
 * Connects the model to the current application context: the active synth and its edited flag,
 * MIDI output, notifications, alerts and window ports. The queries answer null, false or nothing
 * when what they need is absent. Outgoing messages pass through one local send, which checks the
 * MIDI switch and the port.
 */
#include "model/ModelEnvironment.h"

#include <typeinfo>

#include "midi/GlobalPrefs.h"
#include "midi/RMIDIEndpoint.h"
#include "midi/RMIDIMsg.h"
#include "midi/SynthPrefs.h"
#include "model/ModelPorts.h"
#include "model/ODSynth.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

namespace ondrelle::model_env {

ODSynth* activeSynth() {
    if (!Context::hasCurrent()) return nullptr;
    // The cast gives null when the active device is of another kind, so callers have one case to
    // test.
    return dynamic_cast<ODSynth*>(GlobalPrefs::sharedInstance().activeSynth());
}

bool activeSynthStartingUp() {
    ODSynth* synth = activeSynth();
    return synth && synth->startingUp();
}

void setActiveSynthDirty() {
    if (!Context::hasCurrent()) return;
    if (SynthPrefs* prefs = GlobalPrefs::sharedInstance().synthPrefs()) prefs->setSynthDirty(true);
}

// Given a context and synth preferences, the flag is set unless an ODSynth is active and still
// starting up; having no active device does not prevent it.
void markEdited() {
    // activeSynthStartingUp, then setActiveSynthDirty, with one look-up of the preferences: this
    // runs for every change of the model.
    if (!Context::hasCurrent()) return;
    GlobalPrefs& prefs = GlobalPrefs::sharedInstance();
    SynthPrefs* synthPrefs = prefs.synthPrefs();
    if (!synthPrefs) return;
    // ODSynth is final, so comparing the exact type is the cast (without its cost).
    if (MidiDevice* active = prefs.activeSynth();
        active && typeid(*active) == typeid(ODSynth) && static_cast<ODSynth*>(active)->startingUp())
        return;
    synthPrefs->setSynthDirty(true);
}

std::optional<std::int64_t> synthPortDeviceID(const ODSynth& synth) {
    // No port gives an empty optional, which stays distinct from any device ID.
    const auto& port = synth.prefs().synthPort();
    if (!port) return std::nullopt;
    return port->deviceID();
}

bool midiOn() {
    return Context::hasCurrent() && Context::current().settings().boolForKey(keys::midiOn);
}

namespace {
void send(const RMIDIMsg& msg) {
    // Comes first because midiOn also establishes that a context exists before the preferences are
    // read.
    if (!midiOn()) return;
    SynthPrefs* prefs = GlobalPrefs::sharedInstance().synthPrefs();
    if (!prefs || !prefs->synthPort()) return;
    prefs->synthPort()->sendMIDI(msg);
}
} // namespace

void sendControl(int controller, int value) {
    // The channel is read from the current context before send checks anything, so a context must
    // exist when this is called.
    send(RMIDIMsg::controlValue(Context::current().instance<RMIDIThreadState>().channel, controller & 0xFF,
                                value & 0xFF));
}

void sendProgram(int program) {
    send(RMIDIMsg::programChange(Context::current().instance<RMIDIThreadState>().channel, program & 0xFF));
}

void post(std::string_view name, const void* object) {
    if (Context::hasCurrent()) Context::current().notifications().post(name, object);
}

void alert1(const std::string& message, const std::string& info) {
    if (Context::hasCurrent()) Context::current().ui().alert1(message, info);
}

WindowPorts* windowPorts() {
    return Context::hasCurrent() ? Context::current().windowPorts() : nullptr;
}

ODConsistencyChecker* consistencyChecker() {
    if (!Context::hasCurrent()) return nullptr;
    // ModelPorts may not be present in the context; that case answers null, like having no
    // context.
    auto* ports = Context::current().find<ModelPorts>();
    return ports ? ports->consistencyChecker() : nullptr;
}

} // namespace ondrelle::model_env

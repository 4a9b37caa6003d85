/*
 * Keeps a context's MIDI choices in memory, loads them from the settings and writes them back when
 * something changed. The keyboard is held twice, as an endpoint and as a unique ID; the ID
 * outlives setup changes and is what gets stored. The active device and its settings are set and
 * cleared together, and synthPortChanged follows to publish whether a synth port is chosen.
 */
#include "midi/GlobalPrefs.h"

#include "midi/MidiDevice.h"
#include "midi/RMIDI.h"
#include "midi/SynthPrefs.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

#include <algorithm>

namespace ondrelle {

GlobalPrefs::GlobalPrefs(Context& context)
    : context_(context) {
    read();
    // Endpoint objects are replaced at every setup change; find ours again even when no MIDI
    // tab is open to do it.
    setupChanged_ =
        context_.notifications().addObserver(notifications::rmidiSetupChanged, [this](const Notification&) {
            restoreEndpoints();
            if (synthPrefs_) synthPrefs_->restoreEndpoints();
        });
}

GlobalPrefs::~GlobalPrefs() {
    if (changed_) save();
}

// Zero stands for "not stored" in the numeric values, so a missing or zero entry leaves the member
// as it is: a stored tempo of 0 keeps the default 1.0.
void GlobalPrefs::read() {
    const Value od = context_.settings().dictionaryForKey(keys::globalMidi);
    if (od.isDict()) {
        if (auto t = od.integerForKey("transpose"); t != 0)
            transposition_ =
                static_cast<int>(std::clamp<std::int64_t>(t, -kTranspositionRange, kTranspositionRange));
        if (float t = od.floatForKey("tempo"); t != 0.0f) tempo_ = t;
        if (auto a = static_cast<int>(od.integerForKey("auditionSwitch")); a != 0) auditionSwitch_ = a;
        if (std::int32_t kbd = od.SInt32ForKey("kbd"); kbd != 0) {
            kbdUID_ = kbd;
            keyboardPort_ = context_.instance<RMIDI>().sourceForUID(kbd);
        }
        // The bytes are taken when their count matches the array exactly; otherwise the present
        // options stay.
        if (const Value* e = od.find("exportPrefs"); e && e->isData() && e->asData().size() == export_.size())
            std::copy(e->asData().begin(), e->asData().end(), export_.begin());
    }
    changed_ = false;
}

void GlobalPrefs::save() {
    Value od{Value::Dict{}};
    // A keyboard that is chosen but absent right now keeps its route (its ID is still known).
    if (kbdUID_ != 0) od.setSInt32ForKey(kbdUID_, "kbd");
    od.setIntForKey(transposition_, "transpose");
    od.setIntForKey(auditionSwitch_, "auditionSwitch");
    od.setFloatForKey(tempo_, "tempo");
    od["exportPrefs"] = Value(Value::Data(export_.begin(), export_.end()));
    context_.settings().setObject(keys::globalMidi, std::move(od));
    context_.settings().synchronize();
    changed_ = false;
}

void GlobalPrefs::setKeyboardPort(std::shared_ptr<RMIDIEndpoint> endpoint) {
    const std::int32_t uid = endpoint ? endpoint->uid() : 0;
    // The ID is compared too, because an absent keyboard has a null endpoint with a nonzero ID.
    // Choosing "none" then passes null again, and the ID going to 0 is what marks the change.
    if (endpoint != keyboardPort_ || uid != kbdUID_) changed_ = true;
    keyboardPort_ = std::move(endpoint);
    kbdUID_ = uid;
}

void GlobalPrefs::setTransposition(int octaves) {
    // Clamping comes before the comparison, so asking for 9 when the value is already 4 does not
    // mark the settings as changed.
    octaves = std::clamp(octaves, -kTranspositionRange, kTranspositionRange);
    if (octaves != transposition_) changed_ = true;
    transposition_ = octaves;
}

void GlobalPrefs::setAuditionSwitch(int on) {
    if (on != auditionSwitch_) changed_ = true;
    auditionSwitch_ = on;
}

void GlobalPrefs::setTempo(float tempo) {
    if (tempo != tempo_) changed_ = true;
    tempo_ = tempo;
}

void GlobalPrefs::setActiveSynth(MidiDevice* synth) {
    if (synth && synth == activeSynth_) return;
    // Null asks the provider for the current document's device. The result may be the device that
    // is already active, hence the second comparison.
    if (!synth && currentDevice_) synth = currentDevice_();
    if (synth == activeSynth_) return;
    // The active device belongs to this context (so it is forgotten here when it goes).
    if (synth && !synth->context()) synth->setContext(&context_);
    activeSynth_ = synth;
    synthPrefs_ = synth ? &synth->devicePrefs() : nullptr;
    // Its endpoint may be of an earlier setup when the device was not active at the change.
    if (synthPrefs_ && synthPrefs_->synthPort() && synthPrefs_->synthPort()->isStale())
        synthPrefs_->restoreEndpoints();
    synthPortChanged();
}

void GlobalPrefs::forgetDevice(const MidiDevice* synth) {
    // The device may be in its destructor, so its address is compared and nothing is called on it.
    if (synth != activeSynth_ || !synth) return;
    activeSynth_ = nullptr;
    synthPrefs_ = nullptr;
    synthPortChanged();
}

void GlobalPrefs::synthPortChanged() {
    // The flag is stored in the shared thread state, so a reader there does not have to follow
    // synthPrefs_.
    context_.instance<RMIDIThreadState>().synthPortChosen.store(synthPrefs_ &&
                                                                synthPrefs_->synthPort() != nullptr);
}

void GlobalPrefs::restoreEndpoints() {
    // kbdUID_ stays as it is whatever the lookup returns, so a keyboard that is absent now can be
    // found at a later setup change.
    if (kbdUID_ == 0) return;
    if (auto* midi = context_.find<RMIDI>()) keyboardPort_ = midi->sourceForUID(kbdUID_);
}

} // namespace ondrelle

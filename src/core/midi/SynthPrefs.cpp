/*
 * Keeps one device's remembered values in memory and moves them to and from the settings
 * dictionary under the device's model name. The settings, the MIDI client and the GlobalPrefs are
 * reached through the context of synth_; without a context, reads, saves and port notifications
 * are skipped. The setters of stored values note a change in changed_, which releaseSettings()
 * turns into a save. While these settings are the active ones, a new synth port is also reported
 * to GlobalPrefs.
 */
#include "midi/SynthPrefs.h"

#include "midi/GlobalPrefs.h"
#include "midi/MidiDevice.h"
#include "midi/RMIDI.h"
#include "ui/Context.h"
#include "util/SettingsKeys.h"

namespace ondrelle {

SynthPrefs::SynthPrefs() = default;
SynthPrefs::SynthPrefs(MidiDevice& synth) {
    defaultPrefsFor(&synth);
}
// The lookup goes through synth_, so a device set here must still be alive when its settings are
// destroyed.
SynthPrefs::~SynthPrefs() {
    // Settings that go while they are the active ones must not be left behind as such.
    if (auto* global = globalPrefs(); global && global->synthPrefs() == this)
        global->forgetDevice(global->activeSynth());
}

Context* SynthPrefs::context() const {
    return synth_ ? synth_->context() : nullptr;
}

GlobalPrefs* SynthPrefs::globalPrefs() const {
    Context* c = context();
    return c ? c->find<GlobalPrefs>() : nullptr;
}

void SynthPrefs::defaultPrefsFor(MidiDevice* synth) {
    synth_ = synth;
}

void SynthPrefs::readPrefsFor(MidiDevice* synth) {
    synth_ = synth;
    const std::string model = synth ? synth->deviceModelName() : std::string();
    if (Context* c = context(); c && !model.empty()) {
        const Value synths = c->settings().dictionaryForKey(keys::synths);
        if (const Value* entry = synths.find(model); entry && entry->isDict()) {
            if (auto v = static_cast<int>(entry->integerForKey("tab")); v != 0) lastTab_ = v;
            if (auto v = static_cast<int>(entry->integerForKey("odDrumChSet")); v != 0) drumChSet_ = v;
            if (auto v = entry->UIntForKey("modeseq"); v != 0) modeSeq_ = v;
            if (auto v = entry->UIntForKey("csetseq"); v != 0) cSetSeq_ = v;
            // Unlike the values above, the port is taken as stored, 0 included. The ID is kept
            // even when no destination has it at the moment.
            synUID_ = entry->SInt32ForKey("port");
            synthPort_ = synUID_ != 0 ? c->instance<RMIDI>().destinationForUID(synUID_) : nullptr;
            if (auto* global = c->find<GlobalPrefs>(); global && global->synthPrefs() == this)
                global->synthPortChanged();
        }
    }
    changed_ = false;
}

void SynthPrefs::save() {
    const std::string model = synth_ ? synth_->deviceModelName() : std::string();
    Context* c = context();
    if (model.empty() || !c) return;
    Settings& settings = c->settings();
    Value synths = settings.dictionaryForKey(keys::synths);
    if (!synths.isDict()) synths = Value(Value::Dict{});
    Value entry =
        synths.find(model) && synths.find(model)->isDict() ? *synths.find(model) : Value(Value::Dict{});
    entry.setIntForKey(lastTab_, "tab");
    entry.setIntForKey(drumChSet_, "odDrumChSet");
    entry.setUIntForKey(modeSeq_, "modeseq");
    entry.setUIntForKey(cSetSeq_, "csetseq");
    // With no endpoint resolved the key is not written, so the entry, a copy of the stored one,
    // keeps the port it had.
    if (synthPort_) entry.setSInt32ForKey(synUID_, "port");
    synths[model] = std::move(entry);
    settings.setObject(keys::synths, std::move(synths));
    settings.synchronize();
    changed_ = false;
}

void SynthPrefs::releaseSettings() {
    if (changed_) save();
}

void SynthPrefs::setSynthPort(std::shared_ptr<RMIDIEndpoint> endpoint) {
    if (endpoint == synthPort_) return;
    Context* c = context();
    // The flush has to come before the assignment below, while synthPort_ still holds the old
    // destination. A stale endpoint is not flushed.
    if (synthPort_ && !synthPort_->isStale() && c)
        if (auto* midi = c->find<RMIDI>()) midi->flushOutput(*synthPort_);
    synthPort_ = std::move(endpoint);
    synUID_ = synthPort_ ? synthPort_->uid() : 0;
    markChanged();
    if (auto* global = globalPrefs(); global && global->synthPrefs() == this) global->synthPortChanged();
}

void SynthPrefs::setLastTab(int tab) {
    if (tab != lastTab_) markChanged();
    lastTab_ = tab;
}

void SynthPrefs::setDrumChSet(int set) {
    if (set != drumChSet_) markChanged();
    drumChSet_ = set;
}

void SynthPrefs::setModeSeq(std::uint32_t seq) {
    if (seq != modeSeq_) markChanged();
    modeSeq_ = seq;
}

void SynthPrefs::setCSetSeq(std::uint32_t seq) {
    if (seq != cSetSeq_) markChanged();
    cSetSeq_ = seq;
}

void SynthPrefs::setSynthDirty(bool dirty) {
    synthDirty_ = dirty;
    if (synth_)
        if (MidiDeviceDocument* doc = synth_->deviceDocument()) doc->synthDirtyChanged(dirty);
}

// synUID_ stays as it is, so a destination missing from this setup can be found after a later
// change. Nothing is marked changed, because the stored values are the same. After
// setSynthPort(nullptr) the ID is 0 and there is nothing to look for.
void SynthPrefs::restoreEndpoints() {
    Context* c = context();
    if (synUID_ == 0 || !c) return;
    if (auto* midi = c->find<RMIDI>()) synthPort_ = midi->destinationForUID(synUID_);
    if (auto* global = c->find<GlobalPrefs>(); global && global->synthPrefs() == this)
        global->synthPortChanged();
}

} // namespace ondrelle

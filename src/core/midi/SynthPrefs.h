#pragma once
#include <cstdint>
#include <memory>

namespace ondrelle {

class Context;
class GlobalPrefs;
class MidiDevice;
class RMIDIEndpoint;

/// The settings of one device: the destination that reaches it (the synth port) and a few
/// remembered values of its windows. Stored under "Synths" by model name, so devices with one
/// model name share them. They are read and stored through the device's context: the settings of
/// a detached device (one without a context) stay in memory.
class SynthPrefs {
public:
    SynthPrefs();
    /// Defaults for the device (`defaultPrefsFor`).
    explicit SynthPrefs(MidiDevice& synth);
    ~SynthPrefs();
    SynthPrefs(const SynthPrefs&) = delete;
    SynthPrefs& operator=(const SynthPrefs&) = delete;

    void defaultPrefsFor(MidiDevice* synth);
    /// Reads the stored values of the device's model; a stored 0 leaves the default.
    void readPrefsFor(MidiDevice* synth);
    /// Stores the values under the model name (nothing for an empty model name) and writes the
    /// settings file; keys of the entry not written here are kept.
    void save();
    /// Saves when a value changed since the last save (the device calls this when it goes).
    void releaseSettings();

    [[nodiscard]] const std::shared_ptr<RMIDIEndpoint>& synthPort() const { return synthPort_; }
    /// Flushes the old destination's pending output when the endpoint differs, then stores it.
    void setSynthPort(std::shared_ptr<RMIDIEndpoint> endpoint);
    [[nodiscard]] int lastTab() const { return lastTab_; }
    void setLastTab(int tab);
    [[nodiscard]] int drumChSet() const { return drumChSet_; }
    void setDrumChSet(int set);
    [[nodiscard]] std::uint32_t modeSeq() const { return modeSeq_; }
    void setModeSeq(std::uint32_t seq);
    [[nodiscard]] std::uint32_t cSetSeq() const { return cSetSeq_; }
    void setCSetSeq(std::uint32_t seq);
    [[nodiscard]] MidiDevice* synth() const { return synth_; }
    [[nodiscard]] std::int32_t synUID() const { return synUID_; }
    [[nodiscard]] bool changed() const { return changed_; }

    [[nodiscard]] bool synthDirty() const { return synthDirty_; }
    /// Stores the flag and tells the device's document it was edited (true) or is clean (false).
    void setSynthDirty(bool dirty);

    /// Finds the synth port again by its unique ID (after a setup change).
    void restoreEndpoints();

private:
    void markChanged() { changed_ = true; }
    /// The device's context, or nullptr (no device, or a detached one).
    [[nodiscard]] Context* context() const;
    [[nodiscard]] GlobalPrefs* globalPrefs() const;
    std::shared_ptr<RMIDIEndpoint> synthPort_;
    int lastTab_ = 0; // the Banks tab
    int drumChSet_ = 0;
    std::uint32_t modeSeq_ = 1;
    std::uint32_t cSetSeq_ = 1;
    bool synthDirty_ = false;
    bool changed_ = false;
    MidiDevice* synth_ = nullptr;
    std::int32_t synUID_ = 0;
};

} // namespace ondrelle

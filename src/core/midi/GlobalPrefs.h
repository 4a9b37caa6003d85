#pragma once
#include "util/NotificationCenter.h"

#include <array>
#include <cstdint>
#include <functional>
#include <memory>

namespace ondrelle {

class Context;
class MidiDevice;
class RMIDIEndpoint;
class SynthPrefs;

/// The context's MIDI settings: the keyboard source, the audition options and the active device
/// (the one whose window was last made main) with its settings. Stored under "OD". Reached
/// through the context (`context.instance<GlobalPrefs>()`).
class GlobalPrefs {
public:
    using ExportBytes = std::array<std::uint8_t, 16>;

    /// Reads the stored values (`read`).
    explicit GlobalPrefs(Context& context);
    /// Saves when a value changed.
    ~GlobalPrefs();
    GlobalPrefs(const GlobalPrefs&) = delete;
    GlobalPrefs& operator=(const GlobalPrefs&) = delete;

    void read();
    /// Replaces the stored "OD" dictionary and writes the settings file.
    void save();
    void setDirty() { changed_ = true; }
    /// Called at start-up; the reading already happened when the instance was made.
    void startup() {}
    [[nodiscard]] bool changed() const { return changed_; }

    [[nodiscard]] const std::shared_ptr<RMIDIEndpoint>& keyboardPort() const { return keyboardPort_; }
    void setKeyboardPort(std::shared_ptr<RMIDIEndpoint> endpoint);
    [[nodiscard]] std::int32_t kbdUID() const { return kbdUID_; }

    /// Audition transposition, in octaves, from -kTranspositionRange to kTranspositionRange: at
    /// either end a tune within an octave of middle C (notes 48-72) stays inside 0-120, so it
    /// stays audible whatever the control shows.
    static constexpr int kTranspositionRange = 4;
    [[nodiscard]] int transposition() const { return transposition_; }
    /// Values beyond the range are taken as its nearest end.
    void setTransposition(int octaves);
    [[nodiscard]] int auditionSwitch() const { return auditionSwitch_; }
    void setAuditionSwitch(int on);
    [[nodiscard]] float tempo() const { return tempo_; }
    void setTempo(float tempo);

    [[nodiscard]] MidiDevice* activeSynth() const { return activeSynth_; }
    /// Makes the device (with its settings) active; with none, the device of the current
    /// document, or none when there is no document. The active device is the one of the window
    /// in front (menus, the MIDI settings and the audition follow it); a device acts on itself
    /// whether it is active or not. A device without a context is given this one.
    void setActiveSynth(MidiDevice* synth);
    /// The active device's settings, or null.
    [[nodiscard]] SynthPrefs* synthPrefs() const { return synthPrefs_; }
    /// The one-byte options of the copy sheet, changed in place.
    [[nodiscard]] ExportBytes& exportArr() { return export_; }

    /// Finds the keyboard again by its unique ID (after a setup change).
    void restoreEndpoints();

    /// How the application layer says which device belongs to the current document.
    void setCurrentDocumentDevice(std::function<MidiDevice*()> provider) {
        currentDevice_ = std::move(provider);
    }
    /// A device that goes away is no longer active (called by `MidiDevice`'s destructor).
    void forgetDevice(const MidiDevice* synth);
    /// Keeps the input read procedure's view of "a synth port is chosen" current.
    void synthPortChanged();

private:
    Context& context_;
    std::shared_ptr<RMIDIEndpoint> keyboardPort_;
    float tempo_ = 1.0f;
    int transposition_ = 0;
    int auditionSwitch_ = 0;
    MidiDevice* activeSynth_ = nullptr;
    std::int32_t kbdUID_ = 0;
    bool changed_ = false;
    SynthPrefs* synthPrefs_ = nullptr;
    ExportBytes export_{};
    std::function<MidiDevice*()> currentDevice_;
    NotificationCenter::Subscription setupChanged_;
};

} // namespace ondrelle

#pragma once
#include <cstdint>
#include <string>

namespace ondrelle {

class Context;
class RMIDIMsg;
class SynthPrefs;

/// What the MIDI settings need of a device's document: being told that the device was edited
/// (true) or is clean again (false).
class MidiDeviceDocument {
public:
    virtual ~MidiDeviceDocument() = default;
    virtual void synthDirtyChanged(bool dirty) = 0;
};

/// The narrow view of a device (`ODSynth`) that the MIDI layer uses: its model name (the key of
/// its stored settings), its settings, its document and the context it lives in. The device owns
/// its `SynthPrefs`.
///
/// The context (not owned) is given by whoever makes the device part of the program (its
/// document, a test); a detached device has none: its settings are then neither read nor
/// stored and nothing is sent.
///
/// A device that goes away while it is `GlobalPrefs`'s active device is forgotten there by this
/// base's destructor, so no dangling active device remains. Because the settings are saved under
/// the device's model name, the device calls `prefs.releaseSettings()` in its own destructor
/// (while the model name can still be asked for); `SynthPrefs` cannot do that itself.
class MidiDevice {
public:
    MidiDevice() = default;
    virtual ~MidiDevice();
    MidiDevice(const MidiDevice&) = delete;
    MidiDevice& operator=(const MidiDevice&) = delete;

    /// The model name; the settings of all devices with one model name are shared.
    [[nodiscard]] virtual std::string deviceModelName() const = 0;
    [[nodiscard]] virtual SynthPrefs& devicePrefs() = 0;
    /// The owning document, or nullptr (a device being built has none yet).
    [[nodiscard]] virtual MidiDeviceDocument* deviceDocument() const = 0;
    /// The byte put at the device-ID position of its system-exclusive messages.
    [[nodiscard]] virtual std::uint8_t deviceSysexID() const { return 0; }

    /// The context the device lives in, or nullptr for a detached device.
    [[nodiscard]] Context* context() const { return context_; }
    void setContext(Context* context) { context_ = context; }

    /// Whether MIDI output is on (the setting OD_midiOn); false without a context.
    [[nodiscard]] bool midiOn() const;
    /// Sends the message to the device's synth port while MIDI output is on; false when nothing
    /// was sent (no context, output off, no port).
    bool sendMIDI(const RMIDIMsg& msg);
    /// The channel (0-15) the program sends channel messages on; 0 for a detached device.
    [[nodiscard]] int midiChannel() const;

private:
    Context* context_ = nullptr;
};

} // namespace ondrelle

#pragma once
#include <string>

namespace ondrelle {

class SynthPrefs;

/// What the MIDI settings need of a device's document: being told that the device was edited
/// (true) or is clean again (false).
class MidiDeviceDocument {
public:
    virtual ~MidiDeviceDocument() = default;
    virtual void synthDirtyChanged(bool dirty) = 0;
};

/// The narrow view of a device (`ODSynth`) that the MIDI layer uses: its model name (the key of
/// its stored settings), its settings and its document. The device owns its `SynthPrefs`.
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
};

} // namespace ondrelle

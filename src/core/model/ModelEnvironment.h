#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ondrelle {

class ODConsistencyChecker;
class ODSynth;
class WindowPorts;

/// What the model's operations reach through the current context: the active device, edit
/// marking, MIDI output and the notification centre. Kept in one place so the model's classes
/// stay free of the MIDI layer's details.
namespace model_env {

/// The active device (GlobalPrefs' activeSynth), or nullptr.
[[nodiscard]] ODSynth* activeSynth();
/// Whether there is an active device and it is starting up.
[[nodiscard]] bool activeSynthStartingUp();
/// Marks the active device's document edited, unless the active device is starting up.
void markEdited();
/// Marks the active device's document edited, whatever its state.
void setActiveSynthDirty();
/// The device ID of the synth port routed for `synth`, when it has one.
[[nodiscard]] std::optional<std::int64_t> synthPortDeviceID(const ODSynth& synth);
/// The setting OD_midiOn.
[[nodiscard]] bool midiOn();
/// A control change / program change to the active device's synth port (nothing without one).
void sendControl(int controller, int value);
void sendProgram(int program);
/// Posts a notification through the current context's centre.
void post(std::string_view name, const void* object);
/// The one-button alert.
void alert1(const std::string& message, const std::string& info);
/// The front end's window ports, or nullptr (no context, or none installed).
[[nodiscard]] WindowPorts* windowPorts();
/// The installed consistency checker, or nullptr.
[[nodiscard]] ODConsistencyChecker* consistencyChecker();

} // namespace model_env
} // namespace ondrelle

#pragma once
#include "model/ModelEnvironment.h"

#include <cstdint>
#include <vector>

namespace ondrelle::activedevice {

/// Marks the active device's document edited, unless the active device is starting up.
inline void markEdited() {
    model_env::markEdited();
}
/// Whether MIDI output is switched on (the setting OD_midiOn).
[[nodiscard]] inline bool midiOn() {
    return model_env::midiOn();
}

/// The system-exclusive ID of the active device (0 without one).
[[nodiscard]] std::uint8_t sysexID();

/// Audition sends to the active device's synth port, on the program-wide channel, each as its own
/// packet list going out at once. Nothing is sent while MIDI output is off or without a port.
inline void sendProgramChange(std::uint8_t program) {
    model_env::sendProgram(program);
}
inline void sendControl(std::uint8_t controller, std::uint8_t value) {
    model_env::sendControl(controller, value);
}
/// The bytes unchanged, however long.
void sendRaw(const std::vector<std::uint8_t>& bytes);
/// A note-on, and its note-off `durationMs` later.
void sendNote(std::uint8_t note, std::uint8_t velocity, std::uint16_t durationMs);

} // namespace ondrelle::activedevice

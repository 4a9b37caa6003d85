#pragma once
#include <cstdint>
#include <vector>

namespace ondrelle::activedevice {

/// Marks the active device's document edited (`setSynthDirty` true on its settings), unless the
/// active device is starting up or there is none. Model operations that change a device call it.
void markEdited();

/// Whether MIDI output is switched on (the setting OD_midiOn).
[[nodiscard]] bool midiOn();

/// The system-exclusive ID of the active device (0 without one).
[[nodiscard]] std::uint8_t sysexID();

/// Audition sends to the active device's synth port, on the program-wide channel, each as its own
/// packet list going out at once. Nothing is sent while MIDI output is off or without a port.
void sendProgramChange(std::uint8_t program);
void sendControl(std::uint8_t controller, std::uint8_t value);
void sendRaw(const std::vector<std::uint8_t>& bytes);
/// A note-on, and its note-off `durationMs` later.
void sendNote(std::uint8_t note, std::uint8_t velocity, std::uint16_t durationMs);

} // namespace ondrelle::activedevice

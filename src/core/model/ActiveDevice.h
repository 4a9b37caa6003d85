#pragma once
#include "model/ModelEnvironment.h"

#include <cstdint>
#include <vector>

namespace ondrelle::activedevice {

// What message records and notes need of the active device beyond the model environment.

/// The system-exclusive ID of the active device (0 without one).
[[nodiscard]] std::uint8_t sysexID();

/// The bytes unchanged, however long, to the active device's synth port at once. Nothing is sent
/// while MIDI output is off or without a port.
void sendRaw(const std::vector<std::uint8_t>& bytes);
/// A note-on, and its note-off `durationMs` later, likewise.
void sendNote(std::uint8_t note, std::uint8_t velocity, std::uint16_t durationMs);

} // namespace ondrelle::activedevice

#pragma once
#include "midi/RMIDIBackend.h"

#include <memory>
#include <string>

namespace ondrelle {

class Context;

/// Whether the ALSA sequencer device exists (the "auto" choice looks at this first).
[[nodiscard]] bool alsaSequencerPresent();

/// Opens an ALSA sequencer client with a queue for timestamped sends and a thread that reads
/// incoming MIDI and the system's port announcements. Null when the sequencer cannot be opened;
/// `whyNot` then says why.
[[nodiscard]] std::unique_ptr<RMIDIBackend>
openAlsaMidiBackend(Context& context, const std::string& clientName, std::string* whyNot = nullptr);

} // namespace ondrelle

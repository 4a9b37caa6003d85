#include "model/ActiveDevice.h"

#include "ui/Context.h"

namespace ondrelle::activedevice {

// TODO(issue 4): reach the active device through GlobalPrefs once the MIDI layer and ODSynth land.
void markEdited() {}

bool midiOn() {
    return Context::hasCurrent() && Context::current().settings().boolForKey("OD_midiOn");
}

std::uint8_t sysexID() {
    return 0;
}

void sendProgramChange(std::uint8_t) {}
void sendControl(std::uint8_t, std::uint8_t) {}
void sendRaw(const std::vector<std::uint8_t>&) {}
void sendNote(std::uint8_t, std::uint8_t, std::uint16_t) {}

} // namespace ondrelle::activedevice

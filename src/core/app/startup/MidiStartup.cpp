#include "app/StartupHooks.h"

namespace ondrelle {

// The subsystem's start-up steps; the MIDI layer (issue 3) sets startGlobalPrefs, openMidiPorts and
// saveGlobalPrefs here. Until it does, its hooks stay empty and AppDelegate skips them.
void addMidiStartup(StartupHooks&) {}

} // namespace ondrelle

#include "app/StartupHooks.h"

#include "midi/GlobalPrefs.h"
#include "midi/RMIDI.h"
#include "ui/Context.h"

namespace ondrelle {

// The MIDI layer's start-up steps: the application-wide MIDI settings (made and read on first
// use), the client's two ports, and saving the settings at termination.
void addMidiStartup(StartupHooks& hooks) {
    hooks.startGlobalPrefs = [](Context& c) { c.instance<GlobalPrefs>().startup(); };
    hooks.openMidiPorts = [](Context& c) {
        RMIDI& midi = c.instance<RMIDI>();
        (void)midi.portOut("synth");
        (void)midi.portIn("kbd");
    };
    hooks.saveGlobalPrefs = [](Context& c) { c.instance<GlobalPrefs>().save(); };
}

} // namespace ondrelle

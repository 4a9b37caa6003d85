#include "app/StartupHooks.h"

#include "midi/MIDIFilePlayer.h"
#include "ui/Context.h"

namespace ondrelle {

// The audition player is made here: it lists the audition folder (making it when missing),
// activates the stored audition file and starts observing "PlayMIDIFile" and "StopPlay".
void addAuditionStartup(StartupHooks& hooks) {
    hooks.startAuditionPlayer = [](Context& c) { c.instance<MIDIFilePlayer>().startup(); };
}

} // namespace ondrelle

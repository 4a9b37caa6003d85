#include "midi/Audition.h"

#include "midi/GlobalPrefs.h"
#include "midi/HostTime.h"
#include "midi/RMIDI.h"
#include "midi/SynthPrefs.h"
#include "ui/Context.h"

namespace ondrelle {

std::shared_ptr<RMIDIEndpoint> Audition::activeSynthPort(Context& context) {
    SynthPrefs* prefs = context.instance<GlobalPrefs>().synthPrefs();
    return prefs ? prefs->synthPort() : nullptr;
}

bool Audition::send(RMIDIEndpoint* destination, const RMIDIMsg& msg) {
    return destination && destination->sendMIDI(msg);
}

bool Audition::sendNote(RMIDIEndpoint* destination, int note) {
    RMIDI* client = destination ? destination->client() : nullptr;
    if (!client) return false;
    const int channel = client->threadState().channel.load();
    const std::uint64_t now = ODGetCurrentHostTime(client->context().clock());
    return send(destination, RMIDIMsg::noteVelocityDuration(channel, note, 127, 10, now));
}

} // namespace ondrelle

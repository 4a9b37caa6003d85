#include "midi/RMIDIBackend.h"

#include "midi/alsa/AlsaMIDIBackend.h"
#include "midi/jack/JackMIDIBackend.h"
#include "midi/virtual/VirtualMIDIStudio.h"
#include "ui/Context.h"
#include "util/Log.h"
#include "util/SettingsKeys.h"

namespace ondrelle {

std::int32_t RMIDIUniqueIDFor(std::string_view clientName, std::string_view portName) {
    // FNV-1a over "client\0port": stable across runs and builds.
    std::uint32_t h = 2166136261u;
    auto mix = [&h](std::string_view s) {
        for (unsigned char c : s) {
            h ^= c;
            h *= 16777619u;
        }
    };
    mix(clientName);
    mix(std::string_view("\0", 1));
    mix(portName);
    if (h == 0) h = 1;
    return static_cast<std::int32_t>(h);
}

std::unique_ptr<RMIDIBackend> openMIDIBackend(Context& context, const std::string& clientName) {
    std::string wanted = context.settings().stringForKey(keys::midiBackend);
    if (wanted.empty()) wanted = "auto";
    std::string why;
    if (wanted == "alsa" || (wanted == "auto" && alsaSequencerPresent())) {
        if (auto b = openAlsaMIDIBackend(context, clientName, &why)) return b;
        if (wanted == "alsa")
            ODLog("MIDI backend alsa is not available (" + why + "); using the virtual backend");
    }
    if (wanted == "jack" || wanted == "auto") {
        if (auto b = openJackMIDIBackend(context, clientName, {}, &why)) return b;
        if (wanted == "jack")
            ODLog("MIDI backend jack is not available (" + why + "); using the virtual backend");
    }
    if (wanted != "virtual" && wanted != "auto" && wanted != "alsa" && wanted != "jack")
        ODLog("Unknown MIDI backend \"" + wanted + "\"; using the virtual backend");
    return openVirtualMIDIBackend(context);
}

} // namespace ondrelle

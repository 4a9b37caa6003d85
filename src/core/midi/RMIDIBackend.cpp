/*
 * Derives endpoint IDs from names and picks the MIDI service to open. The opener tries the
 * candidates the setting allows, ALSA before JACK, returns the first that opens, and otherwise
 * ends at the virtual backend with a note saying why.
 */
#include "midi/RMIDIBackend.h"

#include "midi/alsa/AlsaMidiBackend.h"
#include "midi/jack/JackMidiBackend.h"
#include "midi/virtual/VirtualMidiStudio.h"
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
    // The zero byte keeps the boundary between the names in the hash, so "ab" with "c" is fed
    // differently from "a" with "bc". The length is given because a plain literal would be read as
    // empty.
    mix(std::string_view("\0", 1));
    mix(portName);
    if (h == 0) h = 1;
    return static_cast<std::int32_t>(h);
}

std::unique_ptr<RMIDIBackend> openMidiBackend(Context& context, const std::string& clientName,
                                              std::string* fallback) {
    std::string wanted = context.settings().stringForKey(keys::midiBackend);
    if (wanted.empty()) wanted = "auto";
    if (fallback) fallback->clear();
    std::string why;
    std::vector<std::string> reasons; // why "auto" found no service
    // Naming "alsa" skips the device test, so a failed opening supplies the reason.
    if (wanted == "alsa" || (wanted == "auto" && alsaSequencerPresent())) {
        if (auto b = openAlsaMidiBackend(context, clientName, &why)) return b;
        reasons.push_back(why);
    } else if (wanted == "auto") {
        reasons.emplace_back("no ALSA sequencer device");
    }
    if (wanted == "jack" || wanted == "auto") {
        if (auto b = openJackMidiBackend(context, clientName, {}, &why)) return b;
        reasons.push_back(why);
    }
    std::string note;
    if (wanted == "alsa" || wanted == "jack") {
        note = "MIDI backend " + wanted + " is not available (" + why + "); using the virtual backend";
        ODLog(note);
    } else if (wanted == "auto") {
        // Under "auto" both services have left one reason by now, ALSA's first and JACK's last.
        note = "no MIDI service answers (" + reasons.front() + "; " + reasons.back() +
               "); using the virtual backend";
    } else if (wanted != "virtual") {
        note = "Unknown MIDI backend \"" + wanted + "\"; using the virtual backend";
        ODLog(note);
    }
    if (fallback) *fallback = note;
    return openVirtualMidiBackend(context);
}

} // namespace ondrelle

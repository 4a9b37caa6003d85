#pragma once
// The generated MIDNAM document the benchmarks read: one mode on channels 1-16, one channel name
// set, `banks` banks (bank select MSB = bank / 128, LSB = bank % 128) each using its own list of
// 128 patches. Every `entityEvery`-th patch name holds an entity ("Patch 3-0 &amp; more"), as names
// like "Bass & Lead" do; the rest read "Patch 3-1 and more".
#include <string>

namespace ondrelle::bench {

inline std::string midnamDocument(int banks, int entityEvery = 16) {
    std::string s = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<MIDINameDocument>\n<Author>bench</Author>\n"
                    "<MasterDeviceNames>\n<Manufacturer>Bench</Manufacturer>\n<Model>Gen</Model>\n"
                    "<CustomDeviceMode Name=\"Mode\">\n<ChannelNameSetAssignments>\n";
    for (int c = 1; c <= 16; ++c)
        s += "<ChannelNameSetAssign Channel=\"" + std::to_string(c) + "\" NameSet=\"Set\"/>\n";
    s += "</ChannelNameSetAssignments>\n</CustomDeviceMode>\n<ChannelNameSet "
         "Name=\"Set\">\n<AvailableForChannels>\n";
    for (int c = 1; c <= 16; ++c)
        s += "<AvailableChannel Channel=\"" + std::to_string(c) + "\" Available=\"true\"/>\n";
    s += "</AvailableForChannels>\n";
    for (int b = 0; b < banks; ++b)
        s += "<PatchBank Name=\"Bank " + std::to_string(b) +
             "\">\n<MIDICommands>\n<ControlChange Control=\"0\" Value=\"" + std::to_string(b / 128) +
             "\"/>\n<ControlChange Control=\"32\" Value=\"" + std::to_string(b % 128) +
             "\"/>\n</MIDICommands>\n<UsesPatchNameList Name=\"List " + std::to_string(b) +
             "\"/>\n</PatchBank>\n";
    s += "</ChannelNameSet>\n";
    for (int b = 0; b < banks; ++b) {
        s += "<PatchNameList Name=\"List " + std::to_string(b) + "\">\n";
        for (int p = 0; p < 128; ++p)
            s += "<Patch Number=\"" + std::to_string(p + 1) + "\" Name=\"Patch " + std::to_string(b) + "-" +
                 std::to_string(p) + (p % entityEvery == 0 ? " &amp; more" : " and more") +
                 "\" ProgramChange=\"" + std::to_string(p) + "\"/>\n";
        s += "</PatchNameList>\n";
    }
    return s + "</MasterDeviceNames>\n</MIDINameDocument>\n";
}

} // namespace ondrelle::bench

#pragma once
#include "TestEnvironment.h"
#include "midi/GlobalPrefs.h"
#include "midnam/MidnamReader.h"
#include "model/ODSynth.h"
#include "util/FileUtil.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace ondrelle::test {

inline std::string fixturePath(const std::string& name) {
    return std::string(OD_FIXTURES_DIR) + "/midnam/" + name;
}

inline std::string fixtureText(const std::string& name) {
    auto bytes = readFileBytes(fixturePath(name));
    // A missing fixture fails the test without stopping it, and the caller gets empty text.
    EXPECT_TRUE(bytes.has_value()) << name;
    return bytes.value_or(std::string());
}

/// A device read from MIDNAM text and made the active device, as a document does it.
struct ReadDevice {
    std::unique_ptr<ODSynth> synth = std::make_unique<ODSynth>();
    bool ok = false;

    explicit ReadDevice(std::string_view text, bool postProcess = true, MidnamReader::Options options = {}) {
        Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
        // As a document reads: alerts and note list numbers through the current context.
        if (!options.context) options.context = &Context::current();
        ok = parseMidnamData(*synth, text, options, "test.midnam");
        if (postProcess) synth->postProcessFile(true);
        synth->setStartingUp(false);
    }
    ODSynth* operator->() { return synth.get(); }
    ODSynth& operator*() { return *synth; }
};

/// A MIDNAM document around a body placed inside MasterDeviceNames.
inline std::string masterDocument(const std::string& body) {
    return "<?xml version=\"1.0\"?>\n<MIDINameDocument><Author>t</Author><MasterDeviceNames>"
           "<Manufacturer>M</Manufacturer><Model>X</Model>" +
           body + "</MasterDeviceNames></MIDINameDocument>";
}

/// A mode naming one set on all channels, and that set holding the given banks.
inline std::string oneSetDocument(const std::string& banks, const std::string& after = "") {
    std::string assigns;
    std::string avail;
    // Channels are numbered 1 to 16 here, not from 0. The text in after follows the name set but
    // stays inside MasterDeviceNames.
    for (int c = 1; c <= 16; ++c) {
        assigns += "<ChannelNameSetAssign Channel=\"" + std::to_string(c) + "\" NameSet=\"S\"/>";
        avail += "<AvailableChannel Channel=\"" + std::to_string(c) + "\" Available=\"true\"/>";
    }
    return masterDocument("<CustomDeviceMode Name=\"M1\"><ChannelNameSetAssignments>" + assigns +
                          "</ChannelNameSetAssignments></CustomDeviceMode><ChannelNameSet Name=\"S\">"
                          "<AvailableForChannels>" +
                          avail + "</AvailableForChannels>" + banks + "</ChannelNameSet>" + after);
}

} // namespace ondrelle::test

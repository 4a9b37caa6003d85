// ondrelle-cli midi list / send, against the virtual backend and a private JACK server.
#include "CliMain.h"
#include "CliTestSupport.h"
#include "JackTestServer.h"
#include "TestEnvironment.h"
#include "midi/RMIDIBackend.h"
#include "midi/alsa/AlsaMidiBackend.h"
#include "util/Log.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ondrelle;
using namespace std::chrono_literals;

namespace {

using MidiRun = clitest::CliResult;
// Takes the arguments by value, so the braced lists in the tests can be moved on without another
// copy.
clitest::CliResult cli(std::vector<std::string> args) {
    return clitest::run(std::move(args));
}

TEST(CliMidi, BadUsageAndMissingDestinationsAreReported) {
    fakes::TempHome home;
    // Chosen through --set ahead of the command, so the results don't depend on the MIDI services
    // of the machine.
    const std::string virt = "OD_midiBackend=virtual";
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    // Code 2 is for a command that is malformed, 1 for a sound one that cannot be carried out. The
    // order of checks shows as well: "G0" is refused as hexadecimal although no destination X
    // exists, and switched-off output is reported before the missing destination. "C0 05" passes
    // as one argument holding two bytes.
    const Case cases[] = {
        {{"--set", virt, "midi"}, 2, "usage: midi list | midi send --to NAME_OR_ID HEX..."},
        {{"--set", virt, "midi", "play"}, 2, "unknown midi command \"play\""},
        {{"--set", virt, "midi", "list", "x"}, 2, "list takes no arguments"},
        {{"--set", virt, "midi", "send", "C0", "05"}, 2, "send needs --to NAME_OR_ID"},
        {{"--set", virt, "midi", "send", "--to", "X"}, 2, "send needs the bytes to send, in hexadecimal"},
        {{"--set", virt, "midi", "send", "--to", "X", "C0", "5"},
         2,
         "\"5\" is not a list of two-digit hexadecimal bytes"},
        {{"--set", virt, "midi", "send", "--to", "X", "G0"},
         2,
         "\"G0\" is not a list of two-digit hexadecimal bytes"},
        {{"--set", virt, "midi", "send", "--to", "X", "C0 05"},
         1,
         "no MIDI destination named or numbered \"X\""},
        {{"--set", virt, "--set", "OD_midiOn=false", "midi", "send", "--to", "X", "C0"},
         1,
         "MIDI output is switched off"},
    };
    for (const auto& c : cases) {
        // Several cases share most of their arguments, so a failure is labelled with the last one.
        SCOPED_TRACE(c.args.back());
        const MidiRun r = cli(c.args);
        EXPECT_EQ(r.code, c.code);
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST(CliMidi, ListNamesTheBackendAndWhyItFellBackToTheVirtualOne) {
    fakes::TempHome home;
    // No JACK server of this name runs, whatever else runs on the machine.
    const char* old = std::getenv("JACK_DEFAULT_SERVER");
    // Copied because setenv may overwrite the text that getenv pointed to. From here on the old
    // pointer serves just to tell whether the variable was set.
    const std::string saved = old ? old : "";
    ::setenv("JACK_DEFAULT_SERVER", "ondrelle-no-such-server", 1);
    struct Case {
        std::string backend;
        std::string err;
    };
    std::vector<Case> cases = {
        {"virtual", ""},
        {"jack",
         "ondrelle-cli: midi: MIDI backend jack is not available (no JACK server answers); using the virtual "
         "backend\n"},
    };
    // Where an ALSA sequencer is present, auto has a service to try and this message would not be
    // expected, so the case is added for machines without one.
    if (!alsaSequencerPresent())
        cases.push_back({"auto",
                         "ondrelle-cli: midi: no MIDI service answers (no ALSA sequencer device; no JACK "
                         "server answers); using the virtual backend\n"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.backend);
        LogCapture log;
        const MidiRun r = cli({"--set", "OD_midiBackend=" + c.backend, "midi", "list"});
        EXPECT_EQ(r.code, 0);
        EXPECT_EQ(r.out, "backend\tvirtual\n");
        // Compared whole: choosing the virtual backend by name prints nothing, while falling back
        // to it gives the reason.
        EXPECT_EQ(r.err, c.err);
        EXPECT_EQ(log.lines(), std::vector<std::string>{}) << "no diagnostics before the list";
    }
    // Puts the environment back for later tests in this process, removing the variable if it was
    // not set before. The loop uses EXPECT and not ASSERT, so a failed check still gets here.
    if (old)
        ::setenv("JACK_DEFAULT_SERVER", saved.c_str(), 1);
    else
        ::unsetenv("JACK_DEFAULT_SERVER");
}

TEST(CliMidi, ListsAndSendsThroughJack) {
    if (fakes::JackTestServer::jackdPath().empty())
        GTEST_SKIP() << "jackd is not installed: live JACK test skipped";
    fakes::TempHome home;
    fakes::JackTestServer server(48000, 256, true);
    ASSERT_TRUE(server.running()) << server.whyNot();
    // Declared after the server, so it is destroyed first, while the server is still there.
    fakes::JackTestReceiver receiver(server.name(), "X1", "midi_in");
    ASSERT_TRUE(receiver.ok());
    // Computed from the client and port names, this must equal the number the tool lists, and it
    // serves below as the destination.
    const std::string uid = std::to_string(RMIDIUniqueIDFor("X1", "midi_in"));

    const MidiRun list = cli({"--set", "OD_midiBackend=jack", "midi", "list"});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.err, "");
    // rfind from position 0 tests for a prefix: the backend line has to come first. The
    // destination is searched for anywhere, since other ports may be listed.
    EXPECT_EQ(list.out.rfind("backend\tjack\n", 0), 0u) << list.out;
    EXPECT_NE(list.out.find("destination\tjack\t" + uid + "\tX1:midi_in\n"), std::string::npos) << list.out;

    const MidiRun byName =
        cli({"--set", "OD_midiBackend=jack", "midi", "send", "--to", "X1:midi_in", "C0", "05"});
    EXPECT_EQ(byName.code, 0) << byName.err;
    // Covers the other spellings: --to= joined to its value, a number for the name, and all bytes
    // in one argument.
    const MidiRun byID =
        cli({"--set", "OD_midiBackend=jack", "midi", "send", "--to=" + uid, "F0 7E 7F 06 01 F7"});
    EXPECT_EQ(byID.code, 0) << byID.err;
    // The events arrive asynchronously, so the test waits up to two seconds for both before it
    // reads them.
    ASSERT_TRUE(receiver.waitFor(2, 2s));
    // C0 and 05 were separate arguments but must arrive as one two-byte event.
    EXPECT_EQ(
        std::vector<std::uint8_t>(receiver.event(0).bytes, receiver.event(0).bytes + receiver.event(0).size),
        (std::vector<std::uint8_t>{0xC0, 0x05}));
    // The system exclusive message must also arrive whole, six bytes from F0 to F7 in one event.
    EXPECT_EQ(
        std::vector<std::uint8_t>(receiver.event(1).bytes, receiver.event(1).bytes + receiver.event(1).size),
        (std::vector<std::uint8_t>{0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}));
}

} // namespace

// ondrelle-cli audition: a device document of our own, a receiving JACK client and a tune.
#include "CliMain.h"
#include "JackTestServer.h"
#include "SMFWriter.h"
#include "TestEnvironment.h"
#include "midi/RMIDIBackend.h"
#include "util/FileUtil.h"
#include "util/Value.h"

#include <gtest/gtest.h>

#include <csignal>
#include <sstream>
#include <thread>

using namespace ondrelle;
using namespace std::chrono_literals;
using Bytes = std::vector<std::uint8_t>;

namespace {

struct AuditionRun {
    int code;
    std::string out, err;
};
// Lookup of a name before :: ignores functions, so cli::runCli still means the namespace although
// this function is also called cli.
AuditionRun cli(std::vector<std::string> args) {
    std::ostringstream out, err;
    const int code = cli::runCli(args, out, err);
    return {code, out.str(), err.str()};
}

// One mode, one channel name set on every channel, one bank (bank select 5/1, an initialization
// controller) with two patches.
constexpr const char* kDevice = R"(<?xml version="1.0" encoding="UTF-8"?>
<MIDINameDocument>
	<MasterDeviceNames>
		<Manufacturer>Acme</Manufacturer>
		<Model>X1</Model>
		<CustomDeviceMode Name="Default">
			<ChannelNameSetAssignments>
				<ChannelNameSetAssign Channel="1" NameSet="Main" />
			</ChannelNameSetAssignments>
		</CustomDeviceMode>
		<ChannelNameSet Name="Main">
			<AvailableForChannels>
				<AvailableChannel Channel="1" Available="true" />
			</AvailableForChannels>
			<PatchBank Name="Pianos">
				<MIDICommands>
					<ControlChange Control="0" Value="5" />
					<ControlChange Control="32" Value="1" />
				</MIDICommands>
				<PatchNameList Name="Pianos">
					<Patch Number="1" Name="Grand" ProgramChange="0" />
					<Patch Number="2" Name="Upright" ProgramChange="1" />
				</PatchNameList>
			</PatchBank>
		</ChannelNameSet>
	</MasterDeviceNames>
</MIDINameDocument>
)";

// Gives each test its own home with a device document and a tune of two notes, both written before
// the test body starts.
class CliAudition : public ::testing::Test {
protected:
    CliAudition() {
        doc = (home.path() / "X1.midnam").string();
        // An EXPECT, because the ASSERT macros return from the function and cannot be used in a
        // constructor.
        EXPECT_TRUE(writeFileAtomically(doc, kDevice));
        fakes::SMFWriter w(1);
        w.track();
        // The arguments are start tick, end tick, channel counted from 0, key and velocity. The
        // second note starts on the tick where the first one ends.
        w.track().note(0, 96, 0, 60, 90).note(96, 192, 0, 64, 80); // 100 ms each
        tune = (home.path() / "tune.mid").string();
        w.write(tune);
    }
    fakes::TempHome home;
    std::string doc, tune;
};

TEST_F(CliAudition, BadUsageAndBadInputAreReported) {
    const std::string virt = "OD_midiBackend=virtual";
    ASSERT_TRUE(writeFileAtomically(home.path() / "text.mid", "text"));
    const std::string text = (home.path() / "text.mid").string();
    // The text needs to appear somewhere in the error output. Code 2 stands for arguments that are
    // wrong in themselves, code 1 for a well-formed request that cannot be carried out. The bank
    // "pianos" is found despite its lower case, so that case fails on the patch, and the message
    // uses the document's spelling.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string err;
    } cases[] = {
        {{"audition", doc, "--bank", "Pianos"},
         2,
         "usage: audition DOC --bank NAME --patch PROGRAM [--to DEST] [--channel 1-16] [--play FILE.mid] "
         "[--tempo T] [--transpose OCTAVES]"},
        {{"audition", doc, "--bank", "Pianos", "--patch", "128"}, 2, "--patch needs a program number 0-127"},
        {{"audition", doc, "--bank", "Pianos", "--patch", "1", "--channel", "17"}, 2, "--channel needs 1-16"},
        {{"audition", doc, "--bank", "Pianos", "--patch", "1", "--play", tune, "--tempo", "0"},
         2,
         "--tempo needs a time scale above 0"},
        {{"audition", doc, "--bank", "Pianos", "--patch", "1", "--tempo", "2"},
         2,
         "--tempo and --transpose need --play"},
        {{"audition", doc, "--bank"}, 2, "--bank needs a value"},
        {{"audition", doc, "--bank", "Pianos", "--patch", "1", "--play", text},
         1,
         "cannot read " + text + ": not a standard MIDI file"},
        {{"audition", "/nonexistent.midnam", "--bank", "Pianos", "--patch", "1"},
         1,
         "cannot open /nonexistent.midnam"},
        {{"audition", doc, "--bank", "Organs", "--patch", "1"}, 1, "no bank named \"Organs\""},
        {{"audition", doc, "--bank", "pianos", "--patch", "7"},
         1,
         "bank \"Pianos\" has no patch with program 7"},
        {{"audition", doc, "--bank", "Pianos", "--patch", "1", "--to", "Nowhere"},
         1,
         "no MIDI destination named or numbered \"Nowhere\""},
        {{"audition", doc, "--bank", "Pianos", "--patch", "1"}, 1, "no stored route for the model \"X1\""},
        {{"--set", "OD_midiOn=false", "audition", doc, "--bank", "Pianos", "--patch", "1"},
         1,
         "MIDI output is switched off"},
    };
    for (const Case& c : cases) {
        // The override goes in front because --set is an option of the tool and must precede the
        // command name. The last case adds a second one behind it.
        std::vector<std::string> args = {"--set", virt};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const AuditionRun r = cli(args);
        EXPECT_EQ(r.code, c.code) << c.err << "\n" << r.err;
        EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
    }
}

TEST_F(CliAudition, SendsTheBankAndPatchAndPlaysTheTuneThroughJack) {
    if (fakes::JackTestServer::jackdPath().empty())
        GTEST_SKIP() << "jackd is not installed: live test skipped";
    fakes::JackTestServer server(48000, 256, true);
    ASSERT_TRUE(server.running()) << server.whyNot();
    // The receiver has to exist before the command runs, since --to looks for its port by name.
    fakes::JackTestReceiver receiver(server.name(), "X1", "midi_in");
    ASSERT_TRUE(receiver.ok());

    const AuditionRun r =
        cli({"--set", "OD_midiBackend=jack", "audition", doc, "--bank", "Pianos", "--patch", "1", "--to",
             "X1:midi_in", "--channel", "3", "--play", tune, "--tempo", "0.5", "--transpose", "1"});
    ASSERT_EQ(r.code, 0) << r.err;
    EXPECT_EQ(r.out,
              "sent bank \"Pianos\" and program 1 (\"Upright\") to \"X1:midi_in\" on channel 3\nplaying " +
                  tune + "\n");
    // Expects 135 messages: two bank controllers and a program change, on and off for two notes,
    // and 128 note-offs at the end. On failure the lambda lists the first two bytes of what did
    // arrive.
    ASSERT_TRUE(receiver.waitFor(3 + 4 + 128, 2s)) << receiver.count() << [&] {
        std::string s;
        for (std::size_t i = 0; i < receiver.count(); ++i)
            s += " " + std::to_string(receiver.event(i).bytes[0]) + "/" +
                 std::to_string(receiver.event(i).bytes[1]);
        return s;
    }();
    // Cuts the event to its real length, so a program change compares as two bytes, and never
    // reads past the fixed array when a message is longer.
    auto bytes = [&](std::size_t i) {
        const auto& e = receiver.event(i);
        return Bytes(e.bytes, e.bytes + std::min<std::size_t>(e.size, sizeof e.bytes));
    };
    // Channel 3 on the command line is 2 in the status byte, hence 0xB2, 0xC2 and 0x92.
    EXPECT_EQ(bytes(0), (Bytes{0xB2, 0, 5}));
    EXPECT_EQ(bytes(1), (Bytes{0xB2, 32, 1}));
    EXPECT_EQ(bytes(2), (Bytes{0xC2, 1}));
    // Key 60 moved up one octave is 72, and 64 becomes 76. A note ends as a note-on with velocity
    // 0.
    EXPECT_EQ(bytes(3), (Bytes{0x92, 72, 90}));
    EXPECT_EQ(bytes(4), (Bytes{0x92, 72, 0}));
    EXPECT_EQ(bytes(5), (Bytes{0x92, 76, 80}));
    EXPECT_EQ(bytes(6), (Bytes{0x92, 76, 0}));
    EXPECT_EQ(bytes(7), (Bytes{0x82, 0, 0})); // the end of playback silences the channel
    EXPECT_EQ(bytes(7 + 127), (Bytes{0x82, 127, 0}));
    // 100 ms at tempo 0.5: 2400 frames from note to note.
    const auto step = static_cast<std::int64_t>(receiver.event(5).frame - receiver.event(3).frame);
    // Events 3 and 5 are the two note-ons. The tempo is a time scale, so 100 ms shrink to 50 ms,
    // which is 2400 frames at 48000 per second. The tolerance is one period of 256 frames plus 1
    // ms.
    EXPECT_NEAR(step, 2400, 256 + 48);

    // Without --to the route stored for the model is taken.
    Value settings;
    // A route is kept under Synths, then the model name, then port, as the unique ID of the
    // destination. It has to be on disk before the next run starts.
    settings["Synths"]["X1"]["port"] = Value(RMIDIUniqueIDFor("X1", "midi_in"));
    std::filesystem::create_directories(home.path() / ".config/Ondrelle");
    ASSERT_TRUE(writeFileAtomically(home.path() / ".config/Ondrelle/Ondrelle.plist", plist::toXml(settings)));
    const AuditionRun routed =
        cli({"--set", "OD_midiBackend=jack", "audition", doc, "--bank", "Pianos", "--patch", "0"});
    ASSERT_EQ(routed.code, 0) << routed.err;
    // The receiver keeps counting across runs. This one plays no tune and adds three messages, so
    // its program change is number 138, at index 137. Without --channel it goes out on channel 1,
    // status 0xC0.
    ASSERT_TRUE(receiver.waitFor(3 + 4 + 128 + 3, 2s)) << receiver.count();
    EXPECT_EQ(bytes(3 + 4 + 128 + 2), (Bytes{0xC0, 0}));
}

TEST_F(CliAudition, AnInterruptedTuneIsCutAndTheChannelSilenced) {
    if (fakes::JackTestServer::jackdPath().empty())
        GTEST_SKIP() << "jackd is not installed: live test skipped";
    fakes::JackTestServer server(48000, 256, true);
    ASSERT_TRUE(server.running()) << server.whyNot();
    fakes::JackTestReceiver receiver(server.name(), "X1", "midi_in");
    ASSERT_TRUE(receiver.ok());
    fakes::SMFWriter w(0);
    auto& t = w.track();
    for (int i = 0; i < 40; ++i)
        t.note(std::uint64_t(i) * 96, std::uint64_t(i + 1) * 96, 0, 40 + i); // 4 s
    const std::string longTune = (home.path() / "long.mid").string();
    w.write(longTune);

    // Ctrl-C once the second note has sounded.
    const pthread_t main = pthread_self();
    std::thread interrupter([&] {
        // Three setup messages, then note-on, note-off and the second note-on: at six messages the
        // tune is surely under way.
        receiver.waitFor(3 + 3, 5s);
        pthread_kill(main, SIGINT);
    });
    const AuditionRun r = cli({"--set", "OD_midiBackend=jack", "audition", doc, "--bank", "Pianos", "--patch",
                               "1", "--to", "X1:midi_in", "--play", longTune});
    // Joined before the assertions, because an ASSERT may leave the function and destroying a
    // joinable thread ends the process.
    interrupter.join();
    EXPECT_EQ(r.code, 1);
    EXPECT_NE(r.err.find("playback interrupted; the channel was silenced"), std::string::npos) << r.err;
    std::this_thread::sleep_for(300ms); // nothing else may come
    const std::size_t n = receiver.count();
    // Also keeps n - 128 in the loop below from wrapping around.
    ASSERT_GE(n, 3u + 128u);
    // Allows at most 19 note messages, while the whole tune would send 80.
    EXPECT_LT(n, 3u + 20u + 128u); // most of the tune was dropped
    // The last 128 messages must be real note-offs on channel 1. The tune's own notes end with
    // status 0x90, so they cannot be mistaken for the silencing.
    for (std::size_t i = n - 128; i < n; ++i)
        EXPECT_EQ(receiver.event(i).bytes[0], 0x80) << i;
}

} // namespace

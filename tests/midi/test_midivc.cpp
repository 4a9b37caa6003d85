/*
 * Tests the MIDI view controller's menus together with audition calls that take no port argument
 * and find the active synth themselves. Building the menus reads the endpoints and the active
 * device, connects a stored or name-matched destination, and so prepares the path on which later
 * audition messages travel. Choices are stored per device for the synth and globally for the
 * keyboard. The last test follows that path down to the bytes for patches, notes, blocks and
 * banks, using a clock that moves only when told to.
 */
#include "FakeMidiDevice.h"
#include "MidiTestSupport.h"
#include "midi/Audition.h"
#include "midi/GlobalPrefs.h"
#include "midi/MidiVC.h"
#include "midi/SynthPrefs.h"

using namespace ondrelle;
using ondrelle::fakes::FakeMidiDevice;
using ondrelle::test::Bytes;

namespace {

// The virtual studio and the context come from the base class; the helpers here only read results
// back or reach the shared preferences.
class MidiVCTest : public test::VirtualMidiTest {
protected:
    // The active synth set through this object is what both MidiVC and the port-less audition
    // calls act on, so it must be set before either is used.
    GlobalPrefs& global() { return Context::current().instance<GlobalPrefs>(); }
    // Keeps the order of delivery and drops the timestamps, so timing has to be tested by moving
    // the clock and reading again.
    std::vector<Bytes> sentTo(const std::string& name) {
        std::vector<Bytes> out;
        for (const auto& d : studio().delivered(name))
            out.push_back(d.bytes);
        return out;
    }
    // Reads the file anew instead of asking ctx.settings(), which proves that save() really wrote
    // the entry. An unknown model yields an empty Value.
    Value storedEntry(const std::string& model) {
        Settings fresh(ctx.settings().file());
        fresh.load();
        const Value synths = fresh.dictionaryForKey("Synths");
        const Value* e = synths.find(model);
        return e ? *e : Value();
    }
};

TEST_F(MidiVCTest, MenusListEndpointsThenNoneAndTheDestinationNamedLikeTheModelIsChosenAndStored) {
    studio().addDestination("Other");
    studio().addDestination("X1");
    studio().addSource("Keys");
    FakeMidiDevice d("X1");
    // Made active before viewDidLoad(), because the name match is done while the menus are filled.
    global().setActiveSynth(&d);
    MidiVC vc(ctx.context());
    vc.viewDidLoad();
    EXPECT_EQ(vc.synthPopUp().titles(), (std::vector<std::string>{"Other", "X1", "None"}));
    EXPECT_EQ(vc.keyboardPopUp().titles(), (std::vector<std::string>{"Keys", "None"}));
    EXPECT_EQ(vc.synthPopUp().selectedItem()->title, "X1");
    EXPECT_EQ(vc.keyboardPopUp().selectedItem()->title, "None");
    ASSERT_TRUE(d.devicePrefs().synthPort());
    EXPECT_EQ(d.devicePrefs().synthPort()->name(), "X1");
    EXPECT_TRUE(d.devicePrefs().synthPort()->isConnected());
    // The automatic choice is marked as changed but not yet written; the save() that follows puts
    // its unique ID into the "port" entry.
    EXPECT_TRUE(d.devicePrefs().changed());
    d.devicePrefs().save();
    EXPECT_EQ(storedEntry("X1").SInt32ForKey("port"), RMIDIUniqueIDFor("Virtual", "X1"));
}

TEST_F(MidiVCTest, AStoredSynthPortWinsOverTheModelNameAndIsAttachedWithoutBeingStoredAgain) {
    studio().addDestination("X1");
    studio().addDestination("Routed");
    FakeMidiDevice d("X1");
    d.devicePrefs().setSynthPort(midi().destinations()[1]);
    // Clears the changed flag set by choosing the port. Without this the final check could not
    // tell whether building the menus had marked the preferences again.
    d.devicePrefs().save();
    global().setActiveSynth(&d);
    MidiVC vc(ctx.context());
    vc.buildPopUps();
    EXPECT_EQ(vc.synthPopUp().selectedItem()->title, "Routed");
    EXPECT_TRUE(midi().destinations()[1]->isConnected());
    // "X1" matches the model name, yet it must stay unconnected because a stored port goes first.
    EXPECT_FALSE(midi().destinations()[0]->isConnected());
    EXPECT_FALSE(d.devicePrefs().changed());
}

TEST_F(MidiVCTest, NoActiveDeviceOrNoMatchSelectsNone) {
    studio().addDestination("A");
    MidiVC vc(ctx.context());
    vc.buildPopUps();
    // With no active device there is no model name to match, so None is selected although a
    // destination exists.
    EXPECT_EQ(vc.synthPopUp().selectedItem()->title, "None");
    FakeMidiDevice d("Z");
    global().setActiveSynth(&d);
    vc.buildPopUps();
    EXPECT_EQ(vc.synthPopUp().selectedItem()->title, "None");
    EXPECT_FALSE(d.devicePrefs().synthPort());
}

TEST_F(MidiVCTest, ChoosingNoneFlushesDetachesAndKeepsTheEarlierStoredPort) {
    studio().addDestination("X1");
    FakeMidiDevice d("X1");
    global().setActiveSynth(&d);
    MidiVC vc(ctx.context());
    vc.buildPopUps();
    // Writes the port matched by name, giving the file an earlier entry that the later choice of
    // None must leave in place.
    d.devicePrefs().save();
    Audition::sendNote(60);
    EXPECT_EQ(studio().pendingCount("X1"), 1u);
    // The menu holds "X1" and then None, so None is index 1. Choosing it clears both the waiting
    // note-off and the connection.
    vc.chooseSynthAtIndex(1); // None
    EXPECT_EQ(studio().pendingCount("X1"), 0u);
    EXPECT_FALSE(d.devicePrefs().synthPort());
    EXPECT_FALSE(midi().destinations()[0]->isConnected());
    // The shared thread state has to follow the menu as well, not just the device's preferences.
    EXPECT_FALSE(midi().threadState().synthPortChosen);
    d.devicePrefs().save();
    EXPECT_EQ(storedEntry("X1").SInt32ForKey("port"), RMIDIUniqueIDFor("Virtual", "X1"));
    // and with no synth port the audition sends nothing
    Audition::sendPatch(1, 2, 3);
    // Still only the note-on for 60. A patch with both bank bytes would have added three messages,
    // and a note-off sent by the flush would have added one.
    EXPECT_EQ(sentTo("X1").size(), 1u);
}

TEST_F(MidiVCTest, SwitchingSynthsLeavesOnlyTheNewOneAttached) {
    studio().addDestination("A");
    studio().addDestination("B");
    // A model name that fits no destination keeps the automatic choice out of the way.
    FakeMidiDevice d("none");
    global().setActiveSynth(&d);
    MidiVC vc(ctx.context());
    vc.buildPopUps();
    vc.chooseSynthAtIndex(0);
    vc.chooseSynthAtIndex(1);
    EXPECT_FALSE(midi().destinations()[0]->isConnected());
    EXPECT_TRUE(midi().destinations()[1]->isConnected());
    // One connected endpoint shows that the switch from "A" to "B" also released "A" on the port
    // itself.
    EXPECT_EQ(midi().portOut("synth").connectedEndpoints().size(), 1u);
    EXPECT_EQ(d.devicePrefs().synthPort()->name(), "B");
}

TEST_F(MidiVCTest, KeyboardChoiceIsAttachedToKbdAndStoredInGlobalPrefs) {
    studio().addSource("Keys");
    // No synth is active here; the keyboard choice does not depend on one.
    MidiVC vc(ctx.context());
    vc.buildPopUps();
    vc.chooseKeyboardAtIndex(0);
    EXPECT_EQ(global().keyboardPort(), midi().sources()[0]);
    EXPECT_EQ(global().kbdUID(), RMIDIUniqueIDFor("Virtual", "Keys"));
    EXPECT_EQ(midi().sources()[0]->attachedPort(), &midi().portIn("kbd"));
    // None follows the single source. Choosing it both forgets the stored port and disconnects the
    // source.
    vc.chooseKeyboardAtIndex(1);
    EXPECT_FALSE(global().keyboardPort());
    EXPECT_FALSE(midi().sources()[0]->isConnected());
}

TEST_F(MidiVCTest, SetupChangeRebuildsTheMenusAndKeepsTheChoices) {
    studio().addDestination("X1");
    studio().addSource("Keys");
    FakeMidiDevice d("X1");
    global().setActiveSynth(&d);
    MidiVC vc(ctx.context());
    int redraws = 0;
    vc.setOnChange([&] { ++redraws; });
    vc.buildPopUps();
    vc.chooseKeyboardAtIndex(0);
    studio().addDestination("New");
    // The menus are rebuilt in response to the change, not by a call in this test, so it has to be
    // processed before anything is read.
    settle();
    EXPECT_EQ(vc.synthPopUp().titles(), (std::vector<std::string>{"X1", "New", "None"}));
    EXPECT_EQ(vc.synthPopUp().selectedItem()->title, "X1");
    EXPECT_EQ(vc.keyboardPopUp().selectedItem()->title, "Keys");
    // The device must still refer to the endpoint now listed at index 0, so the rebuild may not
    // leave it with a stale or different one.
    EXPECT_EQ(d.devicePrefs().synthPort(), midi().destinations()[0]);
    EXPECT_TRUE(midi().destinations()[0]->isConnected());
    EXPECT_GE(redraws, 3);
}

TEST_F(MidiVCTest, MidiSwitchIsTheSettingAndTurningItOffStopsPlayback) {
    MidiVC vc(ctx.context());
    int stops = 0;
    // Counts the stop requests. Exactly one is expected, from switching off.
    auto sub = ctx.notifications().addObserver("StopPlay", [&](const Notification&) { ++stops; });
    vc.midiSwitch(false);
    EXPECT_FALSE(ctx.settings().boolForKey("OD_midiOn"));
    EXPECT_FALSE(vc.midiOn());
    EXPECT_EQ(stops, 1);
    vc.midiSwitch(true);
    EXPECT_TRUE(vc.midiOn());
    EXPECT_EQ(stops, 1);
}

TEST_F(MidiVCTest, AuditionSendsPatchesNotesBlocksAndBanksAsTheirOwnMessages) {
    studio().addDestination("X1");
    FakeMidiDevice d("X1");
    global().setActiveSynth(&d);
    MidiVC vc(ctx.context());
    vc.buildPopUps();
    // Channel 1 appears in the low four bits of each channel status: 0xB1, 0xC1, 0x91. It stays in
    // force for the rest of the test.
    RMIDIMsg::setChannel(1);
    using M = Audition::BlockMessage;
    struct Case {
        const char* what;
        std::function<void()> send;
        std::vector<Bytes> expected;
    };
    // A number of -1 means unset. The third entry has no program and the fourth no value for
    // controller 10, so both are skipped, and five entries give three messages. The unset value in
    // the first entry does not matter, as a program change has a single data byte.
    const std::vector<M> block{{M::Kind::ProgramChange, 4, -1, {}},
                               {M::Kind::ControlChange, 7, 90, {}},
                               {M::Kind::ProgramChange, -1, -1, {}},
                               {M::Kind::ControlChange, 10, -1, {}},
                               {M::Kind::SystemExclusive, -1, -1, {0xF0, 0x43, 0x10, 0xF7}}};
    // The arguments of sendPatch are bank MSB, bank LSB and program, where 255 leaves that bank
    // byte out. So (5, 255, 0) gives B1 00 05 and C1 00, without controller 32. Zero is a real
    // value: sendBank with 0, 255 still sends B1 00 00, after the initialization messages and with
    // no program change of its own.
    const Case cases[] = {
        {"patch with both bank bytes",
         [] { Audition::sendPatch(1, 2, 3); },
         {{0xB1, 0, 1}, {0xB1, 32, 2}, {0xC1, 3}}},
        {"patch with MSB only", [] { Audition::sendPatch(5, 255, 0); }, {{0xB1, 0, 5}, {0xC1, 0}}},
        {"patch with LSB only", [] { Audition::sendPatch(255, 9, 127); }, {{0xB1, 32, 9}, {0xC1, 127}}},
        {"patch without bank select", [] { Audition::sendPatch(255, 255, 10); }, {{0xC1, 10}}},
        {"note", [] { Audition::sendNote(36); }, {{0x91, 36, 127}}},
        {"block skips unset numbers",
         [&] { Audition::sendBlock(block); },
         {{0xC1, 4}, {0xB1, 7, 90}, {0xF0, 0x43, 0x10, 0xF7}}},
        {"bank: initialization then bank select",
         [&] { Audition::sendBank(std::span(block).first(1), 0, 255); },
         {{0xC1, 4}, {0xB1, 0, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no deliveries. The clock stands still during the loop, so the note
        // case sees its note-on only.
        studio().clearDeliveries();
        c.send();
        EXPECT_EQ(sentTo("X1"), c.expected);
    }
    // the note's note-off follows 10 ms later
    ctx.clock().advanceSeconds(1);
    // Lets the note-off left from note 36 go out and then clears it, so that it cannot mix with
    // the messages of note 40.
    studio().deliverDue();
    studio().clearDeliveries();
    Audition::sendNote(40);
    ctx.clock().advanceNanos(10'000'000);
    studio().deliverDue();
    // Both messages use the same channel and note; the note-off has velocity 0.
    EXPECT_EQ(sentTo("X1"), (std::vector<Bytes>{{0x91, 40, 127}, {0x81, 40, 0}}));
    // nothing while MIDI is off
    studio().clearDeliveries();
    // The connection stays as it was; the setting alone must silence the audition.
    ctx.settings().setBool("OD_midiOn", false);
    Audition::sendPatch(1, 2, 3);
    Audition::sendNote(1);
    EXPECT_TRUE(sentTo("X1").empty());
}

} // namespace

/*
 * Tests how the MIDI tab's presenter turns the studio's endpoints into two menus and connects what
 * is chosen there. Endpoints and the active synth are set up first, then the presenter builds its
 * menus from them; a synth choice goes to the device's own preferences and the "synth" output
 * port, a keyboard choice to the global preferences and the "kbd" input port. The audition helpers
 * are then handed the active synth's port explicitly and report by their return value whether they
 * sent. Time is moved by hand, so delayed note-offs can be seen while pending.
 */
#include "FakeMidiDevice.h"
#include "MidiTestSupport.h"
#include "midi/Audition.h"
#include "midi/GlobalPrefs.h"
#include "midi/MidiTabPresenter.h"
#include "midi/SynthPrefs.h"

using namespace ondrelle;
using ondrelle::fakes::FakeMidiDevice;
using ondrelle::test::Bytes;

namespace {

// Adds shortcuts to the virtual MIDI setup: the shared preferences, the bytes that reached an
// endpoint, and the settings as they stand on disk.
class MidiVCTest : public test::VirtualMidiTest {
protected:
    // Looks up the current context, while the presenters are given ctx.context(). The tests depend
    // on both leading to the same preferences, because a synth made active here must be the one
    // the presenter finds.
    GlobalPrefs& global() { return Context::current().instance<GlobalPrefs>(); }
    // Lists what has been delivered, without timestamps. A message still waiting for its time does
    // not appear here; pendingCount() shows those.
    std::vector<Bytes> sentTo(const std::string& name) {
        std::vector<Bytes> out;
        for (const auto& d : studio().delivered(name))
            out.push_back(d.bytes);
        return out;
    }
    // Loads the settings file into a separate object, so a choice shows up only once it has been
    // written out, not while it is merely held in memory. A model without an entry gives an empty
    // Value.
    Value storedEntry(const std::string& model) {
        Settings fresh(ctx.settings().file());
        fresh.load();
        const Value synths = fresh.dictionaryForKey("Synths");
        const Value* e = synths.find(model);
        // Returned by value because e points into synths, which ends with this function.
        return e ? *e : Value();
    }
};

TEST_F(MidiVCTest, MenusListEndpointsThenNoneAndTheDestinationNamedLikeTheModelIsChosenAndStored) {
    studio().addDestination("Other");
    studio().addDestination("X1");
    studio().addSource("Keys");
    FakeMidiDevice d("X1");
    global().setActiveSynth(&d);
    MidiTabPresenter vc(ctx.context());
    vc.viewDidLoad();
    EXPECT_EQ(vc.synthPopUp().titles(), (std::vector<std::string>{"Other", "X1", "None"}));
    EXPECT_EQ(vc.keyboardPopUp().titles(), (std::vector<std::string>{"Keys", "None"}));
    EXPECT_EQ(vc.synthPopUp().selectedItem()->title, "X1");
    EXPECT_EQ(vc.keyboardPopUp().selectedItem()->title, "None");
    // An assertion that ends the test here, since the next lines dereference the port.
    ASSERT_TRUE(d.devicePrefs().synthPort());
    EXPECT_EQ(d.devicePrefs().synthPort()->name(), "X1");
    EXPECT_TRUE(d.devicePrefs().synthPort()->isConnected());
    // A port picked by its name counts as an unsaved change, and save() is what brings it to the
    // file. The entry holds the endpoint's unique ID rather than its name.
    EXPECT_TRUE(d.devicePrefs().changed());
    d.devicePrefs().save();
    EXPECT_EQ(storedEntry("X1").SInt32ForKey("port"), RMIDIUniqueIDFor("Virtual", "X1"));
}

TEST_F(MidiVCTest, AStoredSynthPortWinsOverTheModelNameAndIsAttachedWithoutBeingStoredAgain) {
    studio().addDestination("X1");
    studio().addDestination("Routed");
    FakeMidiDevice d("X1");
    // Endpoints are listed in the order they were added, so index 1 is "Routed". Saving before the
    // presenter exists clears the changed flag, which lets the last check show that attaching a
    // stored port does not set it again.
    d.devicePrefs().setSynthPort(midi().destinations()[1]);
    d.devicePrefs().save();
    global().setActiveSynth(&d);
    MidiTabPresenter vc(ctx.context());
    vc.buildPopUps();
    EXPECT_EQ(vc.synthPopUp().selectedItem()->title, "Routed");
    EXPECT_TRUE(midi().destinations()[1]->isConnected());
    EXPECT_FALSE(midi().destinations()[0]->isConnected());
    EXPECT_FALSE(d.devicePrefs().changed());
}

TEST_F(MidiVCTest, NoActiveDeviceOrNoMatchSelectsNone) {
    studio().addDestination("A");
    MidiTabPresenter vc(ctx.context());
    vc.buildPopUps();
    EXPECT_EQ(vc.synthPopUp().selectedItem()->title, "None");
    FakeMidiDevice d("Z");
    global().setActiveSynth(&d);
    // The same presenter can build its menus again. With "Z" active there is still no destination
    // of that name, and the only one present, "A", must not be taken as a fallback.
    vc.buildPopUps();
    EXPECT_EQ(vc.synthPopUp().selectedItem()->title, "None");
    EXPECT_FALSE(d.devicePrefs().synthPort());
}

TEST_F(MidiVCTest, ChoosingNoneFlushesDetachesAndKeepsTheEarlierStoredPort) {
    studio().addDestination("X1");
    FakeMidiDevice d("X1");
    global().setActiveSynth(&d);
    MidiTabPresenter vc(ctx.context());
    vc.buildPopUps();
    d.devicePrefs().save();
    // The note-on goes out at once and the note-off waits for its time, which is the one pending
    // message.
    Audition::sendNote(Audition::activeSynthPort(ctx.context()).get(), 60);
    EXPECT_EQ(studio().pendingCount("X1"), 1u);
    vc.chooseSynthAtIndex(1); // None
    EXPECT_EQ(studio().pendingCount("X1"), 0u);
    EXPECT_FALSE(d.devicePrefs().synthPort());
    EXPECT_FALSE(midi().destinations()[0]->isConnected());
    EXPECT_FALSE(midi().threadState().synthPortChosen);
    // Saving with no port chosen must not erase the entry written by the earlier save, so the
    // synth's usual port can be found again later.
    d.devicePrefs().save();
    EXPECT_EQ(storedEntry("X1").SInt32ForKey("port"), RMIDIUniqueIDFor("Virtual", "X1"));
    // and with no synth port the audition sends nothing
    EXPECT_FALSE(Audition::activeSynthPort(ctx.context()));
    EXPECT_FALSE(Audition::sendNote(Audition::activeSynthPort(ctx.context()).get(), 61));
    // The single delivery is the note-on for 60. Its note-off was discarded by the flush rather
    // than sent early, and note 61 was refused.
    EXPECT_EQ(sentTo("X1").size(), 1u);
}

TEST_F(MidiVCTest, SwitchingSynthsLeavesOnlyTheNewOneAttached) {
    studio().addDestination("A");
    studio().addDestination("B");
    // The model name matches neither destination, so the menu starts at None and both connections
    // come from the explicit choices.
    FakeMidiDevice d("none");
    global().setActiveSynth(&d);
    MidiTabPresenter vc(ctx.context());
    vc.buildPopUps();
    vc.chooseSynthAtIndex(0);
    vc.chooseSynthAtIndex(1);
    EXPECT_FALSE(midi().destinations()[0]->isConnected());
    EXPECT_TRUE(midi().destinations()[1]->isConnected());
    // Checked from the port's side too: the second choice has to replace the first connection, not
    // add to it.
    EXPECT_EQ(midi().portOut("synth").connectedEndpoints().size(), 1u);
    EXPECT_EQ(d.devicePrefs().synthPort()->name(), "B");
}

TEST_F(MidiVCTest, KeyboardChoiceIsAttachedToKbdAndStoredInGlobalPrefs) {
    studio().addSource("Keys");
    MidiTabPresenter vc(ctx.context());
    vc.buildPopUps();
    vc.chooseKeyboardAtIndex(0);
    EXPECT_EQ(global().keyboardPort(), midi().sources()[0]);
    EXPECT_EQ(global().kbdUID(), RMIDIUniqueIDFor("Virtual", "Keys"));
    // Compares addresses, so the source must be attached to the very port object that
    // portIn("kbd") returns.
    EXPECT_EQ(midi().sources()[0]->attachedPort(), &midi().portIn("kbd"));
    vc.chooseKeyboardAtIndex(1);
    EXPECT_FALSE(global().keyboardPort());
    EXPECT_FALSE(midi().sources()[0]->isConnected());
}

TEST_F(MidiVCTest, SetupChangeRebuildsTheMenusAndKeepsTheChoices) {
    studio().addDestination("X1");
    studio().addSource("Keys");
    FakeMidiDevice d("X1");
    global().setActiveSynth(&d);
    MidiTabPresenter vc(ctx.context());
    int redraws = 0;
    vc.setOnChange([&] { ++redraws; });
    vc.buildPopUps();
    vc.chooseKeyboardAtIndex(0);
    studio().addDestination("New");
    // Lets the setup change reach the presenter before the menus are read. "New" is placed ahead
    // of None, which moves from index 1 to 2.
    settle();
    EXPECT_EQ(vc.synthPopUp().titles(), (std::vector<std::string>{"X1", "New", "None"}));
    EXPECT_EQ(vc.synthPopUp().selectedItem()->title, "X1");
    EXPECT_EQ(vc.keyboardPopUp().selectedItem()->title, "Keys");
    EXPECT_EQ(d.devicePrefs().synthPort(), midi().destinations()[0]);
    EXPECT_TRUE(midi().destinations()[0]->isConnected());
    // A lower bound, so extra redraws are allowed.
    EXPECT_GE(redraws, 3);
}

TEST_F(MidiVCTest, MidiSwitchIsTheSettingAndTurningItOffStopsPlayback) {
    MidiTabPresenter vc(ctx.context());
    int stops = 0;
    auto sub = ctx.notifications().addObserver("StopPlay", [&](const Notification&) { ++stops; });
    vc.midiSwitch(false);
    EXPECT_FALSE(ctx.settings().boolForKey("OD_midiOn"));
    EXPECT_FALSE(vc.midiOn());
    EXPECT_EQ(stops, 1);
    vc.midiSwitch(true);
    EXPECT_TRUE(vc.midiOn());
    // Switching on again posts no "StopPlay", so the count stays at 1.
    EXPECT_EQ(stops, 1);
}

TEST_F(MidiVCTest, AuditionSendsToTheActiveSynthPortOnTheProgramWideChannel) {
    studio().addDestination("X1");
    FakeMidiDevice d("X1");
    global().setActiveSynth(&d);
    MidiTabPresenter vc(ctx.context());
    vc.buildPopUps();
    // Channel numbers start at 0 here: 1 turns the note-on status 0x90 into 0x91 and the note-off
    // status 0x80 into 0x81. The raw system exclusive bytes carry no channel and pass unchanged.
    ctx.context().instance<RMIDIThreadState>().setChannel(1);
    const auto port = Audition::activeSynthPort(ctx.context());
    ASSERT_EQ(port, d.devicePrefs().synthPort());
    EXPECT_TRUE(Audition::send(port.get(), RMIDIMsg::rawData(Bytes{0xF0, 0x43, 0x10, 0xF7})));
    EXPECT_EQ(sentTo("X1"), (std::vector<Bytes>{{0xF0, 0x43, 0x10, 0xF7}}));
    // the note's note-off follows 10 ms later
    ctx.clock().advanceSeconds(1);
    studio().clearDeliveries();
    EXPECT_TRUE(Audition::sendNote(port.get(), 40));
    EXPECT_EQ(sentTo("X1"), (std::vector<Bytes>{{0x91, 40, 127}}));
    // 10'000'000 ns is exactly the 10 ms delay, so the note-off is due at this instant and not
    // later.
    ctx.clock().advanceNanos(10'000'000);
    studio().deliverDue();
    EXPECT_EQ(sentTo("X1"), (std::vector<Bytes>{{0x91, 40, 127}, {0x81, 40, 0}}));
    // nothing while MIDI is off, nor without a destination
    studio().clearDeliveries();
    ctx.settings().setBool("OD_midiOn", false);
    EXPECT_FALSE(Audition::send(port.get(), RMIDIMsg::programChange(1, 3)));
    EXPECT_FALSE(Audition::sendNote(port.get(), 1));
    ctx.settings().setBool("OD_midiOn", true);
    EXPECT_FALSE(Audition::send(nullptr, RMIDIMsg::programChange(1, 3)));
    EXPECT_FALSE(Audition::sendNote(nullptr, 1));
    // Also releases anything that had been queued for later, so a refused note cannot hide a
    // waiting note-off.
    studio().deliverDue();
    EXPECT_TRUE(sentTo("X1").empty());
}

} // namespace

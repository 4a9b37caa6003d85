// The device tab: modes, channel name sets and their fields.
#include "EditorTestSupport.h"
#include "devicedb/ODDeviceDB.h"
#include "editors/CNSSheetPresenter.h"
#include "editors/DeviceTabPresenter.h"
#include "editors/ReassignCSSheetPresenter.h"
#include "model/MIDIBlock.h"
#include "model/ODNoteList.h"

namespace ondrelle::test {
namespace {

/// Two modes: "Multi" with "Lower" (1-8, banks L1 and L2) and "Upper" (9-12, bank U1), and
/// "Single" with "Whole" (1-16, banks W1, W2 and W3).
class DeviceTabTest : public EditorTest {
protected:
    // The device is filled before the presenter is made, so layoutLoaded finds both modes. The
    // observers are added after the tab has loaded, so the recorded posts belong to what a test
    // does and not to this setup.
    DeviceTabTest() {
        multi = dev.addMode("Multi");
        lower = dev.addSet(multi, "Lower", "1-8");
        upper = dev.addSet(multi, "Upper", "9-12");
        single = dev.addMode("Single");
        whole = dev.addSet(single, "Whole", "1-16");
        for (const char* n : {"L1", "L2"})
            dev.addBank(lower, n, {patch(n, 0, 0, 0)});
        dev.addBank(upper, "U1");
        for (const char* n : {"W1", "W2", "W3"})
            dev.addBank(whole, n);
        multi->setGuiMIDIInitialization("(0,3)");
        ready(dev);
        tabWindows = &fakes::FakeWindowPorts::install(ctx.context()).tabs;
        windows = &fakes::FakeWindowPorts::install(ctx.context()).model;
        vc = std::make_unique<DeviceTabPresenter>(ctx.context(), *dev);
        vc->setView({[this] { ++changes; }});
        vc->layoutLoaded();
        subs.push_back(ctx.notifications().addObserver(
            "ModesUpdated", [this](const Notification& n) { modesUpdated.push_back(n.object); }));
        subs.push_back(ctx.notifications().addObserver(
            "ChannelSetUpdate", [this](const Notification& n) { setUpdates.push_back(n.object); }));
    }
    // Destroys the presenter while the observers, the recording vectors and the counter used by
    // its view callback still exist. Left to member order, it would outlive all of them, because
    // they are declared after it.
    ~DeviceTabTest() override { vc.reset(); }

    ODModePtr multi, single;
    ODChannelSetPtr lower, upper, whole;
    fakes::FakeWindowPorts::TabWindows* tabWindows = nullptr;
    fakes::FakeWindowPorts::ModelWindows* windows = nullptr;
    std::unique_ptr<DeviceTabPresenter> vc;
    int changes = 0;
    // Each entry is the address of the object a post was sent for, which the tests compare with
    // the device's synth.
    std::vector<const void*> modesUpdated;
    std::vector<const void*> setUpdates;
    // Declared after the vectors its callbacks push into, so it is destroyed before them.
    std::vector<NotificationCenter::Subscription> subs;
};

TEST_F(DeviceTabTest, SetUpShowsTheFirstModeItsSetsAndTheFirstSet) {
    EXPECT_EQ(vc->manufacturer(), "Acme");
    EXPECT_EQ(vc->model(), "X1");
    EXPECT_EQ(vc->modeNames(), (std::vector<std::string>{"Multi", "Single"}));
    EXPECT_EQ(vc->chSetNames(), (std::vector<std::string>{"Lower", "Upper"}));
    EXPECT_EQ(vc->selectedModeRow(), 0);
    EXPECT_EQ(vc->selectedChSetRow(), 0);
    EXPECT_EQ(vc->activeChs(), "1-8");
    // No MIDI channel was set on the fixture's sets, so the field shows the set's first one: 1 for
    // "1-8", and 9 for "9-12" in the next test.
    EXPECT_EQ(vc->midiChannel(), "1");
    EXPECT_EQ(vc->sysexField(), "(0,3)");
    EXPECT_TRUE(vc->buttons().transmitBtn);
    EXPECT_TRUE(vc->buttons().deleteMode);
    EXPECT_TRUE(vc->buttons().deleteChSet);
    EXPECT_TRUE(vc->buttons().addChSet); // 13-16 are free
    EXPECT_FALSE(vc->addMsgVisible());
    EXPECT_FALSE(vc->dupMsgVisible());
    EXPECT_EQ(vc->middevButtonTitle(), "Edit Middev...");
}

TEST_F(DeviceTabTest, SelectingAModeShowsItsStateAndNoRowClearsIt) {
    vc->selectModeRow(1);
    EXPECT_EQ(vc->chSetNames(), std::vector<std::string>{"Whole"});
    // The fixture gave an initialization to "Multi" alone, so here the field is empty and there is
    // nothing to transmit.
    EXPECT_EQ(vc->sysexField(), "");
    EXPECT_FALSE(vc->buttons().transmitBtn);
    EXPECT_FALSE(vc->buttons().deleteChSet); // the mode's only set
    EXPECT_FALSE(vc->buttons().addChSet);    // every channel taken
    EXPECT_TRUE(vc->addMsgVisible());

    // Row -1 means no selection. The message about full channels goes away too, since it needs a
    // selected mode and not merely a disabled add button.
    vc->selectModeRow(-1);
    EXPECT_EQ(vc->selectedMode(), nullptr);
    EXPECT_TRUE(vc->chSetNames().empty());
    EXPECT_FALSE(vc->buttons().deleteMode);
    EXPECT_FALSE(vc->buttons().transmitBtn);
    EXPECT_FALSE(vc->addMsgVisible());
    EXPECT_EQ(vc->activeChs(), "");

    vc->selectModeRow(0);
    vc->selectChSetRow(1);
    EXPECT_EQ(vc->selectedChannelSet(), upper);
    EXPECT_EQ(vc->activeChs(), "9-12");
    EXPECT_EQ(vc->midiChannel(), "9");
    // Clearing the set row keeps the mode but empties the fields of the set and disables its
    // deletion.
    vc->selectChSetRow(-1);
    EXPECT_FALSE(vc->buttons().deleteChSet);
    EXPECT_EQ(vc->midiChannel(), "");
}

// The last mode is protected in deleteMode itself and not just by the disabled button: a direct
// call leaves the count at 1 and raises no alert.
TEST_F(DeviceTabTest, ADeviceWithOneModeCannotDeleteIt) {
    Device one("One");
    auto m = one.addMode("Only");
    one.addSet(m, "All", "1-16");
    ready(one);
    DeviceTabPresenter tab(ctx.context(), *one);
    tab.layoutLoaded();
    EXPECT_FALSE(tab.buttons().deleteMode);
    tab.deleteMode();
    EXPECT_EQ(one->countOfModes(), 1u);
    EXPECT_TRUE(ctx.ui().alerts.empty());
}

// The cases share one device and depend on their order: the first answers Cancel and must leave
// "Single" in row 1 for the second, which deletes it.
TEST_F(DeviceTabTest, DeletingAModeWithBanksAsksWithTheCount) {
    struct Case {
        int modeRow;
        int answer;
        const char* message;
        const char* info;
        bool deleted;
    } cases[] = {
        {1, 0, "3 Banks belong to this mode - They will be deleted too.",
         "To keep the banks, use the Bank editor to change their channel sets to those belonging to a "
         "different "
         "mode.",
         false},
        {1, 1, "3 Banks belong to this mode - They will be deleted too.",
         "To keep the banks, use the Bank editor to change their channel sets to those belonging to a "
         "different "
         "mode.",
         true},
    };
    for (const auto& c : cases) {
        ctx.ui().alerts.clear();
        vc->selectModeRow(c.modeRow);
        // The answer is an index into the alert's buttons, 0 for "Cancel" and 1 for "Delete All".
        // It is queued before deleteMode, which asks during the call.
        ctx.ui().chooseAnswers.push_back(c.answer);
        vc->deleteMode();
        ASSERT_EQ(ctx.ui().alerts.size(), 1u);
        EXPECT_EQ(ctx.ui().alerts[0].message, c.message);
        EXPECT_EQ(ctx.ui().alerts[0].info, c.info);
        EXPECT_EQ(ctx.ui().alerts[0].buttons, (std::vector<std::string>{"Cancel", "Delete All"}));
        EXPECT_EQ(dev->countOfModes(), c.deleted ? 1u : 2u);
    }
    // Deletion cascades from the mode to its set and on to that set's banks: "Whole" and W1 to W3
    // are gone, leaving two of the three sets.
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"L1", "L2", "U1"}));
    EXPECT_EQ(dev->countOfChannelSets(), 2u);
    EXPECT_EQ(dev->patchListNamed("W1"), nullptr);
    EXPECT_EQ(vc->selectedMode(), multi);
    EXPECT_EQ(vc->modeNames(), std::vector<std::string>{"Multi"});
    EXPECT_FALSE(vc->buttons().deleteMode);
    // Two attempts give a single post, so the cancelled one announced nothing.
    EXPECT_EQ(modesUpdated, std::vector<const void*>{dev.synth.get()});
    EXPECT_GE(dev.takeEdits(), 1u);
}

TEST_F(DeviceTabTest, DeletingAModeWithOneBankUsesTheSingularAndWithoutBanksAsksNothing) {
    // Three modes are needed because two get deleted and the last one cannot be. Only "B" owns a
    // bank.
    Device d("D");
    auto m1 = d.addMode("A");
    d.addSet(m1, "A1", "1-16");
    auto m2 = d.addMode("B");
    auto b1 = d.addSet(m2, "B1", "1-16");
    auto m3 = d.addMode("C");
    d.addSet(m3, "C1", "1-16");
    d.addBank(b1, "Solo");
    ready(d);
    DeviceTabPresenter tab(ctx.context(), *d);
    tab.layoutLoaded();
    // "C" in row 2 goes first, so "B" is still in row 1 for the second deletion.
    tab.selectModeRow(2);
    tab.deleteMode();
    EXPECT_TRUE(ctx.ui().alerts.empty());
    EXPECT_EQ(d->countOfModes(), 2u);

    tab.selectModeRow(1);
    ctx.ui().chooseAnswers.push_back(1);
    tab.deleteMode();
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "A Bank belongs to this mode - it will be deleted too.");
    EXPECT_EQ(ctx.ui().alerts[0].info,
              "To keep the bank, use the Bank editor to change its channel set to one "
              "belonging to a different mode.");
    EXPECT_EQ(d->countOfAllBanks(), 0u);
}

TEST_F(DeviceTabTest, AddModeMakesNewModeWithNewChannelSetOnAllChannelsAndSelectsIt) {
    vc->addMode();
    EXPECT_EQ(vc->modeNames(), (std::vector<std::string>{"Multi", "Single", "New Mode"}));
    EXPECT_EQ(vc->selectedModeRow(), 2);
    EXPECT_EQ(vc->chSetNames(), std::vector<std::string>{"New Channel Set"});
    EXPECT_EQ(vc->activeChs(), "1-16");
    // New modes and sets are appended, so back() finds the ones just made.
    auto mode = dev->modes().back();
    auto set = dev->channelSets().back();
    EXPECT_EQ(set->mode(), mode);
    // The new set takes channels 1-16, which leaves the new mode none to give away.
    EXPECT_TRUE(mode->availableChannels().allOff());
    EXPECT_EQ(setUpdates, std::vector<const void*>{dev.synth.get()});
    EXPECT_EQ(modesUpdated, std::vector<const void*>{dev.synth.get()});
    EXPECT_GE(dev.takeEdits(), 1u);

    vc->addMode(); // names are references in written files: the second gets a number
    EXPECT_EQ(dev->modes().back()->name(), "New Mode 2");
    EXPECT_EQ(dev->channelSets().back()->name(), "New Channel Set 2");
}

TEST_F(DeviceTabTest, AddChannelSetTakesFreeChannelsOnly) {
    answerSheet<CNSSheetPresenter>([](CNSSheetPresenter& s) {
        // Of 16 channels "Lower" holds 1-8 and "Upper" 9-12, so 13-16 remain. This handler runs
        // while addChSet has its sheet open, and the value of ok() is its answer.
        EXPECT_EQ(s.freeMsg(), "13-16");
        s.setName("Drums");
        s.setChanString("14-16");
        return s.ok();
    });
    vc->addChSet();
    EXPECT_EQ(vc->chSetNames(), (std::vector<std::string>{"Lower", "Upper", "Drums"}));
    auto drums = dev->channelSets().back();
    EXPECT_EQ(drums->mode(), multi);
    EXPECT_EQ(drums->channelsString(), "14-16");
    // The mode's channel slots must follow the set's own channel text: 15 lies within "14-16".
    EXPECT_EQ(slotChannelSet(multi->objectInChNameSetAssignsAtIndex(15)), drums);
    EXPECT_EQ(setUpdates, std::vector<const void*>{dev.synth.get()});

    vc->addChSet(); // cancelled
    // The fixture's three sets plus "Drums" make four; the sheet without a queued answer added
    // none.
    EXPECT_EQ(dev->countOfChannelSets(), 4u);

    answerSheet<CNSSheetPresenter>([](CNSSheetPresenter& s) {
        s.setName("Last");
        // Channel 13 is the one "Drums" left free, so taking it fills the mode.
        s.setChanString("13");
        return s.ok();
    });
    vc->addChSet();
    EXPECT_FALSE(vc->buttons().addChSet); // the mode is full now
    EXPECT_TRUE(vc->addMsgVisible());
}

TEST_F(DeviceTabTest, DeletingASetWithoutBanksJustRemovesIt) {
    answerSheet<CNSSheetPresenter>([](CNSSheetPresenter& s) {
        s.setName("Spare");
        s.setChanString("13-16");
        return s.ok();
    });
    vc->addChSet();
    vc->selectChSetRow(2);
    vc->deleteChSet();
    // The one recorded sheet is the one that added "Spare". Deleting a set without banks opened no
    // other.
    EXPECT_TRUE(ctx.ui().sheets.size() == 1u);
    EXPECT_EQ(vc->chSetNames(), (std::vector<std::string>{"Lower", "Upper"}));
    EXPECT_EQ(dev->countOfChannelSets(), 3u);
    // The deleted set's channels return to the mode's free ones.
    EXPECT_TRUE(multi->availableChannels().isOn(13));
}

TEST_F(DeviceTabTest, DeletingASetWithBanksReassignsThemToAnotherSetOfTheMode) {
    vc->selectChSetRow(0); // Lower owns L1 and L2
    answerSheet<ReassignCSSheetPresenter>([](ReassignCSSheetPresenter& s) {
        EXPECT_EQ(s.warning(), "This ChannelSet owns 2 banks");
        // The choices leave out the set being deleted and also "Whole", which belongs to the other
        // mode.
        EXPECT_EQ(s.chSetNames(), std::vector<std::string>{"Upper"});
        // The sheet is accepted without picking a row, so the banks go to the first choice.
        return s.ok();
    });
    vc->deleteChSet();
    // The moved banks line up behind the target's own: U1, then L1 and L2 in their old order.
    EXPECT_EQ(bankNames(*dev), (std::vector<std::string>{"U1", "L1", "L2", "W1", "W2", "W3"}));
    EXPECT_EQ(upper->banks().size(), 3u);
    EXPECT_EQ(dev->indexOfChannelSet(lower.get()), kODNotFound);
    EXPECT_EQ(vc->chSetNames(), std::vector<std::string>{"Upper"});
    EXPECT_EQ(vc->selectedChannelSet(), upper);
    // "Upper" is now the mode's only set, so it cannot be deleted in turn.
    EXPECT_FALSE(vc->buttons().deleteChSet);
    EXPECT_GE(dev.takeEdits(), 1u);
}

TEST_F(DeviceTabTest, ReassignCancelledOrOneBankMessage) {
    vc->selectChSetRow(1);
    vc->deleteChSet(); // cancelled
    ASSERT_EQ(ctx.ui().sheets.size(), 1u);
    EXPECT_EQ(dev->countOfChannelSets(), 3u);
    EXPECT_EQ(upper->banks().size(), 1u);
    answerSheet<ReassignCSSheetPresenter>([](ReassignCSSheetPresenter& s) {
        EXPECT_EQ(s.warning(), "This ChannelSet owns 1 bank");
        return s.ok();
    });
    // The row is chosen again so that this attempt does not rely on what the cancelled one left
    // selected.
    vc->selectChSetRow(1);
    vc->deleteChSet();
    // "Lower" had L1 and L2 and now gains U1.
    EXPECT_EQ(lower->banks().size(), 3u);
}

TEST_F(DeviceTabTest, ChannelsFieldNarrowingFreesChannelsAndClashesAreRefused) {
    vc->selectModeRow(1);
    EXPECT_FALSE(vc->buttons().addChSet);
    // Going from "1-16" to "1-12" frees 13-16, so a set can be added again and the message
    // disappears.
    vc->setActive("1-12");
    EXPECT_EQ(whole->channelsString(), "1-12");
    EXPECT_TRUE(vc->buttons().addChSet);
    EXPECT_FALSE(vc->addMsgVisible());
    EXPECT_TRUE(single->availableChannels().isOn(16));
    EXPECT_GE(dev.takeEdits(), 1u);

    vc->selectModeRow(0);
    struct Case {
        const char* text;
        const char* message;
    } refused[] = {
        {"9", "Channel 9 belongs to another Channel Set"},
        {"x", "A Channel Set must be on at least one MIDI channel"},
        {"0, 17", "A Channel Set must be on at least one MIDI channel"},
    };
    // Channel 9 is held by "Upper". "x" yields no channel, and 0 and 17 both lie outside 1-16, so
    // those two texts would leave the set empty. After each refusal both the model and the field
    // must be back at "1-8".
    for (const auto& c : refused) {
        ctx.ui().alerts.clear();
        vc->setActive(c.text);
        ASSERT_EQ(ctx.ui().alerts.size(), 1u) << c.text;
        EXPECT_EQ(ctx.ui().alerts[0].message, c.message);
        EXPECT_EQ(lower->channelsString(), "1-8");
        EXPECT_EQ(vc->activeChs(), "1-8");
    }
    // Channel 13 is free in "Multi", so widening the set to it is accepted.
    vc->setActive("1-8, 13");
    EXPECT_EQ(lower->channelsString(), "1-8, 13");
    // Slots are indexed by channel number counted from 1: index 13 is channel 13, the one just
    // added.
    EXPECT_EQ(slotChannelSet(multi->objectInChNameSetAssignsAtIndex(13)), lower);
}

TEST_F(DeviceTabTest, MidiChannelFieldAcceptsOnlyAChannelOfTheSet) {
    vc->setMIDIChannel("4");
    EXPECT_EQ(lower->midiChannel(), 4);
    EXPECT_EQ(vc->midiChannel(), "4");
    // Channel 12 belongs to "Upper" and not to the selected "Lower", so the entry is dropped and
    // the field goes back to 4.
    vc->setMIDIChannel("12");
    EXPECT_EQ(lower->midiChannel(), 4);
    EXPECT_EQ(vc->midiChannel(), "4");
}

TEST_F(DeviceTabTest, MidiInitializationFieldShowsTheNormalisedText) {
    // Text that is partly understood is accepted: "junk" and the extra space are dropped, and the
    // two recognised parts are kept. The single alert counted at the end shows that this raised
    // none.
    vc->setSysex("(7,100)  junk [3]");
    EXPECT_EQ(multi->midiInitialization().blockGui(), "(7,100) [3]");
    EXPECT_EQ(vc->sysexField(), "(7,100) [3]");
    EXPECT_TRUE(vc->buttons().transmitBtn);
    // Empty text is a valid entry that removes the initialization, which disables transmitting.
    vc->setSysex("");
    EXPECT_FALSE(vc->buttons().transmitBtn);
    EXPECT_GE(dev.takeEdits(), 1u);
    // Hex typed without brackets is a system exclusive message.
    vc->setSysex("f0 7e 7f 09 01 f7");
    EXPECT_EQ(vc->sysexField(), "<F0 7E 7F 09 01 F7>");
    // What is not understood is refused with what the field takes; the value stays.
    vc->setSysex("hello");
    EXPECT_EQ(vc->sysexField(), "<F0 7E 7F 09 01 F7>");
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "The MIDI initialization \"hello\" was not understood.");
}

TEST_F(DeviceTabTest, RenamingPostsModesUpdated) {
    vc->renameMode(1, "Solo");
    vc->renameChSet(1, "Top");
    vc->renameChSet(5, "Nowhere");
    vc->renameMode(0, "");
    EXPECT_EQ(single->name(), "Solo");
    EXPECT_EQ(upper->name(), "Top");
    EXPECT_EQ(multi->name(), "Multi");
    EXPECT_EQ(vc->modeNames(), (std::vector<std::string>{"Multi", "Solo"}));
    EXPECT_EQ(vc->chSetNames(), (std::vector<std::string>{"Lower", "Top"}));
    // Four calls give two posts: row 5 does not exist and an empty name is refused, so neither of
    // those announces a change. Renaming a set posts the same notification as renaming a mode.
    EXPECT_EQ(modesUpdated.size(), 2u);
}

TEST_F(DeviceTabTest, MiddevButtonOpensTheEditorOrTheDuplicates) {
    vc->editMiddev();
    ASSERT_EQ(tabWindows->requests.size(), 1u);
    EXPECT_EQ(tabWindows->requests[0].kind, "middev");
    EXPECT_EQ(tabWindows->windows[0]->calls,
              (std::vector<std::string>{"bringToFront", "setTitle Acme.middev"}));

    // The entry carries the same manufacturer and model as the fixture's device, Acme X1. The
    // second presenter is made afterwards, so it sees the duplicate when it loads.
    ctx.context().instance<ODDeviceDB>().addDuplicate({"/x.middev", "Acme", "X1"});
    DeviceTabPresenter tab(ctx.context(), *dev);
    tab.layoutLoaded();
    EXPECT_TRUE(tab.dupMsgVisible());
    EXPECT_EQ(tab.middevButtonTitle(), "Show Duplicates...");
    tab.editMiddev();
    tab.editMiddev(); // the open duplicates window is brought forward, not made again
    // One request came from the middev editor and one from the first of the two calls for
    // duplicates.
    ASSERT_EQ(tabWindows->requests.size(), 2u);
    EXPECT_EQ(tabWindows->requests[1].kind, "duplicates");
    EXPECT_EQ(tabWindows->windows[1]->calls.back(), "setTitle Duplicate Middev Entries");
    tabWindows->windows.clear(); // the window closed
    tab.editMiddev();
    // Clearing the windows leaves the recorded requests in place, so the count rises from 2 to 3
    // when a new window has to be made.
    EXPECT_EQ(tabWindows->requests.size(), 3u);
}

TEST_F(DeviceTabTest, FindInAllBanksOpensTheFinderAndTheDeviceKnowsItsTab) {
    vc->globalFinder();
    EXPECT_EQ(windows->finderRequests, std::vector<ODSynth*>{dev.synth.get()});
    dev->setGUI(vc.get());
    // The name is changed on the model directly, so the tab is brought up to date through the
    // device's gui pointer.
    multi->setName("Renamed");
    dev->gui()->refresh();
    EXPECT_EQ(vc->modeNames()[0], "Renamed");
    vc.reset();
    // Destroying the presenter must clear the device's pointer to it, or the device would keep a
    // dangling one.
    EXPECT_EQ(dev->gui(), nullptr);
}

TEST_F(DeviceTabTest, TheSelectedSetsNoteListIsShownAndChosen) {
    auto kit = dev->newNoteNameList();
    kit->setName("Kit");
    auto toms = dev->newNoteNameList();
    toms->setName("Toms");
    upper->setNoteList(toms);
    vc->refresh();
    EXPECT_EQ(vc->noteListChoices(), (std::vector<std::string>{"None", "Kit", "Toms"}));
    // Row 0 is "None", so each list sits one row below its place in the device: "Kit" is row 1 and
    // "Toms" row 2.
    EXPECT_EQ(vc->chSetNoteListRow(), 0); // Lower has none
    vc->selectChSetRow(1);
    EXPECT_EQ(vc->chSetNoteListRow(), 2);

    vc->setChSetNoteList(1);
    EXPECT_EQ(upper->noteList(), kit);
    EXPECT_EQ(vc->chSetNoteListRow(), 1);
    EXPECT_TRUE(dev->prefs().synthDirty());
    vc->setChSetNoteList(7); // no such row: nothing changes
    EXPECT_EQ(upper->noteList(), kit);
    // Choosing row 0 takes the note list away from the set.
    vc->setChSetNoteList(0);
    EXPECT_EQ(upper->noteList(), nullptr);

    // A deleted list leaves no set pointing at it.
    upper->setNoteList(kit);
    // "Upper" was pointed at "Kit" again just before, because the deletion has a reference to
    // clear only while a set uses the list.
    dev->deleteNoteNameList(kit);
    EXPECT_EQ(upper->noteList(), nullptr);
    // The choices are rebuilt without "Kit", which moves "Toms" up to row 1, while "Upper" falls
    // back to "None".
    vc->refresh();
    vc->selectChSetRow(1);
    EXPECT_EQ(vc->noteListChoices(), (std::vector<std::string>{"None", "Toms"}));
    EXPECT_EQ(vc->chSetNoteListRow(), 0);
}

} // namespace
} // namespace ondrelle::test

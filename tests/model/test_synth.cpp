#include "FakeWindowPorts.h"
#include "ModelTestSupport.h"
#include "midi/RMIDI.h"
#include "midi/virtual/VirtualMidiStudio.h"
#include "model/ODDragDictionary.h"
#include "model/ODNoteList.h"

namespace ondrelle {
namespace {

using test::ModelTest;
using test::NotificationLog;
using test::patch;
using Names = std::vector<std::string>;

// Counts the refreshes a device asks of its view. It is handed over by raw pointer and lives on
// the test's stack, while the fixture's device outlives the test body, so each user calls
// setGUI(nullptr) before returning.
struct RecordingSynthView final : DeviceTabPort {
    int refreshes = 0;
    void refresh() override { ++refreshes; }
};

// The list is attached while still empty and filled afterwards, so the patches arrive through a
// list the bank already holds. Nothing is registered with a device here; that is left to the
// caller.
ODBankPtr bankWithPatches(const std::string& name, ODPatchArray patches) {
    auto bank = ODBank::create();
    bank->setName(name);
    auto list = ODPatchList::create();
    list->setName(name);
    bank->setPatchList(list);
    list->setPatches(patches);
    return bank;
}

TEST(ODSynth, NewDevice) {
    fakes::TestContext tc;
    tc.context().instance<ODDragDictionary>().begin(PatchDrag{});
    ODSynth s(&tc.context()); // a device made in a context empties its drag record
    EXPECT_TRUE(tc.context().instance<ODDragDictionary>().empty());
    EXPECT_TRUE(s.startingUp());
    EXPECT_EQ(s.countOfPatchLists(), 0u);
    EXPECT_EQ(s.countOfModes(), 0u);
    // An index beyond the end, here 0 in an empty collection, gives null instead of failing.
    EXPECT_EQ(s.objectInModesAtIndex(0), nullptr);
    EXPECT_EQ(s.currentMode(), nullptr);
    EXPECT_EQ(s.midnamFlavor(), 2);
    EXPECT_EQ(s.cnfgID(), 255);
    EXPECT_EQ(s.sysexID(), 0);
    EXPECT_EQ(s.manufacturer(), "");
    EXPECT_EQ(s.model(), "");
    EXPECT_TRUE(s.models().empty());
    EXPECT_EQ(s.modeSeqNum().availableIndexes().size(), 10u);
    // rbegin() reads the highest free index, so this fixes the upper end of the range, where the
    // line before fixes the count.
    EXPECT_EQ(*s.cSetSeqNum().availableIndexes().rbegin(), 20u);
    EXPECT_FALSE(s.hasNoteReferences());
}

// Setting a model does two things: it becomes the current one, and it joins models() unless it is
// there already. X1, X1, X2, X1 therefore leaves two entries in order of first use, with X1
// current.
TEST_F(ModelTest, IdentityAndDeviceID) {
    synth->setModel("X1");
    synth->setModel("X1");
    synth->setModel("X2");
    synth->setModel("X1");
    EXPECT_EQ(synth->models(), (Names{"X1", "X2"}));
    EXPECT_EQ(synth->deviceModelName(), "X1");

    // The ID sent is the user's number minus the base, cut to eight bits: 0 - 1 = -1 wraps to 255,
    // 17 - 1 = 16, and 300 - 0 = 300 - 256 = 44.
    const struct {
        int user, base, id;
    } ids[] = {{0, 1, 255}, {17, 1, 16}, {300, 0, 44}, {-1, 0, 255}, {16, 0, 16}};
    for (const auto& c : ids) {
        synth->setUserSysexID(c.user);
        synth->setIdBase(std::uint8_t(c.base));
        EXPECT_EQ(synth->sysexID(), c.id) << c.user << " " << c.base;
    }
}

TEST_F(ModelTest, ReadSysexIDTakesTheRoutedPortsDeviceID) {
    RecordingSynthView view;
    synth->setGUI(&view);
    // This default is what userSysexID() must report for as long as no port supplies a usable ID.
    synth->setDefaultID(16);
    synth->readSysexID(); // no routed port
    EXPECT_EQ(synth->userSysexID(), 16);
    EXPECT_EQ(synth->cnfgID(), 255);
    // The view is refreshed even though no port was found and cnfgID() kept its initial 255.
    EXPECT_EQ(view.refreshes, 1);

    // The backend is chosen before the destinations are listed, so that the two virtual ones added
    // below are what RMIDI reports, in the order they were added.
    ctx.settings().setOverride("OD_midiBackend", Value("virtual"));
    auto& studio = ctx.context().instance<VirtualMidiStudio>();
    studio.addDestination("Zero", "", "", "Virtual", 0);
    // Wider than a byte on purpose: the low eight bits of 0x111 are 0x11, or 17, which is the
    // value expected at the end.
    studio.addDestination("Seventeen", "", "", "Virtual", 0x111);
    auto& midi = ctx.context().instance<RMIDI>();
    ASSERT_EQ(midi.destinations().size(), 2u);
    synth->prefs().setSynthPort(midi.destinations()[0]); // device ID 0 counts as none
    synth->readSysexID();
    EXPECT_EQ(synth->userSysexID(), 16);
    synth->prefs().setSynthPort(midi.destinations()[1]);
    synth->readSysexID();
    EXPECT_EQ(synth->cnfgID(), 0x11);
    EXPECT_EQ(synth->userSysexID(), 0x11);
    synth->setGUI(nullptr);
}

TEST_F(ModelTest, UpdateAllBanksGivesEachSetItsRange) {
    auto a = addSet("A", "1");
    auto b = addSet("B", "2");
    auto c = addSet("C", "3");
    for (int i = 0; i < 3; ++i)
        a->addBank(ODBank::create());
    for (int i = 0; i < 2; ++i)
        c->addBank(ODBank::create());
    // Discards the edits made by the setup, so that the last check counts those of
    // updateAllBanks() alone.
    takeEdits();
    NotificationLog posts(ctx.notifications());
    synth->updateAllBanks();
    // A range is the location and the number of a set's banks in allBanks(). A has three, so B,
    // though empty, still gets location 3 with length 0, and C starts at 3 as well.
    EXPECT_EQ(a->range(), (IndexRange{0, 3}));
    EXPECT_EQ(b->range(), (IndexRange{3, 0}));
    EXPECT_EQ(c->range(), (IndexRange{3, 2})); // location = the banks of the sets before it
    ASSERT_EQ(synth->countOfAllBanks(), 5u);
    EXPECT_EQ(synth->allBanks()[3], c->banks()[0]);
    // One post covers all three sets, and recomputing the ranges does not count as an edit of the
    // document.
    EXPECT_EQ(posts.count("BanksUpdate", synth.get()), 1u);
    EXPECT_EQ(takeEdits(), 0u);
}

TEST_F(ModelTest, StandardAndCustomBanks) {
    addSet("S", "1-16");
    // Arguments after the name are bank select MSB, LSB and program. Plain's patches agree on 0/1,
    // Mixed's are split between 0/1 and 0/2, and that alone makes one standard and the other
    // custom. Empty has no patches and appears in neither group.
    auto plain = bankWithPatches("Plain", {patch("a", 0, 1, 0), patch("b", 0, 1, 1)});
    auto mixed = bankWithPatches("Mixed", {patch("a", 0, 1, 0), patch("b", 0, 2, 1)});
    auto empty = ODBank::create();
    empty->setName("Empty");
    for (const auto& b : {plain, mixed, empty})
        synth->addPatchBank(b);
    EXPECT_EQ(synth->standardBanks(), ODBankArray{plain});
    EXPECT_EQ(synth->standardBankNames(), Names{"Plain"});
    EXPECT_EQ(synth->customBanks(), ODBankArray{mixed});
    EXPECT_FALSE(synth->bankNameIsUnique("Plain"));
    // Bank names are compared with regard to case, whereas the patch search below ignores it: "A"
    // finds the patch "a" in both banks.
    EXPECT_TRUE(synth->bankNameIsUnique("plain"));
    EXPECT_EQ(test::namesOf(synth->findAllPatchesContaining("A")), (Names{"a", "a"}));
}

TEST_F(ModelTest, BankOperationsWithoutAChannelSetAlert) {
    auto bank = ODBank::create();
    bank->setName("Lost");
    // With no channel set to receive it, the bank is refused with an alert and does not reach
    // allBanks().
    synth->addPatchBank(bank);
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].kind, "alert1");
    EXPECT_EQ(ctx.ui().alerts[0].message, "\rNo channel set to put the new bankinto");
    EXPECT_EQ(ctx.ui().alerts[0].info, "Lost");
    EXPECT_EQ(synth->countOfAllBanks(), 0u);

    // Now a set exists but does not contain the bank. Each of the three calls below looks up the
    // bank's set, fails and raises one alert, hence three in all.
    addSet("S", "1");
    ctx.ui().alerts.clear();
    EXPECT_EQ(synth->channelSetIndexForBank(bank.get()), -1);
    EXPECT_FALSE(synth->setCurrentChannelSetFromBank(bank));
    synth->moveBankToChannelSet(bank, 0);
    ASSERT_EQ(ctx.ui().alerts.size(), 3u);
    for (const auto& a : ctx.ui().alerts) {
        EXPECT_EQ(a.message, "Could not find a channel set for bank:");
        EXPECT_EQ(a.info, "Lost");
    }
    // Index 0 was a valid target, so this shows that a bank without a source set is not added to
    // the target either.
    EXPECT_TRUE(synth->objectInChannelSetsAtIndex(0)->banks().empty());
}

TEST_F(ModelTest, NewUserBank) {
    // The new bank needs a channel set to go into; without one the call would end in an alert.
    auto set = addSet("S", "1-16");
    NotificationLog posts(ctx.notifications());
    auto bank = synth->newUserBankNamed("Mine");
    EXPECT_TRUE(bank->user());
    EXPECT_EQ(bank->name(), "Mine");
    EXPECT_EQ(set->banks(), ODBankArray{bank});
    EXPECT_EQ(synth->allBanks(), ODBankArray{bank});
    ASSERT_TRUE(bank->patchList());
    // The bank's list is created along with it and registered under the bank's name, which is free
    // here. A taken name would get a number appended.
    EXPECT_EQ(synth->patchListNamed("Mine"), bank->patchList());
    EXPECT_EQ(bank->patchListName(), "Mine");
    EXPECT_EQ(posts.count("UpdateBanks", synth.get()), 1u);
    EXPECT_EQ(posts.count("PatchlistUpdate", synth.get()), 1u);
    // A lower bound, unlike the two exact counts above: the banks may be recomputed more than once
    // on the way.
    EXPECT_GE(posts.count("BanksUpdate", synth.get()), 1u);
    EXPECT_TRUE(ctx.ui().alerts.empty());

    RecordingSynthView view;
    synth->setGUI(&view);
    auto filled = synth->newBankNamedFromPatchArray("Filled", {patch("x", 0, 0, 0), patch("y", 0, 0, 1)});
    EXPECT_EQ(filled->patches().size(), 2u);
    // Creating the bank together with its two patches refreshes the view once, not once per patch.
    EXPECT_EQ(view.refreshes, 1);
    synth->setGUI(nullptr);
}

TEST_F(ModelTest, DeletePatchBank) {
    auto set = addSet("S", "1-16");
    auto own = synth->newUserBankNamed("Own");
    auto sharing = synth->newUserBankNamed("Sharing");
    auto partner = ODBank::create();
    sharing->setPatchList(synth->patchListNamed("Sharing"));
    // From here two banks hold the list "Sharing", while "Own" is held by a single bank. That
    // difference decides which registry entry survives the deletions below.
    partner->setPatchList(sharing->patchList());
    set->addBank(partner);
    // The partner went straight into the set and not through the device, so the device's flat list
    // of banks is rebuilt before anything is deleted.
    synth->updateAllBanks();

    synth->deletePatchBank(own);
    EXPECT_FALSE(synth->patchListNamed("Own"));
    synth->deletePatchBank(sharing); // a shared list stays registered
    EXPECT_TRUE(synth->patchListNamed("Sharing"));
    EXPECT_EQ(set->banks(), ODBankArray{partner});
    EXPECT_EQ(synth->allBanks(), ODBankArray{partner});
    EXPECT_TRUE(ctx.ui().alerts.empty());
}

TEST_F(ModelTest, MovingBanks) {
    auto a = addSet("A", "1");
    auto b = addSet("B", "2");
    auto x = ODBank::create(), y = ODBank::create();
    a->addBank(x);
    a->addBank(y);
    // moveBankToIndex() is not told which set to reorder, so A is made the current one first.
    synth->setCurrentChannelSet(a);
    synth->moveBankToIndex(y, 0);
    EXPECT_EQ(a->banks(), (ODBankArray{y, x}));
    synth->moveBankToChannelSet(x, 1);
    EXPECT_EQ(a->banks(), ODBankArray{y});
    EXPECT_EQ(b->banks(), ODBankArray{x});
    // The move also updates the ranges: A keeps one bank, so B's single bank sits at location 1.
    EXPECT_EQ(b->range(), (IndexRange{1, 1}));
    synth->moveBankToChannelSet(x, 1); // into its own set: kept, not lost
    EXPECT_EQ(b->banks(), ODBankArray{x});
    synth->moveBankToChannelSet(x, 7); // no such set
    EXPECT_EQ(b->banks(), ODBankArray{x});
}

TEST_F(ModelTest, ChannelSetsAndTheCurrentOne) {
    auto mode = std::make_shared<ODMode>();
    synth->addObjectToModes(mode);
    auto low = std::make_shared<ODChannelSet>();
    low->setChannels("1-8");
    // Set and mode are linked from both sides: the set points to its mode, and the mode records
    // which channels the set takes. The removal further down has to undo the second part.
    low->setMode(mode);
    mode->addChannelsFromSet(low);
    auto high = std::make_shared<ODChannelSet>();
    high->setChannels("9-16");
    high->setMode(mode);
    mode->addChannelsFromSet(high);
    synth->addChannelNameSet(low);
    synth->addChannelNameSet(high);
    EXPECT_EQ(low->synth(), synth.get());
    // Adding a set makes it current, so the one added last wins.
    EXPECT_EQ(synth->currentChannelSet(), high);
    EXPECT_EQ(synth->currentMode(), mode);
    EXPECT_EQ(synth->channelSetStrings(), (Names{"1-8", "9-16"}));

    EXPECT_TRUE(synth->setCurrentChannelSetFromSet({2, 3}));
    EXPECT_EQ(synth->currentChannelSet(), low);
    // Channels 8 and 9 lie in different sets, so no set covers the request. The call then returns
    // false and also clears the current set instead of leaving the old one.
    EXPECT_FALSE(synth->setCurrentChannelSetFromSet({8, 9}));
    EXPECT_EQ(synth->currentChannelSet(), nullptr);
    synth->setCurrentChannelSetToIndex(1);
    EXPECT_EQ(synth->currentChannelSet(), high);

    NotificationLog posts(ctx.notifications());
    // Removing the current set leaves none current, but the mode stays. The mode gives up channels
    // 9-16, so its used channels shrink to 1-8.
    synth->removeChannelNameSet(high);
    EXPECT_EQ(synth->currentChannelSet(), nullptr);
    EXPECT_EQ(synth->currentMode(), mode);
    EXPECT_EQ(mode->usedChannels().onChannelString(), "1-8");
    EXPECT_EQ(synth->countOfChannelSets(), 1u);
    EXPECT_EQ(posts.count("ChannelSetUpdate", synth.get()), 1u);

    // Without an argument the device creates the set itself, adds it and makes it current.
    synth->addChannelNameSet();
    EXPECT_EQ(posts.count("ChannelSetUpdate", synth.get()), 2u);
    EXPECT_EQ(synth->countOfChannelSets(), 2u);
    EXPECT_EQ(synth->currentChannelSet(), synth->objectInChannelSetsAtIndex(1));
    EXPECT_EQ(synth->currentMode(), mode); // a set without mode: the first mode
}

TEST_F(ModelTest, PatchListRegistry) {
    auto list = ODPatchList::create();
    list->setName("L");
    NotificationLog posts(ctx.notifications());
    synth->addPatchList(list);
    EXPECT_EQ(posts.count("PatchlistUpdate", synth.get()), 1u);
    // An unknown key and a missing one are both ignored without a post, so the count stays at the
    // one from adding.
    synth->renamePatchList(std::string("nothing here"), "M");
    synth->renamePatchList(std::nullopt, "M");
    EXPECT_EQ(posts.count("PatchlistUpdate"), 1u);
    synth->renamePatchList(std::string("L"), "L");
    EXPECT_EQ(synth->patchListNamed("L"), list);
    synth->renamePatchList(std::string("L"), "M");
    EXPECT_EQ(synth->patchListNames(), Names{"M"});
    EXPECT_EQ(list->name(), "M");
    synth->deletePatchNameList("M");
    EXPECT_EQ(synth->countOfPatchLists(), 0u);
    // The three posts are the adding, the rename from L to M and the deletion. Renaming L to
    // itself posted nothing.
    EXPECT_EQ(posts.count("PatchlistUpdate", synth.get()), 3u);

    synth->setStartingUp(true); // this device starting up: the registry posts nothing
    // The list kept the name M from its earlier rename, so it is registered under M this time.
    synth->addPatchList(list);
    synth->renamePatchList(std::string("M"), "N");
    synth->deletePatchNameList("N");
    EXPECT_EQ(posts.count("PatchlistUpdate"), 3u);
    synth->setStartingUp(false);

    // a bank whose list name differs from its name: the new list goes under the list name
    auto bank = ODBank::create();
    bank->setName("Bank");
    bank->setPatchListName(std::string("Names"));
    auto named = synth->newPatchNameListForBank(bank);
    EXPECT_EQ(named, synth->patchListNamed("Names"));
    EXPECT_EQ(bank->patchList(), named);
    // With no patch list name set, the bank's own name serves as the key.
    auto plain = ODBank::create();
    plain->setName("Plain");
    auto made = synth->newPatchNameListForBank(plain);
    EXPECT_EQ(made, synth->patchListNamed("Plain"));
    EXPECT_EQ(plain->patchList(), made);
    // A second call returns the list the bank already holds and makes no new one.
    EXPECT_EQ(synth->newPatchNameListForBank(plain), made);
}

TEST_F(ModelTest, NoteLists) {
    NotificationLog posts(ctx.notifications());
    auto a = synth->newNoteNameList();
    EXPECT_EQ(a->synth(), synth.get());
    EXPECT_EQ(posts.count("noteListUpdate", synth.get()), 1u);
    // While the device is reading, a new note list is still added but not announced, so the count
    // below remains 1.
    synth->setReading(true);
    auto b = synth->newNoteNameList();
    EXPECT_EQ(posts.count("noteListUpdate"), 1u);
    synth->setReading(false);
    // The list is renamed after it was added and must still be found, so the lookup goes by the
    // present name. It also respects case.
    b->setName("Kit");
    EXPECT_EQ(synth->noteListWithName("Kit"), b);
    EXPECT_TRUE(synth->noteListExists("Kit"));
    EXPECT_FALSE(synth->noteListExists("kit"));
    EXPECT_EQ(synth->countOfNoteLists(), 2u);
}

TEST_F(ModelTest, InitNewWithData) {
    Value::Dict s1{{"name", Value("Low")}, {"channels", Value("1-10")}};
    Value::Dict s2{{"name", Value("High")}, {"channels", Value("11-16")}};
    Value data(Value::Dict{{"mfg", Value("Acme")},
                           {"model", Value("X1")},
                           {"chSets", Value(Value::Array{Value(s1), Value(s2)})}});
    // Set by hand so that initNewWithData() runs as it would for a fresh device. The call itself
    // ends the start-up.
    synth->setStartingUp(true);
    takeEdits();
    synth->initNewWithData(data);
    EXPECT_FALSE(synth->startingUp());
    EXPECT_EQ(synth->manufacturer(), "Acme");
    EXPECT_EQ(synth->model(), "X1");
    ASSERT_EQ(synth->countOfModes(), 1u);
    auto mode = synth->objectInModesAtIndex(0);
    EXPECT_EQ(mode->name(), "Mode 1");
    EXPECT_EQ(mode->modeNum(), 1);
    ASSERT_EQ(synth->countOfChannelSets(), 2u);
    auto low = synth->objectInChannelSetsAtIndex(0), high = synth->objectInChannelSetsAtIndex(1);
    // The mode's assignments are indexed by channel number from 1: slots 1 to 10 must refer to Low
    // and 11 to 16 to High.
    for (std::size_t c = 1; c <= 16; ++c)
        EXPECT_EQ(slotChannelSet(mode->objectInChNameSetAssignsAtIndex(c)), c <= 10 ? low : high) << c;
    EXPECT_EQ(low->storedName(), "Low");
    EXPECT_EQ(high->mode(), mode);
    // The first set ends up current here, although adding sets one by one leaves the last one
    // current.
    EXPECT_EQ(synth->currentChannelSet(), low);
    EXPECT_EQ(synth->currentMode(), mode);
    EXPECT_EQ(takeEdits(), 1u); // only the final mark: everything before ran while starting up

    // Data without channel sets is accepted: a mode is still made, but there is no current set.
    ODSynth empty;
    empty.initNewWithData(Value(Value::Dict{{"mfg", Value("A")}, {"model", Value("B")}}));
    EXPECT_EQ(empty.currentChannelSet(), nullptr);
    EXPECT_EQ(empty.countOfModes(), 1u);
    EXPECT_EQ(takeEdits(), 0u); // the new device marks its own document, not the active one's

    synth->setNewSynthData(Value(Value::Dict{{"mfg", Value("Other")}, {"model", Value("Y")}}));
    EXPECT_EQ(synth->manufacturer(), "Other");
    // New device data replaces the manufacturer, but the model is appended to those already known.
    EXPECT_EQ(synth->models(), (Names{"X1", "Y"}));
    EXPECT_EQ(takeEdits(), 1u);
}

TEST_F(ModelTest, EditMarkingFollowsTheDevicesOwnStartUp) {
    auto set = addSet("S", "1-16");
    auto bank = synth->newUserBankNamed("B");
    auto p = patch("p", 0, 0, 0);
    bank->setPatches({p});
    const struct {
        const char* what;
        std::function<void(int)> apply; // the argument makes each run a real change
    } edits[] = {
        {"patch name", [&](int i) { p->setName("n" + std::to_string(i)); }},
        {"patch program", [&](int i) { p->setPatchNum(i + 1); }},
        {"set name", [&](int i) { set->setName("s" + std::to_string(i)); }},
        {"bank name", [&](int i) { bank->setName("b" + std::to_string(i)); }},
        {"bank select", [&](int i) { bank->setBankSelect(ODBankSelect(std::uint8_t(i), 0)); }},
        {"bank init", [&](int i) { bank->setMIDIInitialization("[" + std::to_string(i) + "]"); }},
        {"device data", [&](int) { synth->setNewSynthData(Value(Value::Dict{})); }},
    };
    int run = 0;
    // The third pass goes back to false to prove that marking resumes once start-up is over.
    for (bool startingUp : {false, true, false}) {
        synth->setStartingUp(startingUp);
        for (const auto& e : edits) {
            takeEdits();
            // The counter runs on through the three passes, from 1 to 21, so no pass repeats an
            // earlier value and turns an edit into a no-op. The device data entry ignores it and
            // has to mark the document even for an empty dictionary.
            e.apply(++run);
            EXPECT_EQ(takeEdits() > 0, !startingUp) << e.what << " startingUp " << startingUp;
        }
    }

    // it is the edited device's start-up that counts, not the active device's
    ODSynth other;
    // A newly made device is still starting up, so the active device now has the flag set while
    // the edited patch's own device does not.
    Context::current().instance<GlobalPrefs>().setActiveSynth(&other);
    takeEdits();
    p->setName("while another device starts up");
    EXPECT_EQ(takeEdits(), 1u);
    // Puts the fixture's device back before `other` goes out of scope.
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
}

TEST_F(ModelTest, DestructionReturnsTheSequenceNumbers) {
    {
        ODSynth s;
        s.setModel("Seq Model");
        Context::current().instance<GlobalPrefs>().setActiveSynth(&s);
        // Declared after the device, so they are destroyed before it and never outlive the device
        // they point to.
        ODMode m1, m2;
        ODChannelSet set;
        // The names are read for their effect and the results dropped: a mode or set without a
        // name takes the next sequence number for its default name.
        for (ODMode* m : {&m1, &m2}) {
            m->setSynth(&s);
            (void)m->name();
        }
        set.setSynth(&s);
        (void)set.name();
    }
    // The destroyed device was the active one, so the pointer to it must have been cleared.
    EXPECT_EQ(Context::current().instance<GlobalPrefs>().activeSynth(), nullptr);
    const Value synths = ctx.settings().dictionaryForKey("Synths");
    const Value* entry = synths.find("Seq Model");
    ASSERT_TRUE(entry);
    // These are the next free numbers: two modes used 1 and 2, which leaves 3, and one channel set
    // used 1, which leaves 2.
    EXPECT_EQ(entry->UIntForKey("modeseq"), 3u);
    EXPECT_EQ(entry->UIntForKey("csetseq"), 2u);

    // a device made afterwards and given these settings counts on from there
    ODSynth next(&ctx.context());
    // The settings entry is found by model name, so the model has to be set before the preferences
    // are read.
    next.setModel("Seq Model");
    next.prefs().readPrefsFor(&next);
    EXPECT_EQ(next.prefs().modeSeq(), 3u);
}

TEST_F(ModelTest, IndexedCollections) {
    auto m1 = std::make_shared<ODMode>(), m2 = std::make_shared<ODMode>(), m3 = std::make_shared<ODMode>();
    synth->addObjectToModes(m1);
    // A null mode is ignored and takes up no slot.
    synth->addObjectToModes(nullptr);
    synth->insertObjectInModesAtIndex(m2, 0);
    // An index past the end appends, so the order becomes m2, m1, m3.
    synth->insertObjectInModesAtIndex(m3, 99);
    EXPECT_EQ(synth->modes(), (std::vector<ODModePtr>{m2, m1, m3}));
    EXPECT_EQ(synth->indexOfMode(m3.get()), 2u);
    EXPECT_EQ(synth->indexOfMode(nullptr), kODNotFound);
    // Overwrites m2 in slot 0, which gives m3, m1, m3. The removal that follows then has two
    // occurrences to take out and leaves m1.
    synth->replaceObjectInModesAtIndexWithObject(0, m3);
    synth->removeObjectFromModes(m3.get()); // every occurrence
    EXPECT_EQ(synth->modes(), std::vector<ODModePtr>{m1});
    synth->removeObjectFromModesAtIndex(5);
    synth->setModes(synth->modes()); // its own array: nothing
    EXPECT_EQ(synth->countOfModes(), 1u);
    synth->setModes({m2, m3});
    EXPECT_EQ(synth->modes(), (std::vector<ODModePtr>{m2, m3}));
    EXPECT_EQ(synth->objectInModesAtIndex(7), nullptr);
}

TEST_F(ModelTest, FinderAndCheckerGoThroughPorts) {
    EXPECT_FALSE(synth->containsProblems()); // no checker: nothing to fix
    synth->showFinder();                     // no factory: no window
    EXPECT_EQ(synth->fwc(), nullptr);

    auto& checker = fakes::ScriptedChecker::install();
    checker.answer = true;
    EXPECT_TRUE(synth->containsProblems());
    EXPECT_EQ(checker.runs, std::vector<ODSynth*>{synth.get()});

    // Installed after the first showFinder() call, so the single window counted below comes from
    // the second one.
    auto& factory = fakes::FakeWindowPorts::install().model;
    synth->showFinder();
    ASSERT_EQ(factory.finderWindows.size(), 1u);
    EXPECT_EQ(factory.finderRequests[0], synth.get());
    EXPECT_EQ(synth->fwc(), factory.finderWindows[0]);
    EXPECT_EQ(factory.finderWindows[0]->calls, (Names{"setTitle Find Patches", "bringToFront"}));
}

TEST_F(ModelTest, TransmitsToTheRoutedSynthPort) {
    auto& studio = ctx.context().instance<VirtualMidiStudio>();
    studio.addDestination("Synth In");
    auto dest = ctx.context().instance<RMIDI>().destinations().at(0);
    dest->useOutPort("synth");
    synth->prefs().setSynthPort(dest);
    ctx.settings().setOverride("OD_midiOn", Value(true));
    // Channel 0 goes into the low four bits of the status bytes, which is why 0xB0 and 0xC0 are
    // expected below.
    ctx.context().instance<RMIDIThreadState>().setChannel(0);

    auto bank = ODBank::create();
    bank->setBankSelect(ODBankSelect(1, 2));
    bank->setMIDIInitialization("(7,100)");
    bank->transmit(*synth);
    // An MSB of 255 counts as not set, so this patch sends its LSB and its program but no
    // controller 0.
    patch("p", 255, 5, 9)->sendPatchChange(*synth);
    ODBankSelect().transmit(*synth); // nothing set: nothing sent
    using B = std::vector<std::uint8_t>;
    std::vector<B> got;
    for (const auto& d : studio.delivered("Synth In"))
        got.push_back(d.bytes);
    // In order: the bank's initialization (controller 7 at 100), its bank select 1/2 as
    // controllers 0 and 32, then the patch's LSB 5 and program 9. The initialization must come
    // before the bank select.
    EXPECT_EQ(got, (std::vector<B>{{0xB0, 7, 100}, {0xB0, 0, 1}, {0xB0, 32, 2}, {0xB0, 32, 5}, {0xC0, 9}}));

    auto mode = std::make_shared<ODMode>();
    // In an initialization string, square brackets stand for a program change, as parentheses
    // above stand for a controller and its value.
    mode->setGuiMIDIInitialization("[3]");
    synth->addObjectToModes(mode);
    studio.clearDeliveries();
    synth->transmitModeInitialization();
    ASSERT_EQ(studio.delivered("Synth In").size(), 1u);
    EXPECT_EQ(studio.delivered("Synth In")[0].bytes, (B{0xC0, 3}));

    // The port is still routed, so the switch alone must keep both the bank and the patch from
    // sending.
    ctx.settings().setOverride("OD_midiOn", Value(false));
    studio.clearDeliveries();
    bank->transmit(*synth);
    patch("p", 0, 0, 1)->sendPatchChange(*synth);
    EXPECT_TRUE(studio.delivered("Synth In").empty());
}

// Builds a device whose objects refer to each other in several directions and keeps weak pointers
// to them. If two of them owned each other, they would survive the block and their pointers would
// not expire.
TEST(ODSynth, OwnershipHasNoCycles) {
    fakes::TestContext tc;
    std::weak_ptr<ODPatchList> list;
    std::weak_ptr<ODBank> bank;
    std::weak_ptr<ODPatch> p;
    std::weak_ptr<ODNoteList> kit;
    std::weak_ptr<ODMode> mode;
    std::weak_ptr<ODChannelSet> set;
    {
        ODSynth s;
        Context::current().instance<GlobalPrefs>().setActiveSynth(&s);
        auto m = std::make_shared<ODMode>();
        auto cs = std::make_shared<ODChannelSet>(ODIndexSet{1});
        cs->setMode(m);
        m->addChannelsFromSet(cs);
        s.addObjectToModes(m);
        s.addChannelNameSet(cs);
        auto b = s.newUserBankNamed("B");
        auto shared = ODBank::create();
        shared->setPatchList(b->patchList());
        cs->addBank(shared);
        b->setPatches({test::patch("p", 0, 0, 0)});
        auto nl = s.newNoteNameList();
        b->patches()[0]->setNoteList(nl);
        // The bank holds its list, and the list now refers back to the bank. An owning reference
        // in this direction would keep both alive.
        b->patchList()->setBankOwner(b);
        list = b->patchList();
        bank = b;
        p = b->patches()[0];
        kit = nl;
        mode = m;
        set = cs;
    }
    EXPECT_TRUE(list.expired());
    EXPECT_TRUE(bank.expired());
    EXPECT_TRUE(p.expired());
    EXPECT_TRUE(kit.expired());
    EXPECT_TRUE(mode.expired());
    EXPECT_TRUE(set.expired());
}

} // namespace
} // namespace ondrelle

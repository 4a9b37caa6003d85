/*
 * Checks bank select values, banks and the patch lists joined to them. Most device tests build a
 * bank, attach it to a list or device, change one side and then look at the other: the list's name
 * and owners, the device's registry of lists by name, and the edit marks on its document. Since
 * takeEdits also resets the marks, a bare call to it throws away those of the set-up. The last
 * tests bring in a drag record, a second device and undo, to show that a bank acts on the device
 * it belongs to.
 */
#include "ModelTestSupport.h"
#include "model/MIDIBlock.h"
#include "model/ODDragDictionary.h"
#include "util/Log.h"

namespace ondrelle {
namespace {

using test::ModelTest;
using test::patch;

// In either half 255 stands for "not set", so the key of a new value is 255 * 256 + 255 = 65535.
// The text forms show such a half as "-" or as nothing.
TEST(ODBankSelect, NewIsUnset) {
    ODBankSelect bs;
    EXPECT_FALSE(bs.assigned());
    EXPECT_EQ(bs.bankSelectKey(), 65535);
    EXPECT_EQ(bs.key(), "65535");
    EXPECT_EQ(bs.bankSelectString(0), "-");
    EXPECT_EQ(bs.bankSelectString(32), "-");
    EXPECT_EQ(bs.description(), "BS0: 255 BS32: 255\r");
    EXPECT_EQ(bs.sibeliusString(), "//");
}

// Each case starts from an unset value, so 255 in a result means that the half was left alone or
// cleared. An integer is cut to its low byte: 258 = 256 + 2 is stored as 2. A key is split into
// two bytes: 258 gives 1 and 2.
TEST(ODBankSelect, SettersTable) {
    const struct {
        const char* what;
        void (*apply)(ODBankSelect&);
        int bs0, bs32;
    } cases[] = {
        {"string - then 12",
         [](ODBankSelect& b) {
             // "-" is the text for an unset half, unlike other text without digits, which reads as
             // 0.
             b.setBankSelectFromString(0, "-");
             b.setBankSelectFromString(32, "12");
         },
         255, 12},
        {"string without digits", [](ODBankSelect& b) { b.setBankSelectFromString(0, "x"); }, 0, 255},
        {"string leading integer", [](ODBankSelect& b) { b.setBankSelectFromString(32, " 7 and more"); }, 255,
         7},
        {"controller 7 ignored", [](ODBankSelect& b) { b.setBankSelectFromInt(7, 3); }, 255, 255},
        {"low 8 bits kept", [](ODBankSelect& b) { b.setBankSelectFromInt(0, 258); }, 2, 255},
        {"key 65535", [](ODBankSelect& b) { b.setKey(65535); }, 255, 255},
        {"key 258", [](ODBankSelect& b) { b.setKey(258); }, 1, 2},
        {"none",
         [](ODBankSelect& b) {
             // Key 5 sets both halves, to 0 and 5, so that setNone has something to clear.
             b.setKey(5);
             b.setNone();
         },
         255, 255},
    };
    for (const auto& c : cases) {
        ODBankSelect b;
        c.apply(b);
        EXPECT_EQ(b.bs0(), c.bs0) << c.what;
        EXPECT_EQ(b.bs32(), c.bs32) << c.what;
    }
    ODBankSelect mixed(255, 12);
    // 255 * 256 + 12 = 65292. One set half is enough for assigned() to be true.
    EXPECT_EQ(mixed.bankSelectKey(), 65292);
    EXPECT_TRUE(mixed.assigned());
    EXPECT_EQ(mixed.bankSelectString(0), "-");
    EXPECT_EQ(mixed.bankSelectString(32), "12");
    // Controller 7 belongs to neither half, so it reads as unset instead of failing.
    EXPECT_EQ(mixed.bankSelectString(7), "-");
    // An unset half is left empty but both slashes stay, so the position still tells which half a
    // number belongs to.
    EXPECT_EQ(mixed.sibeliusString(), "/12/");
    EXPECT_EQ(ODBankSelect(2, 255).sibeliusString(), "2//");
    EXPECT_TRUE(ODBankSelect(1, 2) == ODBankSelect(1, 2));
    EXPECT_FALSE(ODBankSelect(1, 2).isEqualTo(ODBankSelect(2, 1)));
}

// An unset half gives no message at all rather than one with the value 255, and so does a
// controller other than 0 and 32.
TEST(ODBankSelect, XmlMessage) {
    ODBankSelect b(255, 5);
    EXPECT_EQ(b.xmlBankSelectMsg(32), "<ControlChange Control=\"32\" Value=\"5\" />");
    EXPECT_EQ(b.xmlBankSelectMsg(0), std::nullopt);
    EXPECT_EQ(b.xmlBankSelectMsg(7), std::nullopt);
}

TEST(ODBank, NewBank) {
    fakes::TestContext tc;
    auto b = ODBank::create();
    EXPECT_EQ(b->name(), "<NAME REQUIRED>");
    EXPECT_FALSE(b->patchListName());
    EXPECT_FALSE(b->patchList());
    EXPECT_TRUE(b->patches().empty());
    EXPECT_FALSE(b->bankSelect().assigned());
    EXPECT_FALSE(b->rom() || b->user() || b->collection() || b->usesNamedPatchlist());
    EXPECT_EQ(b->sysex(), "");
    EXPECT_EQ(b->description(), "<NAME REQUIRED> (0 patches)");
    b->setRom(3); // the low bit
    // 2 is binary 10: its low bit is 0, so the flag stays off although the value is not zero.
    b->setUser(2);
    EXPECT_TRUE(b->rom());
    EXPECT_FALSE(b->user());
}

TEST_F(ModelTest, RenamingABankRenamesItsUnsharedList) {
    auto bank = synth->newUserBankNamed("Piano"); // no channel set: alert, but bank and list are made
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    auto list = bank->patchList();
    ASSERT_TRUE(list);
    EXPECT_EQ(bank->patchListName(), "Piano");
    // The bank is the list's sole owner here, so the rename carries through to the list, the
    // recorded list name and the registry, where the old key has to disappear as well.
    bank->setName("Keys");
    EXPECT_EQ(bank->name(), "Keys");
    EXPECT_EQ(list->name(), "Keys");
    EXPECT_EQ(bank->patchListName(), "Keys");
    EXPECT_EQ(synth->patchListNamed("Keys"), list);
    EXPECT_FALSE(synth->patchListNamed("Piano"));

    // a shared list keeps its name and its entry
    auto other = ODBank::create();
    // With a second owner, renaming the list for one bank would also rename it for the other. From
    // here on a rename must stop at the bank itself.
    other->setPatchList(list);
    ASSERT_TRUE(list->isShared());
    LogCapture log;
    bank->setName("Strings");
    EXPECT_EQ(bank->name(), "Strings");
    EXPECT_EQ(list->name(), "Keys");
    EXPECT_EQ(bank->patchListName(), "Keys");
    EXPECT_EQ(synth->patchListNamed("Keys"), list);
    // Recording a list name writes a log line, as the end of SetPatchListKeepsBothSidesInStep
    // shows. An empty log confirms that the rename left the recorded name alone.
    EXPECT_TRUE(log.lines().empty());
}

TEST_F(ModelTest, RenamingABankWithoutAListNameMovesItsListsEntry) {
    // as a file with an embedded, named list leaves it: registered under the list's name
    auto bank = ODBank::create();
    bank->setName("Bank");
    auto list = ODPatchList::create();
    list->setName("Embedded");
    bank->setPatchList(list);
    synth->addPatchList(list);
    ASSERT_FALSE(bank->patchListName());
    // The old registry key has to come from the list's own name, "Embedded": the bank has no list
    // name recorded, and its former name "Bank" was not the key.
    bank->setName("Renamed");
    EXPECT_EQ(list->name(), "Renamed");
    EXPECT_EQ(bank->patchListName(), "Renamed");
    EXPECT_EQ(synth->patchListNamed("Renamed"), list);
    EXPECT_FALSE(synth->patchListNamed("Embedded"));
}

TEST_F(ModelTest, SetPatchListKeepsBothSidesInStep) {
    auto a = ODPatchList::create(), b = ODPatchList::create();
    a->setName("A");
    b->setName("B");
    auto bank = ODBank::create();
    bank->setPatchListName(std::string("Named"));
    bank->setPatchList(a);
    EXPECT_EQ(bank->patchListName(), "Named"); // not a user bank: the name stays
    EXPECT_EQ(a->anyOwner(), bank);
    EXPECT_TRUE(a->isAssigned());
    // Attaching another list also takes the bank off the owners of the previous one.
    bank->setPatchList(b);
    EXPECT_TRUE(a->isOrphan());
    EXPECT_FALSE(a->isAssigned());
    EXPECT_EQ(b->anyOwner(), bank);
    bank->setUser(1);
    bank->setPatchList(a);
    EXPECT_EQ(bank->patchListName(), "A"); // a user bank records its list's name
    // Null detaches the list, and for this user bank it clears the recorded name too.
    bank->setPatchList(nullptr);
    EXPECT_FALSE(bank->patchListName());
    EXPECT_TRUE(a->isOrphan());

    // a bank that goes away is no owner any more
    {
        auto gone = ODBank::create();
        gone->setPatchList(b);
        // The first bank released b when it went back to a, so the count of 1 is this new bank
        // alone.
        EXPECT_EQ(b->ownerCount(), 1u);
    }
    EXPECT_TRUE(b->isOrphan());
    EXPECT_FALSE(b->isAssigned());

    LogCapture log;
    bank->setPatchListName(std::string("X"));
    EXPECT_TRUE(log.contains("\tbank <NAME REQUIRED> setting pln to: X"));
}

// The option works as bits. Bit 0 lets patches with a bank select of their own keep it, and bit 1
// leaves unset patches unset. Option 1 therefore changes just the third patch, giving 1, 2, 9, and
// option 2 just the first two, giving 9, 9, 255. Option 7 has both bits, so no patch changes. The
// collection flag is cleared when all patches end up with the bank's select.
TEST_F(ModelTest, SetBankSelectWithOption) {
    const struct {
        int option;
        std::vector<int> lsbs; // the patches' LSBs afterwards (MSB 0, 255 = none)
        bool collectionCleared;
    } cases[] = {
        {0, {9, 9, 9}, true},
        {1, {1, 2, 9}, false},
        {2, {9, 9, 255}, false},
        {7, {1, 2, 255}, false},
    };
    for (const auto& c : cases) {
        auto bank = ODBank::create();
        // Without this back reference the edit would not reach the document, and the check for
        // edit marks below would fail.
        bank->setSynth(synth.get()); // the device's bank
        auto list = ODPatchList::create();
        bank->setPatchList(list);
        list->setPatches({patch("a", 0, 1, 0), patch("b", 0, 2, 1), patch("c", 255, 255, 2)});
        ASSERT_TRUE(bank->collection());
        // Observing starts after the set-up, so the single BanksUpdate counted below comes from
        // the call under test.
        test::NotificationLog posts(ctx.notifications());
        takeEdits();
        bank->setBankSelectWithOption(ODBankSelect(0, 9), c.option);
        EXPECT_EQ(bank->bankSelect(), ODBankSelect(0, 9));
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& bs = list->patches()[i]->bankSelect();
            EXPECT_EQ(bs.bs32(), c.lsbs[i]) << "option " << c.option << " patch " << i;
            EXPECT_EQ(bs.bs0(), c.lsbs[i] == 255 ? 255 : 0);
        }
        EXPECT_EQ(bank->collection(), !c.collectionCleared) << c.option;
        EXPECT_EQ(posts.count("BanksUpdate", bank.get()), 1u);
        EXPECT_GE(takeEdits(), 1u);
    }
}

TEST_F(ModelTest, BankInitializationBlock) {
    auto bank = ODBank::create();
    bank->setSynth(synth.get()); // the device's bank
    takeEdits();
    bank->setMIDIInitialization("(0,3) [12]");
    EXPECT_EQ(bank->sysex(), "(0,3) [12]");
    EXPECT_EQ(takeEdits(), 1u);
    // Neither null nor the bank's own block counts as an edit, so both calls together leave no
    // mark.
    bank->setMidiBlock(nullptr);
    bank->setMidiBlock(&bank->midiInitialization());
    EXPECT_EQ(takeEdits(), 0u);
    MIDIBlock other;
    other.setGUI("<F0 7E 7F 09 01 F7>");
    bank->setMidiBlock(&other);
    EXPECT_EQ(bank->sysex(), "<F0 7E 7F 09 01 F7>");
    EXPECT_EQ(takeEdits(), 1u);
    other.setGUI("[1]"); // a copy: the bank keeps its own records
    EXPECT_EQ(bank->sysex(), "<F0 7E 7F 09 01 F7>");
}

TEST_F(ModelTest, PatchesContainingIgnoresCase) {
    auto bank = ODBank::create();
    auto list = ODPatchList::create();
    bank->setPatchList(list);
    list->setPatches({patch("Grand Piano", 0, 0, 0), patch("E-Piano", 0, 0, 1), patch("Organ", 0, 0, 2),
                      patch("ÉCLAT", 0, 0, 3)});
    EXPECT_EQ(test::namesOf(bank->patchesContaining("PIANO")),
              (std::vector<std::string>{"Grand Piano", "E-Piano"}));
    // Case is ignored beyond ASCII too: é finds É.
    EXPECT_EQ(test::namesOf(bank->patchesContaining("éclat")), (std::vector<std::string>{"ÉCLAT"}));
    // An empty search text finds nothing, although every name could be said to contain it. A bank
    // without a list likewise gives an empty result.
    EXPECT_TRUE(bank->patchesContaining("").empty());
    EXPECT_TRUE(ODBank::create()->patchesContaining("a").empty());
}

TEST_F(ModelTest, SetPatchesWithoutAListMakesARegisteredOne) {
    addSet("Set", "1-16");
    const struct {
        const char* bankName;
        std::optional<std::string> patchListName;
        const char* registeredAs;
    } cases[] = {
        {"Plain", std::nullopt, "Plain"},
        {"Same", std::string("Same"), "Same"},
        // the list name differs from the bank's: the list registered under it holds the patches
        {"Bank A", std::string("Shared Names"), "Shared Names"},
    };
    for (const auto& c : cases) {
        auto bank = ODBank::create();
        bank->setName(c.bankName);
        bank->setPatchListName(c.patchListName);
        synth->addPatchBank(bank);
        // The bank is on the device by now, so the list made here can be registered there: under
        // the recorded list name if there is one, otherwise under the bank's name.
        bank->setPatches({patch("one", 0, 0, 0), patch("two", 0, 0, 1)});
        ASSERT_TRUE(bank->patchList()) << c.bankName;
        EXPECT_EQ(bank->patches().size(), 2u) << c.bankName;
        EXPECT_EQ(synth->patchListNamed(c.registeredAs), bank->patchList()) << c.bankName;
        EXPECT_EQ(bank->patchList()->name(), c.registeredAs);
    }
}

TEST_F(ModelTest, BankCopyGoesToTheDestinationDevice) {
    auto source = ODBank::create();
    source->setName("Drums");
    source->setUser(1);
    source->setRom(1);
    source->setPatchListName(std::string("Drums"));
    source->setBankSelect(ODBankSelect(3, 4));
    source->setMIDIInitialization("(7,100)");
    auto list = ODPatchList::create();
    list->setName("Drums");
    source->setPatchList(list);
    list->setPatches({patch("Kit", 3, 4, 0)});

    ODSynth dest; // its creation empties the drag record
    // This must come after dest is constructed, since the construction would wipe the destination
    // again.
    Context::current().instance<ODDragDictionary>().setDestSynth(&dest);
    auto copy = source->copy(&dest);
    EXPECT_EQ(copy->name(), "Drums");
    EXPECT_TRUE(copy->user());
    // The source is both ROM and user; the copy keeps just the user flag.
    EXPECT_FALSE(copy->rom());
    EXPECT_EQ(copy->bankSelect(), ODBankSelect(3, 4));
    EXPECT_EQ(copy->sysex(), "(7,100)");
    ASSERT_TRUE(copy->patchList());
    // The list and its patches are new objects, so editing the copy leaves the source as it was.
    EXPECT_NE(copy->patchList(), list);
    EXPECT_NE(copy->patches()[0], list->patches()[0]);
    EXPECT_EQ(copy->patches()[0]->name(), "Kit");
    EXPECT_EQ(copy->patchListName(), "Drums");
    EXPECT_EQ(dest.patchListNamed("Drums"), copy->patchList());
    // The active device must not pick up the copied list; it is registered with the destination
    // alone.
    EXPECT_FALSE(synth->patchListNamed("Drums"));
    EXPECT_TRUE(list->anyOwner() == source && list->ownerCount() == 1);
}

TEST_F(ModelTest, DestroyedDeviceLeavesTheDragRecord) {
    {
        ODSynth other(&ctx.context());
        BankDrag drag;
        drag.sourceSynth = &other;
        drag.sourceBank = ODBank::create();
        Context::current().instance<ODDragDictionary>().begin(std::move(drag));
        // The device is now both source and destination. Its destructor has to clear both
        // pointers, or the record would point to a dead object after this block.
        Context::current().instance<ODDragDictionary>().setDestSynth(&other);
    }
    auto& dd = Context::current().instance<ODDragDictionary>();
    EXPECT_EQ(dd.destSynth(), nullptr);
    const auto* drag = dd.get<BankDrag>();
    ASSERT_NE(drag, nullptr) << "the drag itself stays";
    EXPECT_EQ(drag->sourceSynth, nullptr);
    EXPECT_NE(drag->sourceBank, nullptr);
    dd.reset();
    EXPECT_TRUE(dd.empty());
}

} // namespace
} // namespace ondrelle

namespace ondrelle {
namespace {

// Two devices, as two open documents: the other one is active (its window in front). Whatever is
// done to a part of the first goes to the first, never to the active device.
TEST_F(ModelTest, APartOfADeviceInTheBackgroundActsOnItsOwnDevice) {
    addSet("S", "1-16");
    auto bank = synth->newUserBankNamed("Piano");
    // Declared before the device that points to it, so that it is destroyed after it.
    fakes::FakeMidiDocument otherDocument;
    ODSynth other(&ctx.context());
    other.setDocument(&otherDocument);
    auto otherSet = std::make_shared<ODChannelSet>();
    otherSet->setChannels("1-16");
    other.addChannelNameSet(otherSet);
    auto otherBank = other.newUserBankNamed("Piano"); // a list of that name in the other registry
    // Edits made during start-up are not marked. Without this line the checks for an unmarked
    // document would pass even if an edit went to the wrong device.
    other.setStartingUp(false);
    Context::current().instance<GlobalPrefs>().setActiveSynth(&other);
    takeEdits();
    otherDocument.dirtyCalls.clear();

    bank->setName("Keys");
    EXPECT_EQ(synth->patchListNamed("Keys"), bank->patchList());
    EXPECT_FALSE(synth->patchListNamed("Piano"));
    EXPECT_EQ(other.patchListNamed("Piano"), otherBank->patchList());
    EXPECT_FALSE(other.patchListNamed("Keys"));
    bank->setPatches({patch("Grand", 0, 0, 0)});
    bank->patches()[0]->setName("Grand 2");
    // Three edits were made, to the bank's name, its patches and one patch's name, so at least
    // three marks are due.
    EXPECT_GE(takeEdits(), 3u);
    EXPECT_TRUE(otherDocument.dirtyCalls.empty()) << "the active device's document is not marked";

    // A part the device lets go no longer reaches it.
    synth->deletePatchBank(bank);
    EXPECT_EQ(bank->synth(), nullptr);
    bank->setName("Gone");
    // Nothing reset the record after the deletion, so this zero covers the deletion as well as the
    // rename.
    EXPECT_EQ(takeEdits(), 0u);
    EXPECT_TRUE(otherDocument.dirtyCalls.empty());
    // The other device dies at the end of this test, before the fixture does, so it must not stay
    // the active one.
    Context::current().instance<GlobalPrefs>().setActiveSynth(synth.get());
}

// Undo puts parts back with their back references: a bank whose deletion was undone renames its
// list and marks its device again.
TEST_F(ModelTest, UndoGivesPartsBackTheirDevice) {
    auto set = addSet("S", "1-16");
    auto bank = synth->newUserBankNamed("Piano");
    auto mode = std::make_shared<ODMode>();
    synth->addObjectToModes(mode);
    {
        // The step lasts until the end of the block and gathers the three removals, so a single
        // undo brings all of them back.
        auto step = editStep(synth.get(), "Delete");
        synth->deletePatchBank(bank);
        synth->removeObjectFromModes(mode.get());
        synth->removeChannelNameSet(set);
    }
    EXPECT_EQ(bank->synth(), nullptr);
    EXPECT_EQ(mode->synth(), nullptr);
    EXPECT_EQ(set->synth(), nullptr);
    ASSERT_TRUE(synth->undoHistory().undo());
    EXPECT_EQ(bank->synth(), synth.get());
    EXPECT_EQ(mode->synth(), synth.get());
    EXPECT_EQ(set->synth(), synth.get());
    takeEdits();
    bank->setName("Keys");
    EXPECT_EQ(synth->patchListNamed("Keys"), bank->patchList());
    EXPECT_GE(takeEdits(), 1u);
    // The rename in between was made outside an edit step, and the undone step can still be
    // redone.
    ASSERT_TRUE(synth->undoHistory().redo());
    EXPECT_EQ(bank->synth(), nullptr);
    EXPECT_EQ(mode->synth(), nullptr);
}

} // namespace
} // namespace ondrelle

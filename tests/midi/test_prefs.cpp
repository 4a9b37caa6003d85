/*
 * Checks how the global and the per-synth preferences are read, marked as changed and stored.
 * Global values live in the "OD" dictionary and synth values under "Synths", keyed by model name.
 * The tests write settings, create or destroy the preference objects, and then read the file
 * through a second Settings object, so a value that exists only in memory does not pass. The last
 * tests follow the active synth and the ports when devices or endpoints come and go.
 */
#include "FakeMidiDevice.h"
#include "MidiTestSupport.h"
#include "midi/GlobalPrefs.h"
#include "midi/SynthPrefs.h"

using namespace ondrelle;
using ondrelle::fakes::FakeMidiDevice;
using ondrelle::fakes::FakeMidiDocument;

namespace {

class PrefsTest : public test::VirtualMidiTest {
protected:
    Value stored(std::string_view key) { return ctx.settings().dictionaryForKey(key); }
    // Reads the dictionary, changes one model and writes it back, so entries of other models stay.
    void storeSynth(const std::string& model, Value::Dict entry) {
        Value synths = ctx.settings().dictionaryForKey("Synths");
        synths[model] = Value(std::move(entry));
        ctx.settings().setObject("Synths", synths);
    }
    /// The settings as a fresh run would see them from the file.
    Value reloaded(std::string_view key) {
        // Loads from the same file into a separate object, so it sees only what has really been
        // saved.
        Settings fresh(ctx.settings().file());
        fresh.load();
        return fresh.dictionaryForKey(key);
    }
};

// Zero counts as not stored, so a tempo of 0.0 gives the default 1.0. The export block is taken
// only at its full 16 bytes; the 15-byte one leaves zeros.
TEST_F(PrefsTest, GlobalReadTakesNonZeroValuesAndSixteenByteExportOnly) {
    struct Case {
        const char* what;
        Value::Dict od;
        int transpose;
        float tempo;
        int audition;
        std::uint8_t export0;
    };
    const Value::Data sixteen(16, 7), fifteen(15, 9);
    const Case cases[] = {
        {"nothing stored", {}, 0, 1.0f, 0, 0},
        {"zeros leave defaults",
         {{"transpose", Value(0)}, {"tempo", Value(0.0)}, {"auditionSwitch", Value(0)}},
         0,
         1.0f,
         0,
         0},
        {"values taken",
         {{"transpose", Value(-2)},
          {"tempo", Value(0.5)},
          {"auditionSwitch", Value(1)},
          {"exportPrefs", sixteen}},
         -2,
         0.5f,
         1,
         7},
        {"short export ignored", {{"exportPrefs", fifteen}}, 0, 1.0f, 0, 0},
        {"transposition beyond the slider's range takes its end", {{"transpose", Value(12)}}, 4, 1.0f, 0, 0},
        {"and below it", {{"transpose", Value(-9)}}, -4, 1.0f, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ctx.settings().setObject("OD", Value(c.od));
        // The new instance reads the "OD" dictionary set just before. The old one is unchanged, as
        // the last check in the loop shows, so its release does not save over that dictionary.
        ctx.context().destroy<GlobalPrefs>();
        GlobalPrefs& g = Context::current().instance<GlobalPrefs>();
        EXPECT_EQ(g.transposition(), c.transpose);
        EXPECT_FLOAT_EQ(g.tempo(), c.tempo);
        EXPECT_EQ(g.auditionSwitch(), c.audition);
        EXPECT_EQ(g.exportArr()[0], c.export0);
        // Reading is not a change, even where a stored 12 was limited to 4.
        EXPECT_FALSE(g.changed());
    }
}

TEST_F(PrefsTest, GlobalSaveWritesTheODDictionaryToDiskAndKeyboardOnlyWhenChosen) {
    studio().addSource("Keys");
    GlobalPrefs& g = Context::current().instance<GlobalPrefs>();
    g.setTransposition(1);
    g.setTempo(2.0f);
    g.setAuditionSwitch(1);
    g.exportArr()[15] = 3;
    EXPECT_TRUE(g.changed());
    g.save();
    EXPECT_FALSE(g.changed());
    Value od = reloaded("OD");
    EXPECT_EQ(od.integerForKey("transpose"), 1);
    EXPECT_FLOAT_EQ(od.floatForKey("tempo"), 2.0f);
    EXPECT_EQ(od.integerForKey("auditionSwitch"), 1);
    ASSERT_TRUE(od.find("exportPrefs"));
    EXPECT_EQ(od.find("exportPrefs")->asData().size(), 16u);
    EXPECT_EQ(od.find("exportPrefs")->asData()[15], 3);
    // No keyboard was chosen, so the key is left out rather than written as zero.
    EXPECT_FALSE(od.find("kbd"));

    g.setKeyboardPort(midi().sources()[0]);
    EXPECT_TRUE(g.changed());
    g.save();
    // The port is stored as an ID derived from its maker and name, which a later run can match to
    // an endpoint.
    EXPECT_EQ(reloaded("OD").SInt32ForKey("kbd"), RMIDIUniqueIDFor("Virtual", "Keys"));
    // a next run finds the keyboard again
    ctx.context().destroy<GlobalPrefs>();
    ASSERT_TRUE(Context::current().instance<GlobalPrefs>().keyboardPort());
    EXPECT_EQ(Context::current().instance<GlobalPrefs>().keyboardPort()->name(), "Keys");
}

TEST_F(PrefsTest, SettersMarkChangedOnlyForNewValuesAndReleaseSavesWhenChanged) {
    GlobalPrefs& g = Context::current().instance<GlobalPrefs>();
    // These four calls repeat the defaults, so nothing is marked as changed.
    g.setTempo(1.0f);
    g.setTransposition(0);
    g.setAuditionSwitch(0);
    g.setKeyboardPort(nullptr);
    EXPECT_FALSE(g.changed());
    g.setTransposition(-1);
    EXPECT_TRUE(g.changed());
    // There is no call to save(); releasing the changed object has to write the file by itself.
    ctx.context().destroy<GlobalPrefs>();
    EXPECT_EQ(reloaded("OD").integerForKey("transpose"), -1);
}

TEST_F(PrefsTest, StoredTabZeroIsTheDefaultBanksTabAndOtherValuesAreApplied) {
    storeSynth("X1",
               {{"tab", Value(0)}, {"odDrumChSet", Value(3)}, {"modeseq", Value(4)}, {"csetseq", Value(0)}});
    FakeMidiDevice d("X1");
    // Creating a device does not load its entry in these tests; the stored values are applied by
    // this call.
    d.devicePrefs().readPrefsFor(&d);
    EXPECT_EQ(d.devicePrefs().lastTab(), 0);
    EXPECT_EQ(d.devicePrefs().drumChSet(), 3);
    EXPECT_EQ(d.devicePrefs().modeSeq(), 4u);
    // The stored 0 gives 1 here, while a stored tab of 0 is kept as 0.
    EXPECT_EQ(d.devicePrefs().cSetSeq(), 1u);
    EXPECT_FALSE(d.devicePrefs().changed());
    EXPECT_EQ(d.devicePrefs().synth(), &d);
}

TEST_F(PrefsTest, SynthSaveKeepsUnwrittenKeysAndWritesPortOnlyWithASynthPort) {
    studio().addDestination("X1 Out");
    // Port 4711 matches no endpoint, and "userKey" is a key the preferences do not write
    // themselves. Both must survive a save.
    storeSynth("X1", {{"port", Value(4711)}, {"userKey", Value("kept")}});
    FakeMidiDevice d("X1");
    d.devicePrefs().readPrefsFor(&d);
    EXPECT_EQ(d.devicePrefs().synUID(), 4711);
    EXPECT_FALSE(d.devicePrefs().synthPort()); // no such endpoint now
    d.devicePrefs().setLastTab(3);
    d.devicePrefs().save();
    Value e = *reloaded("Synths").find("X1");
    EXPECT_EQ(e.integerForKey("tab"), 3);
    // Values that were not stored are written with their defaults, 0 here and 1 for the two
    // sequence numbers.
    EXPECT_EQ(e.integerForKey("odDrumChSet"), 0);
    EXPECT_EQ(e.UIntForKey("modeseq"), 1u);
    EXPECT_EQ(e.UIntForKey("csetseq"), 1u);
    // With no port set, save() leaves the stored ID alone, so a synth that is merely unplugged is
    // found again later.
    EXPECT_EQ(e.integerForKey("port"), 4711);
    EXPECT_EQ(e.find("userKey")->toString(), "kept");

    // Now a port is set, so the next save replaces 4711 with that endpoint's ID.
    d.devicePrefs().setSynthPort(midi().destinations()[0]);
    d.devicePrefs().save();
    EXPECT_EQ(reloaded("Synths").find("X1")->SInt32ForKey("port"), RMIDIUniqueIDFor("Virtual", "X1 Out"));

    // an empty model name stores nothing
    FakeMidiDevice nameless("");
    nameless.devicePrefs().setLastTab(5);
    nameless.devicePrefs().save();
    EXPECT_FALSE(reloaded("Synths").find(""));
}

TEST_F(PrefsTest, ChoosingNoSynthFlushesTheOldDestinationAndKeepsTheStoredPort) {
    studio().addDestination("X1 Out");
    FakeMidiDevice d("X1");
    auto dest = midi().destinations()[0];
    dest->useOutPort("synth");
    d.devicePrefs().setSynthPort(dest);
    d.devicePrefs().save();
    // Leaves one packet waiting at the destination, so that the flush has something to drop.
    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::noteVelocityDuration(0, 60, 1, 100, ctx.clock().nowNanos())));
    EXPECT_EQ(studio().pendingCount("X1 Out"), 1u);
    d.devicePrefs().setSynthPort(nullptr);
    EXPECT_EQ(studio().pendingCount("X1 Out"), 0u);
    // The ID in memory is cleared at once, but the save below keeps the one on disk because no
    // port is set.
    EXPECT_EQ(d.devicePrefs().synUID(), 0);
    EXPECT_TRUE(d.devicePrefs().changed());
    d.devicePrefs().save();
    EXPECT_EQ(reloaded("Synths").find("X1")->SInt32ForKey("port"), RMIDIUniqueIDFor("Virtual", "X1 Out"));
}

// Entries are keyed by model name and not by device, so what the first device saves on release is
// what the second one reads.
TEST_F(PrefsTest, TwoDevicesWithOneModelShareTheirEntry) {
    studio().addDestination("Shared Out");
    {
        FakeMidiDevice a("Same");
        a.devicePrefs().setLastTab(4);
        a.devicePrefs().setDrumChSet(2);
        a.devicePrefs().setModeSeq(7);
        a.devicePrefs().setCSetSeq(8);
        a.devicePrefs().setSynthPort(midi().destinations()[0]);
    } // released with changes: saved
    // Created only after the first device is gone, since its release is what writes the entry.
    FakeMidiDevice b("Same");
    b.devicePrefs().readPrefsFor(&b);
    EXPECT_EQ(b.devicePrefs().lastTab(), 4);
    EXPECT_EQ(b.devicePrefs().drumChSet(), 2);
    EXPECT_EQ(b.devicePrefs().modeSeq(), 7u);
    EXPECT_EQ(b.devicePrefs().cSetSeq(), 8u);
    ASSERT_TRUE(b.devicePrefs().synthPort());
    EXPECT_EQ(b.devicePrefs().synthPort()->name(), "Shared Out");
}

TEST_F(PrefsTest, SetSynthDirtyTellsTheDocument) {
    FakeMidiDocument doc;
    FakeMidiDevice d("X1", &doc);
    d.devicePrefs().setSynthDirty(true);
    d.devicePrefs().setSynthDirty(false);
    // Both calls reach the document, in order: setting the flag and clearing it.
    EXPECT_EQ(doc.dirtyCalls, (std::vector<bool>{true, false}));
    EXPECT_FALSE(d.devicePrefs().synthDirty());
    FakeMidiDevice orphan("X2");
    orphan.devicePrefs().setSynthDirty(true); // no document: just the flag
    EXPECT_TRUE(orphan.devicePrefs().synthDirty());
}

TEST_F(PrefsTest, ActiveSynthFollowsTheCurrentDocumentAndIsForgottenWhenItGoes) {
    GlobalPrefs& g = Context::current().instance<GlobalPrefs>();
    // Held by a pointer so that the test can destroy the device while it is the active synth.
    auto a = std::make_unique<FakeMidiDevice>("A");
    FakeMidiDevice b("B");
    g.setActiveSynth(a.get());
    EXPECT_EQ(g.activeSynth(), a.get());
    EXPECT_EQ(g.synthPrefs(), &a->devicePrefs());
    // Null means the device of the current document. Without a function to supply one, no synth is
    // active.
    g.setActiveSynth(nullptr); // no document controller: none
    EXPECT_EQ(g.activeSynth(), nullptr);
    EXPECT_EQ(g.synthPrefs(), nullptr);
    // From here on a null choice resolves to b.
    g.setCurrentDocumentDevice([&] { return static_cast<MidiDevice*>(&b); });
    g.setActiveSynth(nullptr);
    EXPECT_EQ(g.activeSynth(), &b);
    g.setActiveSynth(a.get());
    // Destroying the active device leaves none. The preferences do not fall back to b by
    // themselves, although the function could still supply it.
    a.reset();
    EXPECT_EQ(g.activeSynth(), nullptr);
    EXPECT_EQ(g.synthPrefs(), nullptr);
}

// Unplugs and replugs the synth's destination. The ID depends on the name, so the endpoint that
// returns under the same name matches the ID that was kept, and the port is set again without a
// new choice.
TEST_F(PrefsTest, SetupChangeFindsSynthAndKeyboardAgainByUniqueID) {
    studio().addDestination("X1 Out");
    studio().addSource("Keys");
    GlobalPrefs& g = Context::current().instance<GlobalPrefs>();
    FakeMidiDevice d("X1");
    g.setActiveSynth(&d);
    d.devicePrefs().setSynthPort(midi().destinations()[0]);
    g.setKeyboardPort(midi().sources()[0]);
    EXPECT_TRUE(midi().threadState().synthPortChosen);
    studio().removeDestination("X1 Out");
    // Lets the setup change reach the preferences before they are checked.
    settle();
    EXPECT_FALSE(d.devicePrefs().synthPort()); // gone: unset, but the ID is kept
    EXPECT_FALSE(midi().threadState().synthPortChosen);
    studio().addDestination("X1 Out");
    settle();
    ASSERT_TRUE(d.devicePrefs().synthPort());
    // The port must be the endpoint now in the list, not the object held before the removal.
    EXPECT_EQ(d.devicePrefs().synthPort(), midi().destinations()[0]);
    // The keyboard was not unplugged and must come through both setup changes unharmed.
    EXPECT_EQ(g.keyboardPort(), midi().sources()[0]);
    EXPECT_TRUE(midi().threadState().synthPortChosen);
}

} // namespace

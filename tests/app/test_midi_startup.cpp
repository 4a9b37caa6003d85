/*
 * Starts the application on a virtual MIDI backend with stored settings, checks the ports and
 * preferences that result, then terminates it and reads the settings file back.
 */
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "midi/GlobalPrefs.h"
#include "midi/RMIDI.h"
#include "midi/virtual/VirtualMidiStudio.h"

#include <gtest/gtest.h>

using namespace ondrelle;

TEST(MidiStartupTest, StartUpOpensSynthAndKbdAndTerminationSavesTheMidiSettings) {
    fakes::TestContext t;
    // The backend, the source and the stored "OD" dictionary must all be in place before init(),
    // which reads them.
    t.settings().setOverride("OD_midiBackend", Value("virtual"));
    t.context().instance<VirtualMidiStudio>().addSource("Keys");
    Value od;
    od.setSInt32ForKey(RMIDIUniqueIDFor("Virtual", "Keys"), "kbd");
    od.setIntForKey(2, "transpose");
    t.settings().setObject("OD", od);

    AppDelegate app(t.context());
    app.init();
    RMIDI* midi = t.context().find<RMIDI>();
    ASSERT_TRUE(midi);
    // The && keeps a missing port from being dereferenced, so it fails the expectation instead of
    // crashing.
    EXPECT_TRUE(midi->findOutputPort("synth") && midi->findOutputPort("synth")->isValid());
    EXPECT_TRUE(midi->findInputPort("kbd") && midi->findInputPort("kbd")->isValid());
    GlobalPrefs* prefs = t.context().find<GlobalPrefs>();
    ASSERT_TRUE(prefs);
    EXPECT_EQ(prefs->transposition(), 2);
    ASSERT_TRUE(prefs->keyboardPort());
    EXPECT_TRUE(t.ui().alerts.empty());

    prefs->setTempo(0.5f);
    app.applicationWillTerminate();
    // A separate Settings object loads from disk, so the values come from the file and not from
    // memory.
    Settings stored(t.settings().file());
    stored.load();
    const Value saved = stored.dictionaryForKey("OD");
    EXPECT_FLOAT_EQ(saved.floatForKey("tempo"), 0.5f);
    EXPECT_EQ(saved.integerForKey("transpose"), 2);
    EXPECT_EQ(saved.SInt32ForKey("kbd"), RMIDIUniqueIDFor("Virtual", "Keys"));
}

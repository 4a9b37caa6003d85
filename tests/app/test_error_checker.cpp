/*
 * Builds small devices in memory and compares the text ODErrorChecker gathers about them, then
 * reaches the same checks through the device's containsProblems() and its sheet. A checker's
 * findings can be read as soon as it is constructed, so a test finishes the device first and makes
 * a new checker after changing it. Messages end their lines with a carriage return, and a clean
 * device gives an empty string.
 */
#include "TestEnvironment.h"
#include "app/AppDelegate.h"
#include "app/ODErrorChecker.h"
#include "midi/GlobalPrefs.h"
#include "model/MIDIBlock.h"
#include "model/ModelPorts.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"
#include "model/ODPatchList.h"
#include "model/ODSynth.h"

#include <gtest/gtest.h>

using namespace ondrelle;

namespace {

struct CheckerTest : ::testing::Test {
    fakes::TestContext ctx;
    // Declared after ctx because it keeps a pointer to that context: members are built in this
    // order and destroyed in reverse, so the context outlives the device.
    ODSynth synth{&ctx.context()};
    void SetUp() override {
        Context::current().instance<GlobalPrefs>().setActiveSynth(&synth);
        synth.setStartingUp(false);
    }
    // A mode on all channels with one named set.
    std::pair<ODModePtr, ODChannelSetPtr> modeWithSet(const std::string& modeName,
                                                      const std::string& setName) {
        auto mode = std::make_shared<ODMode>();
        mode->setName(modeName);
        auto set = std::make_shared<ODChannelSet>();
        set->setName(setName);
        set->setChannels("1-16");
        // The link is made from both sides. A set without a mode and a mode without channel
        // assignments are separate problems, so leaving out either call would make the device fail
        // a check.
        set->setMode(mode);
        mode->assignChannelsFromSet(set);
        synth.addObjectToModes(mode);
        synth.addChannelNameSet(set);
        return {mode, set};
    }
    ODBankPtr bank(const std::string& name, const std::string& init = "") {
        auto b = ODBank::create();
        b->setName(name);
        // Without an init argument the bank's initialization is left untouched, which keeps it out
        // of the duplicate check.
        if (!init.empty()) b->setMIDIInitialization(init);
        synth.addPatchBank(b);
        return b;
    }
};

} // namespace

TEST_F(CheckerTest, AnEmptyDeviceNeedsAChannelSetOnly) {
    ODErrorChecker checker(synth);
    EXPECT_TRUE(checker.hasProblems());
    EXPECT_EQ(checker.msgOut(), "You need a Channel Set\r");
}

TEST_F(CheckerTest, ADocumentExtendingOtherDevicesNeedsNoSetAndHasNoOrphans) {
    synth.setMidnamFlavor(1);
    auto list = ODPatchList::create();
    list->setName("Card A"); // used by banks of the devices it extends, none of its own
    synth.addPatchList(list);
    ODErrorChecker checker(synth);
    EXPECT_FALSE(checker.hasProblems()) << checker.msgOut();
    synth.setMidnamFlavor(2); // the same content as a device of its own is not complete
    EXPECT_TRUE(ODErrorChecker(synth).hasProblems());
}

TEST_F(CheckerTest, ACleanDeviceHasNoProblemsAndNoSheet) {
    modeWithSet("M", "S");
    auto list = ODPatchList::create();
    list->setName("used");
    synth.addPatchList(list);
    bank("A")->setPatchList(list);
    bank("B")->setPatchList(list); // a list of two banks is no orphan
    ODErrorChecker checker(synth);
    EXPECT_FALSE(checker.hasProblems());
    EXPECT_EQ(checker.msgOut(), "");
    installErrorChecker(ctx.context());
    EXPECT_FALSE(synth.containsProblems());
    EXPECT_TRUE(ctx.ui().sheets.empty());
}

TEST_F(CheckerTest, EveryCheckReportsInOrder) {
    auto [mode, set] = modeWithSet("Main", "S");
    // Dup1 and Dup2 repeat this (7,100) and are both reported; Other has (7,1) and is not,
    // although it was added between them.
    mode->setGuiMIDIInitialization("(7,100)");
    bank("Dup1", "(7,100)");
    bank("Other", "(7,1)");
    bank("Dup2", "(7,100)");
    auto orphan = ODPatchList::create();
    orphan->setName("lonely");
    synth.addPatchList(orphan);
    auto stray = std::make_shared<ODChannelSet>();
    stray->setName("Stray");
    synth.addChannelNameSet(stray);
    for (const char* name : {"Empty 1", "Empty 2"}) {
        auto m = std::make_shared<ODMode>();
        m->setName(name);
        synth.addObjectToModes(m);
    }
    ODErrorChecker checker(synth);
    EXPECT_TRUE(checker.hasProblems());
    // The whole string is compared, so tabs, blank lines and order count. Sections come as sets,
    // patch lists, banks, modes, whatever order the objects were added in; within a section, banks
    // and modes keep the order they were added.
    EXPECT_EQ(checker.msgOut(), "No mode for Channel Set: Stray\r"
                                "Orphaned patch lists (they will NOT be saved) \r\t lonely\r\r"
                                "The following banks duplicate the device sysex initialization\r"
                                "(Move initialization to the device mode level to avoid problems)\r"
                                "\t Dup1\r\t Dup2\r\r"
                                "Mode: \"Empty 1\" has no channel set assignments\r"
                                "Mode: \"Empty 2\" has no channel set assignments\r\r");

    ctx.settings().setBool("OD_ptDefaults", true);
    EXPECT_EQ(ODErrorChecker(synth).msgOut().find("No mode for Channel Set"), std::string::npos);
    // Switched back so that the next expectation depends on the flavour alone: either the setting
    // or flavour 1 is enough to drop the stray set's line.
    ctx.settings().setBool("OD_ptDefaults", false);
    synth.setMidnamFlavor(1);
    EXPECT_EQ(ODErrorChecker(synth).msgOut().find("No mode for Channel Set"), std::string::npos);
}

TEST_F(CheckerTest, UnnamedSetsGetDefaultNames) {
    modeWithSet("M", "S");
    auto unnamed = std::make_shared<ODChannelSet>();
    // Having a mode, this set lacks nothing but a name.
    unnamed->setMode(synth.modes()[0]);
    synth.addChannelNameSet(unnamed);
    // Constructing the checker is what stores the name; nothing else is called on it.
    ODErrorChecker checker(synth);
    // A prefix test: rfind from position 0 can match only at the start, so whatever follows the
    // prefix is left open.
    EXPECT_EQ(unnamed->storedName().rfind("OD ChannelSet ", 0), 0u);
}

TEST_F(CheckerTest, ContainsProblemsAsksThroughTheSheet) {
    installErrorChecker(ctx.context());
    // Cancelled (the CLI's answer): stop and fix.
    EXPECT_TRUE(synth.containsProblems());
    ASSERT_EQ(ctx.ui().sheets, std::vector<std::string>{"CheckSheetPresenter"});
    // Answers the next sheet. The problem is still there and still in errMsg(), but ignore() with
    // a true result turns containsProblems() to false.
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
        auto& sheet = dynamic_cast<CheckSheetPresenter&>(s);
        EXPECT_EQ(sheet.errMsg(), "You need a Channel Set\r");
        sheet.ignore();
        return true;
    });
    EXPECT_FALSE(synth.containsProblems());
}

TEST(ErrorCheckerStartup, StartUpInstallsTheChecker) {
    fakes::TestContext ctx;
    EXPECT_EQ(ctx.context().instance<ConsistencyCheckerSlot>().consistencyChecker(), nullptr);
    AppDelegate(ctx.context(), {}).init();
    // The cast gives null both for an empty slot and for an object of another type, so this checks
    // presence and type together.
    EXPECT_NE(dynamic_cast<ConsistencyChecker*>(
                  ctx.context().instance<ConsistencyCheckerSlot>().consistencyChecker()),
              nullptr);
    ODSynth synth(&ctx.context());         // the sheet runs through the device's context
    EXPECT_TRUE(synth.containsProblems()); // no channel set: the sheet ran and was cancelled
    EXPECT_EQ(ctx.ui().sheets, std::vector<std::string>{"CheckSheetPresenter"});
}

/*
 * Builds small MIDNAM documents as strings, reads them through ReadDevice and checks how modes,
 * channel sets and bank messages are reconciled after parsing. The string helpers supply channel
 * assignments, sets available on all sixteen channels and banks with start-up commands, so that
 * each test differs only in the link it breaks. Repairs that the user should know of show up as
 * alerts in the fixture's context, so a test checks both the repaired model and the alerts.
 */
#include "MidnamTestSupport.h"
#include "model/MIDIBlock.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODMode.h"

#include <gtest/gtest.h>

using namespace ondrelle;
using namespace ondrelle::test;

namespace {

// Both ends are included: assigns("A", 1, 8) gives eight elements, for channels 1 to 8. A from
// above to gives an empty string.
std::string assigns(const std::string& set, int from, int to) {
    std::string s;
    for (int c = from; c <= to; ++c)
        s += "<ChannelNameSetAssign Channel=\"" + std::to_string(c) + "\" NameSet=\"" + set + "\"/>";
    return s;
}

// The set declares itself available on all sixteen channels, so any narrower range found after
// reading must come from the mode's assignments.
std::string setOnAll(const std::string& name, const std::string& banks = "") {
    std::string avail;
    for (int c = 1; c <= 16; ++c)
        avail += "<AvailableChannel Channel=\"" + std::to_string(c) + "\" Available=\"true\"/>";
    return "<ChannelNameSet Name=\"" + name + "\"><AvailableForChannels>" + avail +
           "</AvailableForChannels>" + banks + "</ChannelNameSet>";
}

// The patch list stays empty because only the bank's messages matter to these tests.
std::string bankWithInit(const std::string& name, const std::string& init) {
    return "<PatchBank Name=\"" + name + "\"><MIDICommands>" + init +
           "</MIDICommands><PatchNameList/></PatchBank>";
}

struct ConsistencyTest : ::testing::Test {
    fakes::TestContext ctx;
};

} // namespace

TEST_F(ConsistencyTest, SetsTakeExactlyTheChannelsTheirModeGivesThem) {
    ReadDevice d(masterDocument("<CustomDeviceMode Name=\"M\"><ChannelNameSetAssignments>" +
                                assigns("A", 1, 8) + assigns("B", 9, 16) +
                                "</ChannelNameSetAssignments></CustomDeviceMode>" + setOnAll("A") +
                                setOnAll("B")));
    ASSERT_EQ(d->countOfChannelSets(), 2u);
    // Set A is available on 1 to 16, but the mode assigns it only 1 to 8, and the mode's range is
    // what remains.
    EXPECT_EQ(d->channelSets()[0]->channelsString(), "1-8");
    EXPECT_EQ(d->channelSets()[1]->channelsString(), "9-16");
    EXPECT_EQ(d->channelSets()[0]->mode(), d->modes()[0]);
    EXPECT_EQ(d->channelSets()[1]->mode(), d->modes()[0]);
    EXPECT_EQ(d->channelSets()[1]->midiChannel(), 9);
    EXPECT_TRUE(ctx.ui().alerts.empty());
}

TEST_F(ConsistencyTest, AModeNamingOnlyMissingSetsGetsADefaultSet) {
    ReadDevice d(masterDocument("<CustomDeviceMode Name=\"Lonely\"><ChannelNameSetAssignments>" +
                                assigns("Nope", 1, 4) + "</ChannelNameSetAssignments></CustomDeviceMode>"));
    ASSERT_EQ(d->countOfChannelSets(), 1u);
    const auto& set = d->channelSets()[0];
    EXPECT_EQ(set->storedName(), "Missing 0");
    // The mode named its missing set on channels 1 to 4 only, yet the default set covers all
    // sixteen, and so do the mode's used channels below.
    EXPECT_EQ(set->channelsString(), "1-16");
    EXPECT_EQ(set->mode(), d->modes()[0]);
    EXPECT_EQ(d->modes()[0]->usedChannels().onChannelString(), "1-16");
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "Mode: \"Lonely\" has no ChannelSet");
    EXPECT_EQ(ctx.ui().alerts[0].info, "Ondrelle will create a default set");
}

TEST_F(ConsistencyTest, ASetWithoutModeGetsANewModeOnItsChannels) {
    for (bool pt : {false, true}) {
        SCOPED_TRACE(pt);
        // Both passes share one context, so an alert left from the first would spoil the counts of
        // the second.
        ctx.ui().alerts.clear();
        ctx.settings().setBool("OD_ptDefaults", pt);
        ReadDevice d(masterDocument("<CustomDeviceMode Name=\"M\"><ChannelNameSetAssignments>" +
                                    assigns("A", 1, 16) + "</ChannelNameSetAssignments></CustomDeviceMode>" +
                                    setOnAll("A") + setOnAll("Stray")));
        ASSERT_EQ(d->countOfModes(), 2u);
        const auto& stray = d->channelSets()[1];
        EXPECT_EQ(stray->mode(), d->modes()[1]);
        EXPECT_EQ(stray->channelsString(), "1-16");
        const std::string modeName = d->modes()[1]->name();
        // rfind with position 0 can match only at the start, so this checks the prefix and leaves
        // the rest of the generated name open.
        EXPECT_EQ(modeName.rfind("ODMode ", 0), 0u);
        if (pt) {
            EXPECT_TRUE(ctx.ui().alerts.empty());
        } else {
            ASSERT_EQ(ctx.ui().alerts.size(), 1u);
            EXPECT_EQ(ctx.ui().alerts[0].message, "ChannelSet: \"Stray\" does not belong to a mode");
            EXPECT_EQ(ctx.ui().alerts[0].info,
                      "Ondrelle will assign it to a mode named \"" + modeName + "\"");
        }
    }
}

TEST_F(ConsistencyTest, ASharedBankInitializationMovesIntoTheMode) {
    const std::string mode = "<CustomDeviceMode Name=\"M\"><ChannelNameSetAssignments>" +
                             assigns("A", 1, 16) + "</ChannelNameSetAssignments></CustomDeviceMode>";
    const std::string cc = "<ControlChange Control=\"7\" Value=\"9\"/>";
    ReadDevice shared(masterDocument(mode + setOnAll("A", bankWithInit("1", cc) + bankWithInit("2", cc))));
    EXPECT_EQ(shared->modes()[0]->midiInitialization().blockGui(), "(7,9)");
    for (const auto& b : shared->allBanks())
        EXPECT_FALSE(b->midiInitialization().hasMsgs());

    // Two banks still agree on (7,9), but the third sends (7,10). One differing bank is enough to
    // keep the mode empty and leave each message where it was.
    ReadDevice different(masterDocument(
        mode + setOnAll("A", bankWithInit("1", cc) + bankWithInit("2", cc) +
                                 bankWithInit("3", "<ControlChange Control=\"7\" Value=\"10\"/>"))));
    EXPECT_FALSE(different->modes()[0]->hasMsgs());
    EXPECT_EQ(different->allBanks()[0]->midiInitialization().blockGui(), "(7,9)");
}

TEST_F(ConsistencyTest, OtherFormatsSkipTheConnectionButStillHoist) {
    ReadDevice d(
        masterDocument("<CustomDeviceMode Name=\"M\"><ChannelNameSetAssignments>" + assigns("A", 1, 16) +
                       "</ChannelNameSetAssignments></CustomDeviceMode>" +
                       setOnAll("A", bankWithInit("1", "<ControlChange Control=\"7\" Value=\"9\"/>"))),
        false);
    // Connected by hand, as the other readers build their devices.
    auto set = d->channelSets()[0];
    auto mode = d->modes()[0];
    for (std::size_t c = 1; c <= 16; ++c)
        mode->replaceObjectInChNameSetAssignsAtIndexWithObject(c, set);
    // The link has two sides: the loop above fills the mode's sixteen slots with the set, and this
    // points the set back to its mode.
    set->setMode(mode);
    d->postProcessFile(false);
    EXPECT_EQ(d->countOfModes(), 1u);
    EXPECT_EQ(mode->midiInitialization().blockGui(), "(7,9)");
    EXPECT_TRUE(ctx.ui().alerts.empty());
}

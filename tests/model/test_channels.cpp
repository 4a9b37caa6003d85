#include "ModelTestSupport.h"
#include "model/ODChannels.h"
#include "model/ODReusableIndex.h"

namespace ondrelle {
namespace {

using test::ModelTest;

TEST(ODChannels, ReadsTheChannelStringGrammar) {
    // Reading does not fail on bad text; it yields fewer channels. A reversed run such as "10-2"
    // gives nothing, and in "x, 5" only the unreadable item is lost, so 5 is still on.
    const struct {
        const char* text;
        ODIndexSet on;
    } cases[] = {
        {"1,3, 5-7", {1, 3, 5, 6, 7}},
        {"10-2", {}},
        {"0, 17", {}},
        {"", {}},
        {"All Channels", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"1-16", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}},
        {"1,2", {1, 2}},
        {" 4 ,  9", {4, 9}},
        {"14-20", {14, 15, 16}}, // the part of a run outside 1 to 16 is ignored
        {"-3", {1, 2, 3}},       // no digits before the hyphen read as 0
        {"x, 5", {5}},
        {"all channels", {}}, // the whole-string forms are exact
    };
    for (const auto& c : cases)
        EXPECT_EQ(ODChannels::channelsFromString(c.text).onChannels(), c.on) << c.text;
    EXPECT_TRUE(ODChannels::channelsFromString("All Channels").allOn());
    EXPECT_TRUE(ODChannels::channelsFromString("0, 17").allOff());
}

// Two neighbours already count as a run, so {15, 16} is written "15-16", while {3, 5} stays "3, 5"
// because 4 is off. The off string is the complement within 1 to 16: for {1, 3, 5, 6, 7} that is
// "2, 4, 8-16".
TEST(ODChannels, WritesRunsOfChannels) {
    const struct {
        ODIndexSet on;
        const char* text;
        const char* off;
    } cases[] = {
        {{1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16}, "1-16", ""},
        {{1, 3, 5, 6, 7}, "1, 3, 5-7", "2, 4, 8-16"},
        {{3, 16}, "3, 16", "1-2, 4-15"},
        {{3, 5}, "3, 5", "1-2, 4, 6-16"},
        {{15, 16}, "15-16", "1-14"},
        {{16}, "16", "1-15"},
        {{}, "", "1-16"},
        {{0, 17, 2}, "2", "1, 3-16"}, // numbers outside 1 to 16 are not written
    };
    for (const auto& c : cases) {
        auto ch = ODChannels::channelsFromIndexSet(c.on);
        EXPECT_EQ(ch.onChannelString(), c.text);
        EXPECT_EQ(ch.offChannelString(), c.off);
        // what is written reads back as the same channels 1 to 16
        ODIndexSet inRange;
        // The row {0, 17, 2} is written as "2", so reading it back can only give {2}. Comparing
        // with the unfiltered set would fail there.
        for (int x : c.on)
            if (x >= 1 && x <= 16) inRange.insert(x);
        EXPECT_EQ(ODChannels::channelsFromString(ch.onChannelString()).onChannels(), inRange) << c.text;
    }
}

TEST(ODChannels, SetOperations) {
    ODChannels ch;
    ch.addChannels({1, 2, 3});
    ch.removeChannels({2});
    EXPECT_TRUE(ch.containsChannels({1, 3}));
    EXPECT_FALSE(ch.containsChannels({1, 2}));
    // The empty set is contained in whatever is on, so asking for no channels succeeds.
    EXPECT_TRUE(ch.containsChannels({}));
    ch.setAllOn();
    EXPECT_TRUE(ch.allOn());
    ch.setOff(9);
    EXPECT_FALSE(ch.allOn());
    EXPECT_EQ(ch.offChannels(), (ODIndexSet{9}));
    ch.setAllOff();
    EXPECT_TRUE(ch.allOff());
}

TEST(ODReusableIndex, HandsOutLowestFirstThenNotFound) {
    // The arguments are a start and a count, not a start and an end: 5 and 3 give the numbers 5, 6
    // and 7.
    auto pool = ODReusableIndex::initWithRange(5, 3);
    EXPECT_EQ(pool.nextIndex(), 5u);
    EXPECT_EQ(pool.nextIndex(), 6u);
    // A released number is handed out again before higher unused ones, so 5 comes back ahead of 7.
    pool.releaseIndex(5);
    EXPECT_EQ(pool.nextIndex(), 5u);
    EXPECT_EQ(pool.nextIndex(), 7u);
    EXPECT_EQ(pool.nextIndex(), kODNotFound);
    EXPECT_EQ(pool.nextIndex(), kODNotFound);
    // A start of kODNotFound gives an empty pool, whatever the count.
    EXPECT_TRUE(ODReusableIndex::initWithRange(kODNotFound, 10).availableIndexes().empty());
}

TEST(ODChannelSet, MidiChannelFollowsTheChannels) {
    fakes::TestContext tc;
    ODChannelSet set;
    EXPECT_EQ(set.midiChannel(), std::int32_t(kODNotFound));
    EXPECT_EQ(set.setNum(), -1);
    // With no choice made, the MIDI channel is the lowest channel of the set, here 3. Before the
    // set has channels it is kODNotFound.
    set.setChannels("3-4");
    EXPECT_EQ(set.midiChannel(), 3);
    set.setMidiChannel(5); // not one of its channels
    EXPECT_EQ(set.midiChannel(), 3);
    set.setMidiChannel(4);
    EXPECT_EQ(set.midiChannel(), 4);
    set.setMidiChannel(0);
    EXPECT_EQ(set.midiChannel(), 4);
    // Channel 3 leaves the set, but the chosen channel 4 is still in it and stays.
    set.setAvailableForChannel(false, 3);
    EXPECT_EQ(set.midiChannel(), 4);
    // Adding a channel below the current one moves the MIDI channel to it, even though 4 had been
    // chosen and is still in the set.
    set.setAvailableForChannel(true, 1);
    EXPECT_EQ(set.midiChannel(), 1);
    EXPECT_EQ(set.channelsString(), "1, 4");

    ODChannelSet edges(ODIndexSet{1, 16});
    // Channel n is bit n - 1, so channels 1 and 16 give 1 + 32768 = 32769.
    EXPECT_EQ(edges.bits(), 32769u);
    EXPECT_EQ(edges.midiChannel(), 1);
    set.setNameFromInt(7);
    EXPECT_EQ(set.storedName(), "Name Set 7");
    EXPECT_EQ(set.setNum(), 7);
}

TEST(ODChannelSet, MoveBankToIndex) {
    fakes::TestContext tc;
    ODChannelSet set;
    auto a = ODBank::create(), b = ODBank::create(), c = ODBank::create();
    for (const auto& x : {a, b, c})
        set.addBank(x);
    set.moveBankToIndex(a, 3); // index equal to the count: nothing
    EXPECT_EQ(set.banks(), (ODBankArray{a, b, c}));
    // The index is the position the bank has after the move: a goes to 2, the last place, and b
    // and c each move down by one.
    set.moveBankToIndex(a, 2);
    EXPECT_EQ(set.banks(), (ODBankArray{b, c, a}));
    set.moveBankToIndex(a, 0);
    EXPECT_EQ(set.banks(), (ODBankArray{a, b, c}));
    set.moveBankToIndex(ODBank::create(), 0); // a bank of another set is not pulled in
    EXPECT_EQ(set.banks().size(), 3u);
    set.addBank(a);
    set.removeBank(a.get()); // every occurrence
    EXPECT_EQ(set.banks(), (ODBankArray{b, c}));
    EXPECT_FALSE(set.containsBank(a.get()));
}

TEST_F(ModelTest, DefaultNamesComeFromTheirDevicesPools) {
    // Parts of this device (the device gives them their back reference when it takes them).
    const auto mine = [this](auto& part) -> auto& {
        part.setSynth(synth.get());
        return part;
    };
    EXPECT_EQ(ODMode().name(), ""); // no device, no pool: unnamed
    EXPECT_EQ(ODChannelSet().name(), "");
    ODMode m1, m2;
    mine(m1), mine(m2);
    EXPECT_EQ(m1.name(), "ODMode 1");
    EXPECT_EQ(m2.name(), "ODMode 2");
    EXPECT_EQ(m1.name(), "ODMode 1");
    EXPECT_EQ(takeEdits(), 0u); // a mode's default name marks nothing

    ODChannelSet s1, s2;
    mine(s1), mine(s2);
    EXPECT_EQ(s1.name(), "OD ChannelSet 1");
    EXPECT_EQ(s2.name(), "OD ChannelSet 2");
    EXPECT_EQ(s1.name(), "OD ChannelSet 1");
    EXPECT_EQ(takeEdits(), 2u); // a set's default name goes through setName

    for (int i = 3; i <= 10; ++i) {
        ODMode m;
        EXPECT_EQ(mine(m).name(), "ODMode " + std::to_string(i));
    }
    ODMode last;
    EXPECT_EQ(mine(last).name(), "ODMode 2147483647"); // the pool of 10 is used up
}

TEST_F(ModelTest, ModeSlotsFollowTheSetsAvailability) {
    auto mode = std::make_shared<ODMode>();
    EXPECT_EQ(mode->availableChannels().onChannelString(), "1-16");
    EXPECT_EQ(mode->modeNum(), -1);
    auto low = std::make_shared<ODChannelSet>(ODIndexSet{1, 2, 3, 4, 5, 6, 7, 8});
    auto high = std::make_shared<ODChannelSet>(ODIndexSet{8, 9, 10});
    mode->addChannelsFromSet(low);
    EXPECT_EQ(mode->availableChannels().onChannelString(), "9-16");
    EXPECT_EQ(mode->usedChannels().onChannelString(), "1-8");
    mode->addChannelsFromSet(high);
    EXPECT_EQ(slotChannelSet(mode->objectInChNameSetAssignsAtIndex(8)), high);
    EXPECT_TRUE(isEmptySlot(mode->objectInChNameSetAssignsAtIndex(0)));
    EXPECT_TRUE(isEmptySlot(mode->objectInChNameSetAssignsAtIndex(99)));
    EXPECT_EQ(mode->channelNameSets(), (std::vector<ODChannelSetPtr>{low, high}));

    low->addBank(ODBank::create());
    high->addBank(ODBank::create());
    EXPECT_EQ(mode->banks().size(), 2u);

    // Slot 8 belongs to high at this point, so it is cleared with 9 and 10. It does not fall back
    // to low, although low contains channel 8.
    mode->turnOffChannelsFromSet(*high);
    EXPECT_EQ(mode->usedChannels().onChannelString(), "1-7");
    // Unlike addChannelsFromSet, this replaces the whole assignment: low's slots 1 to 7 are
    // emptied and only 8 to 10 remain.
    mode->assignChannelsFromSet(high);
    EXPECT_EQ(mode->usedChannels().onChannelString(), "8-10");

    // a name (as read from a file) counts as used but has no banks
    mode->replaceObjectInChNameSetAssignsAtIndexWithObject(16, std::string("Drums"));
    mode->replaceObjectInChNameSetAssignsAtIndexWithObject(0, high); // slot 0 stays empty
    EXPECT_TRUE(isEmptySlot(mode->objectInChNameSetAssignsAtIndex(0)));
    EXPECT_EQ(mode->channelSets().size(), 2u);
    EXPECT_EQ(mode->banks().size(), 1u);

    // recomputing: the sets' own channels decide; a later set wins a shared channel
    mode->addChannelsFromSet(low);
    mode->updateChannelAssignments();
    EXPECT_EQ(mode->usedChannels().onChannelString(), "1-10");
    EXPECT_EQ(slotChannelSet(mode->objectInChNameSetAssignsAtIndex(8)), high); // high follows low
    EXPECT_EQ(mode->channelSets().size(), 2u); // the unconnected name has no channels to keep
}

} // namespace
} // namespace ondrelle

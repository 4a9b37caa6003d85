/*
 * Runs the RMIDI client against a virtual studio that stands in for the system's MIDI service.
 * Tests declare endpoints through studio(), then call midi(), whose first call creates the client
 * and reads the studio, so endpoints, settings and log capture that matter at start-up must be in
 * place before it. Output goes from an endpoint through its attached port and is read back with
 * delivered(), while emit() feeds input that shows up in received(). Time moves only when a test
 * advances the context's clock, and studio changes reach the client once settle() has run the main
 * loop.
 */
#include "MidiTestSupport.h"
#include "midi/RMIDIMsg.h"
#include "util/Log.h"

using namespace ondrelle;
using ondrelle::test::Bytes;

namespace {

class RMIDITest : public test::VirtualMidiTest {};

TEST_F(RMIDITest, ListsEndpointsInServiceOrderWithTheirPropertiesAndLogsTheStudio) {
    studio().addDestination("X1 Out", "X1", "Acme", "Acme X1", 16);
    studio().addDestination("Drums", "", "", "Box");
    studio().addSource("Keys", "K88", "Keyco", "Keyco K88");
    // The capture must exist before midi() is called, because the expected lines are logged while
    // the client is being created.
    LogCapture log;
    RMIDI& m = midi();
    EXPECT_TRUE(log.contains("Reading Studio"));
    EXPECT_TRUE(log.contains("sources:1 destinations:2"));
    EXPECT_EQ(m.clientRef(), "virtual");
    ASSERT_EQ(m.destinations().size(), 2u);
    ASSERT_EQ(m.sources().size(), 1u);
    const auto& x1 = *m.destinations()[0];
    EXPECT_EQ(x1.name(), "X1 Out");
    EXPECT_EQ(x1.menuName(), "X1 Out");
    EXPECT_EQ(x1.model(), "X1");
    EXPECT_EQ(x1.manufacturer(), "Acme");
    EXPECT_EQ(x1.deviceID(), 16);
    // The hash takes the client name, "Acme X1", and the endpoint name. The model, "X1", plays no
    // part in it.
    EXPECT_EQ(x1.uid(), RMIDIUniqueIDFor("Acme X1", "X1 Out"));
    EXPECT_EQ(m.destinations()[1]->model(), ""); // absent properties read as empty
    EXPECT_FALSE(x1.isConnected());
    // A negative port number goes with having no port attached; once useOutPort has run, the
    // number is 0 or higher.
    EXPECT_LT(x1.port(), 0);
    EXPECT_TRUE(m.vsources().empty());
}

TEST(UniqueID, IsAStableNonZeroHashOfClientAndPort) {
    EXPECT_EQ(RMIDIUniqueIDFor("Acme X1", "MIDI 1"), RMIDIUniqueIDFor("Acme X1", "MIDI 1"));
    EXPECT_NE(RMIDIUniqueIDFor("Acme X1", "MIDI 1"), RMIDIUniqueIDFor("Acme X1", "MIDI 2"));
    // the split between client and port matters
    EXPECT_NE(RMIDIUniqueIDFor("ab", "c"), RMIDIUniqueIDFor("a", "bc"));
    // Zero has to stay free even for two empty names, since a lookup for uid 0 must find nothing.
    EXPECT_NE(RMIDIUniqueIDFor("", ""), 0);
    // FNV-1a of "Acme X1\0MIDI 1": routes stored by an earlier run must still match
    EXPECT_EQ(RMIDIUniqueIDFor("Acme X1", "MIDI 1"), static_cast<std::int32_t>(0x959cb994u));
}

TEST_F(RMIDITest, LookupByUniqueIDFindsTheFirstMatchAndNothingForUnknownOrZero) {
    studio().addDestination("A");
    studio().addSource("K");
    // An endpoint added by name alone belongs to the client "Virtual", so that name goes into its
    // hash.
    const auto uid = RMIDIUniqueIDFor("Virtual", "A");
    ASSERT_TRUE(midi().destinationForUID(uid));
    EXPECT_EQ(midi().destinationForUID(uid)->name(), "A");
    // Each lookup searches its own kind of endpoint, so a destination's uid finds no source.
    EXPECT_FALSE(midi().sourceForUID(uid));
    EXPECT_FALSE(midi().destinationForUID(12345));
    EXPECT_FALSE(midi().destinationForUID(0));
    EXPECT_FALSE(midi().vsourceForUID(uid));
    EXPECT_TRUE(midi().sourceForUID(RMIDIUniqueIDFor("Virtual", "K")));
}

TEST_F(RMIDITest, SetupChangeMakesNewEndpointObjectsAndPostsOnTheMainLoop) {
    studio().addDestination("A");
    studio().addDestination("B");
    RMIDI& m = midi();
    // Copies the pointer instead of referring into the list, because the setup change replaces the
    // list's contents and the old object is still examined afterwards.
    const auto oldA = m.destinations()[0];
    int posts = 0;
    auto sub = ctx.notifications().addObserver("RMIDISetupChanged", [&](const Notification&) { ++posts; });
    studio().addDestination("C");
    EXPECT_EQ(posts, 0); // not from inside the service's call
    settle();
    EXPECT_EQ(posts, 1);
    ASSERT_EQ(m.destinations().size(), 3u);
    EXPECT_NE(m.destinations()[0], oldA);
    // The uid depends only on the names, so it stays the same when the object is replaced and can
    // tie the new endpoint to the old one.
    EXPECT_EQ(m.destinations()[0]->uid(), oldA->uid());
    EXPECT_EQ(m.destinations()[2]->name(), "C");
    EXPECT_TRUE(oldA->isStale());
}

TEST_F(RMIDITest, SendGoesThroughTheAttachedPortOnlyWhileMidiIsOn) {
    studio().addDestination("Synth");
    auto dest = midi().destinations()[0];
    EXPECT_FALSE(dest->sendMIDI(RMIDIMsg::programChange(0, 1))); // no port attached
    dest->useOutPort("synth");
    EXPECT_TRUE(dest->isConnected());
    EXPECT_GE(dest->port(), 0);
    EXPECT_EQ(midi().portOut("synth").connectedEndpoints().count("Synth"), 1u);
    EXPECT_TRUE(dest->sendMIDI(RMIDIMsg::programChange(0, 2)));
    ctx.settings().setBool("OD_midiOn", false);
    // Switching MIDI off makes the send report false but leaves the route alone; nothing is
    // attached again after the setting is restored.
    EXPECT_FALSE(dest->sendMIDI(RMIDIMsg::programChange(0, 3)));
    ctx.settings().setBool("OD_midiOn", true);
    const auto& got = studio().delivered("Synth");
    // Programs 1, 2 and 3 were tried, and only 2 was sent with both a port attached and MIDI on.
    // The refused ones are dropped, not queued for later.
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].bytes, (Bytes{0xC0, 2}));
    EXPECT_EQ(got[0].fromPort, "synth");
    dest->disconnect();
    EXPECT_FALSE(dest->isConnected());
    EXPECT_TRUE(midi().portOut("synth").connectedEndpoints().empty());
}

TEST_F(RMIDITest, ScheduledNoteOffArrivesOnTimeAndFlushDropsWhatIsPending) {
    studio().addDestination("Synth");
    auto dest = midi().destinations()[0];
    dest->useOutPort("synth");
    const std::uint64_t t0 = ctx.clock().nowNanos();
    // The note-on goes out at once, while the note-off is held by the studio until 10 ms, or
    // 10,000,000 ns, after the build time.
    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::noteVelocityDuration(0, 60, 100, 10, ctx.clock().nowNanos())));
    EXPECT_EQ(studio().delivered("Synth").size(), 1u);
    EXPECT_EQ(studio().pendingCount("Synth"), 1u);
    // Stops one nanosecond short of the due time, so the next single nanosecond shows that the
    // boundary itself counts as due.
    ctx.clock().advanceNanos(9'999'999);
    EXPECT_EQ(studio().deliverDue(), 0u);
    ctx.clock().advanceNanos(1);
    EXPECT_EQ(studio().deliverDue(), 1u);
    ASSERT_EQ(studio().delivered("Synth").size(), 2u);
    EXPECT_EQ(studio().delivered("Synth")[1].timeStamp, t0 + 10'000'000u);
    EXPECT_EQ(studio().delivered("Synth")[1].deliveredAt, t0 + 10'000'000u);

    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::noteVelocityDuration(0, 61, 100, 500, ctx.clock().nowNanos())));
    midi().flushOutput(*dest);
    // One second is well past the 500 ms note-off, so its absence comes from the flush and not
    // from the clock.
    ctx.clock().advanceSeconds(1);
    studio().deliverDue();
    EXPECT_EQ(studio().delivered("Synth").size(), 3u); // the note-on only
}

TEST_F(RMIDITest, VanishedDestinationDropsPendingOutputAndStaleEndpointsSendNothing) {
    studio().addDestination("Synth");
    studio().addDestination("Other");
    auto dest = midi().destinations()[0];
    dest->useOutPort("synth");
    // The 50 ms note-off is still pending when the destination is removed below.
    ASSERT_TRUE(dest->sendMIDI(RMIDIMsg::noteVelocityDuration(0, 60, 100, 50, ctx.clock().nowNanos())));
    studio().removeDestination("Synth");
    settle();
    EXPECT_TRUE(dest->isStale());
    EXPECT_FALSE(dest->isConnected());
    EXPECT_FALSE(dest->sendMIDI(RMIDIMsg::programChange(0, 1)));
    EXPECT_TRUE(midi().portOut("synth").connectedEndpoints().empty());
    // it comes back: nothing of the old schedule arrives
    studio().addDestination("Synth");
    settle();
    ctx.clock().advanceSeconds(1);
    studio().deliverDue();
    // The note-on delivered before the removal is absent too, because the endpoint that comes back
    // starts with an empty record.
    EXPECT_TRUE(studio().delivered("Synth").empty());
}

TEST_F(RMIDITest, RoutesOfEndpointsThatRemainSurviveASetupChange) {
    studio().addDestination("Synth");
    studio().addSource("Keys");
    midi().destinations()[0]->useOutPort("synth");
    midi().sources()[0]->useInPort("kbd");
    studio().addDestination("Late");
    settle();
    // Fetched again after settle(), since the setup change made new endpoint objects and a pointer
    // taken earlier would be stale. The route must have been carried over to the new object.
    auto dest = midi().destinations()[0];
    EXPECT_TRUE(dest->isConnected());
    EXPECT_TRUE(midi().sources()[0]->isConnected());
    EXPECT_TRUE(dest->sendMIDI(RMIDIMsg::programChange(0, 9)));
    EXPECT_EQ(studio().delivered("Synth").size(), 1u);
}

TEST_F(RMIDITest, UseOutPortMovesAnEndpointBetweenPortsAndIgnoresWrongKinds) {
    studio().addDestination("Synth");
    studio().addSource("Keys");
    auto dest = midi().destinations()[0];
    auto src = midi().sources()[0];
    dest->useOutPort("a");
    // Attaching to the same port twice must leave a single connection.
    dest->useOutPort("a");
    EXPECT_EQ(midi().portOut("a").connectedEndpoints().size(), 1u);
    dest->useOutPort("b");
    EXPECT_TRUE(midi().portOut("a").connectedEndpoints().empty());
    EXPECT_EQ(dest->attachedPort(), &midi().portOut("b"));
    dest->useInPort("kbd"); // a destination cannot feed an input port
    // The endpoint was on port "b" until now. Asking for the wrong kind of port does not keep that
    // route; it leaves the endpoint with none.
    EXPECT_FALSE(dest->isConnected());
    src->useInPort("kbd");
    EXPECT_EQ(src->attachedPort(), &midi().portIn("kbd"));
    // Deleting a port detaches the endpoints that used it, so they do not keep pointing at a port
    // that is gone.
    midi().deleteInputPort("kbd");
    EXPECT_FALSE(src->isConnected());
}

TEST_F(RMIDITest, IncomingChannelMessagesMoveToTheProgramWideChannelOnlyWhileASynthPortIsChosen) {
    studio().addSource("Keys");
    midi().sources()[0]->useInPort("kbd");
    // Set before the first emit to show that a program-wide channel changes nothing until a synth
    // port is chosen as well.
    ctx.context().instance<RMIDIThreadState>().setChannel(5);
    const std::vector<Bytes> in{{0x90, 60, 100}, {0xB3, 7, 1}, {0xF0, 0x7E, 0x7F, 0xF7}, {0xE0, 0, 64, 0xF8}};
    studio().emit("Keys", in);
    ASSERT_EQ(studio().received().size(), 1u);
    EXPECT_EQ(studio().received()[0].packets, in); // no synth port: unchanged
    midi().threadState().synthPortChosen = true;
    studio().emit("Keys", in);
    ASSERT_EQ(studio().received().size(), 2u);
    EXPECT_EQ(studio().received()[1].port, "kbd");
    // Only the low four bits of a channel status change: 0x90 becomes 0x95 and 0xE0 becomes 0xE5.
    // System exclusive and the real-time byte 0xF8 carry no channel, so they pass through as they
    // came, even when 0xF8 shares a packet with a channel message.
    const std::vector<Bytes> want{
        {0x95, 60, 100}, {0xB5, 7, 1}, {0xF0, 0x7E, 0x7F, 0xF7}, {0xE5, 0, 64, 0xF8}};
    EXPECT_EQ(studio().received()[1].packets, want);
}

TEST_F(RMIDITest, PortsThatCannotBeMadeAlertOnceEachAndCarryNothing) {
    studio().addDestination("Synth");
    // Must come before portOut and portIn, which make a port the first time its name is used.
    studio().setRefusePorts(true);
    RMIDISendPort& out = midi().portOut("synth");
    RMIDIReceivePort& in = midi().portIn("kbd");
    EXPECT_FALSE(out.isValid());
    EXPECT_FALSE(in.isValid());
    (void)midi().portOut("synth"); // the same port: no second alert
    ASSERT_EQ(ctx.ui().alerts.size(), 2u);
    EXPECT_EQ(ctx.ui().alerts[0].kind, "alert1");
    EXPECT_EQ(ctx.ui().alerts[0].message, "Could not connect to CorMIDI");
    EXPECT_EQ(ctx.ui().alerts[0].info, "Check AudioMIDI Setup");
    EXPECT_EQ(ctx.ui().alerts[1].message, "Could not connect to CoreMIDI");
    EXPECT_EQ(ctx.ui().alerts[1].info, "Check AudioMIDI Setup");
    auto dest = midi().destinations()[0];
    dest->useOutPort("synth");
    // Attachment and validity are separate: the endpoint counts as connected to the refused port,
    // yet sending through it returns false.
    EXPECT_TRUE(dest->isConnected());
    EXPECT_FALSE(dest->sendMIDI(RMIDIMsg::programChange(0, 1)));
    EXPECT_TRUE(studio().delivered("Synth").empty());
}

TEST_F(RMIDITest, NoServiceAtAllStillGivesAWorkingClientWithEmptyLists) {
    // Has to be set before the first midi() call, when the client looks for its service.
    ctx.settings().setOverride("OD_midiBackend", Value("no-such-backend"));
    EXPECT_TRUE(midi().destinations().empty());
    EXPECT_TRUE(midi().sources().empty());
    // With no service the ports still count as valid, unlike ports that a service refuses, so no
    // alert is raised.
    EXPECT_TRUE(midi().portOut("synth").isValid());
    EXPECT_TRUE(midi().portIn("kbd").isValid());
    EXPECT_TRUE(ctx.ui().alerts.empty());
}

} // namespace

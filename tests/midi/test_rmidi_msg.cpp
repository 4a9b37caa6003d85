/*
 * Checks the bytes and time stamps that RMIDIMsg puts into its packet list, the memory layout of
 * that list, and the conversion between host time and nanoseconds. Messages are built and
 * inspected directly, without being sent to an endpoint. A stamp of 0 means at once; a later stamp
 * is worked out from the build time handed to the constructor.
 */
#include "MidiTestSupport.h"
#include "midi/HostTime.h"
#include "midi/RMIDIMsg.h"

#include <cstring>

using namespace ondrelle;
using ondrelle::test::Bytes;
using ondrelle::test::bytesOf;

namespace {

struct Case {
    const char* what;
    // A plain function pointer, so the lambdas in the table cannot capture and must take the
    // channel as their argument.
    RMIDIMsg (*make)(int channel);
    Bytes expected; // with channel 0; the status nibble is the channel
};

class MsgFixture : public test::VirtualMidiTest {};
// Needs only the channel as its parameter; tests that use the clock or the thread state take
// MsgFixture instead.
class MsgTest : public ::testing::TestWithParam<int> {};

TEST_P(MsgTest, EachConstructorBuildsOnePacketOnItsChannelStampedAtOnce) {
    const int ch = GetParam();
    const Case cases[] = {
        {"program change", [](int c) { return RMIDIMsg::programChange(c, 5); }, {0xC0, 5}},
        {"control", [](int c) { return RMIDIMsg::controlValue(c, 7, 100); }, {0xB0, 7, 100}},
        {"note on", [](int c) { return RMIDIMsg::noteonVelocity(c, 60, 127); }, {0x90, 60, 127}},
        {"note off", [](int c) { return RMIDIMsg::noteoff(c, 61); }, {0x80, 61, 0}},
        {"data bytes keep 7 bits",
         [](int c) { return RMIDIMsg::controlValue(c, 0x80 | 32, 0xFF); },
         {0xB0, 32, 0x7F}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        RMIDIMsg m = c.make(ch);
        ASSERT_EQ(m.pktlist().count(), 1u);
        Bytes want = c.expected;
        // Puts the channel into the status byte's low nibble: 0x90 on channel 9 becomes 0x99.
        want[0] = static_cast<std::uint8_t>(want[0] | ch);
        EXPECT_EQ(bytesOf(m.pktlist().packet(0).data), want);
        EXPECT_EQ(m.pktlist().packet(0).timeStamp, 0u);
    }
}

// Covers both ends of the four-bit range and two values between them.
INSTANTIATE_TEST_SUITE_P(Channels, MsgTest, ::testing::Values(0, 1, 9, 15));

TEST_F(MsgFixture, ProgramChangeOnChannel9AndChannelIsMaskedToFourBits) {
    EXPECT_EQ(bytesOf(RMIDIMsg::programChange(9, 42).pktlist().packet(0).data), (Bytes{0xC9, 42}));
    // 17 is 0x11, and its low four bits leave channel 1. setChannel below masks in the same way.
    EXPECT_EQ(bytesOf(RMIDIMsg::programChange(17, 42).pktlist().packet(0).data), (Bytes{0xC1, 42}));
    RMIDIThreadState& thread = ctx.context().instance<RMIDIThreadState>();
    thread.setChannel(17);
    EXPECT_EQ(thread.channel.load(), 1);
}

TEST_F(MsgFixture, TimedNoteIsTwoPacketsWithTheNoteOffStampedDurationAfterBuildTime) {
    const std::uint64_t built = ODGetCurrentHostTime(ctx.clock());
    RMIDIMsg m = RMIDIMsg::noteVelocityDuration(3, 64, 127, 10, built);
    ctx.clock().advanceSeconds(1); // later time must not matter: the stamp is taken when built
    const RMIDIPacketList& pl = m.pktlist();
    ASSERT_EQ(pl.count(), 2u);
    EXPECT_EQ(pl.packet(0).timeStamp, 0u);
    EXPECT_EQ(bytesOf(pl.packet(0).data), (Bytes{0x93, 64, 127}));
    EXPECT_EQ(pl.packet(1).timeStamp, built + 10'000'000u);
    EXPECT_EQ(bytesOf(pl.packet(1).data), (Bytes{0x83, 64, 0}));
    // Converting the tick difference gives the same number back, so one host tick is one
    // nanosecond here.
    EXPECT_EQ(ODConvertHostTimeToNanos(pl.packet(1).timeStamp - built), 10'000'000u);
}

TEST(PacketListLayout, PacketsFollowEachOtherWithoutGapInHostOrder) {
    RMIDIPacketList pl;
    EXPECT_EQ(pl.bytes().size(), RMIDIPacketList::kMinimumSize); // room for one 256-byte packet
    // The 4-byte packet count, then one packet: 8 bytes of time stamp, 2 of length and 256 of
    // data, 270 in all.
    EXPECT_EQ(RMIDIPacketList::kMinimumSize, 4u + 8u + 2u + 256u);
    const Bytes a{0x90, 1, 2}, b{0x80, 1, 0};
    pl.add(0, a);
    pl.add(0x0102030405060708ull, b);
    auto raw = pl.bytes();
    std::uint32_t count;
    std::memcpy(&count, raw.data(), 4);
    EXPECT_EQ(count, 2u);
    std::uint16_t len;
    // The first packet's length follows the count and the time stamp, at 4 + 8 = 12. Fields are
    // copied with memcpy because packets are not padded: the second one starts at 17, which is not
    // aligned for a 64-bit read.
    std::memcpy(&len, raw.data() + 12, 2);
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(Bytes(raw.begin() + 14, raw.begin() + 17), a);
    std::uint64_t ts;
    std::memcpy(&ts, raw.data() + 17, 8); // second packet right after the first's last data byte
    EXPECT_EQ(ts, 0x0102030405060708ull);
    std::memcpy(&len, raw.data() + 25, 2);
    EXPECT_EQ(len, 3u);
    EXPECT_EQ(Bytes(raw.begin() + 27, raw.begin() + 30), b);
    // 4 bytes of count plus two packets of 8 + 2 + 3 bytes each.
    EXPECT_EQ(pl.usedSize(), 30u);
    pl.clear();
    EXPECT_EQ(pl.count(), 0u);
    EXPECT_EQ(pl.packet(0).data.size(), 0u); // out of range reads as empty
}

TEST(RawData, SystemExclusiveOfAnyLengthIsKeptWhole) {
    // The sizes step over the 256 bytes of the minimum list and reach 65535, the most a 16-bit
    // length can hold. 70000 exceeds that and needs a second packet.
    for (std::size_t n : {std::size_t{6}, std::size_t{256}, std::size_t{257}, std::size_t{4096},
                          std::size_t{65535}, std::size_t{70000}}) {
        SCOPED_TRACE(n);
        Bytes sx(n, 0x11);
        sx.front() = 0xF0;
        sx.back() = 0xF7;
        RMIDIMsg m = RMIDIMsg::rawData(sx);
        Bytes joined;
        m.pktlist().forEach([&](const RMIDIPacketList::Packet& p) {
            EXPECT_EQ(p.timeStamp, 0u);
            EXPECT_LE(p.data.size(), RMIDIPacketList::kMaxPacketLength);
            joined.insert(joined.end(), p.data.begin(), p.data.end());
        });
        // Joining the packets in list order must restore the message, with 0xF0 and 0xF7 only at
        // its outer ends and nothing added where it was split.
        EXPECT_EQ(joined, sx);
        EXPECT_EQ(m.pktlist().count(), n > 65535 ? 2u : 1u);
    }
}

TEST(HostTime, RatioOneIsIdentityAndOtherRatiosTruncate) {
    EXPECT_EQ(hostTimeToNanos(123456789, {1, 1}), 123456789u);
    EXPECT_EQ(nanosToHostTime(123456789, {1, 1}), 123456789u);
    EXPECT_EQ(hostTimeToNanos(10, {125, 3}), 416u); // 416.66 truncated
    // The inverse direction: 1000 * 3 / 125 is exactly 24.
    EXPECT_EQ(nanosToHostTime(1000, {125, 3}), 24u);
}

} // namespace

// Splitting packet bytes into complete messages, as both sequencer backends send them.
#include "MidiTestSupport.h"
#include "midi/MidiMessages.h"

using namespace ondrelle;
using ondrelle::test::Bytes;
using ondrelle::test::bytesOf;

namespace {

using Packets = std::vector<std::pair<std::uint64_t, Bytes>>;

// Adds the packets in the order given, so the packet numbers in the expected problem texts are
// positions in the braces counted from 1.
RMIDIPacketList listOf(const Packets& packets) {
    RMIDIPacketList list;
    for (const auto& [t, b] : packets)
        list.add(t, b);
    return list;
}

// Runs the splitter on a fresh list and returns its messages as owned copies, since out and the
// bytes it holds end with this function. Pass problem to get the failure text as well; a caller
// that leaves it null still gets the consistency check below.
std::vector<std::pair<std::uint64_t, Bytes>> split(const Packets& packets, std::string* problem = nullptr) {
    MidiMessageList out;
    const bool ok = splitMidiMessages(listOf(packets), out);
    if (problem) *problem = out.problem();
    // The returned bool and the problem text must tell the same story: true goes with an empty
    // text, false with a filled one. Each case that passes through split() checks this, the
    // failing ones included.
    EXPECT_EQ(ok, out.problem().empty());
    std::vector<std::pair<std::uint64_t, Bytes>> messages;
    out.forEach(
        [&](const MidiMessageList::Message& m) { messages.emplace_back(m.timeStamp, bytesOf(m.bytes)); });
    return messages;
}

// Builds a system exclusive message of length bytes in total, so 4000 gives F0, 3998 fill bytes
// and F7. The length must be at least 2 to hold both ends, and fill must stay below 0x80 or it
// would read as a status byte.
Bytes sysex(std::size_t length, std::uint8_t fill = 0x11) {
    Bytes b(length, fill);
    b.front() = 0xF0;
    b.back() = 0xF7;
    return b;
}

TEST(MidiMessages, EveryPacketBecomesItsCompleteMessagesInOrder) {
    struct Case {
        const char* what;
        Packets in;
        std::vector<std::pair<std::uint64_t, Bytes>> out;
    };
    // A real-time byte is given out as soon as it is met, ahead of the message it interrupts. In
    // B0 F8 07 FE 64 0A FA 01, F8 and FE come out while B0 07 64 is still being collected; 0A then
    // starts a second message under the same B0, and FA precedes it too.
    const Case cases[] = {
        {"three messages in one packet",
         {{5, {0x90, 0x3C, 0x7F, 0x80, 0x3C, 0x00, 0xC1, 0x05}}},
         {{5, {0x90, 0x3C, 0x7F}}, {5, {0x80, 0x3C, 0x00}}, {5, {0xC1, 0x05}}}},
        {"running status is written out",
         {{0, {0x90, 0x3C, 0x7F, 0x3E, 0x7F, 0x40, 0x00}}},
         {{0, {0x90, 0x3C, 0x7F}}, {0, {0x90, 0x3E, 0x7F}}, {0, {0x90, 0x40, 0x00}}}},
        {"running status of one-byte messages",
         {{0, {0xD2, 0x10, 0x20, 0xC0, 0x01, 0x02}}},
         {{0, {0xD2, 0x10}}, {0, {0xD2, 0x20}}, {0, {0xC0, 0x01}}, {0, {0xC0, 0x02}}}},
        {"real-time bytes stand alone, first, and keep running status",
         {{0, {0xB0, 0xF8, 0x07, 0xFE, 0x64, 0x0A, 0xFA, 0x01}}},
         {{0, {0xF8}}, {0, {0xFE}}, {0, {0xB0, 0x07, 0x64}}, {0, {0xFA}}, {0, {0xB0, 0x0A, 0x01}}}},
        {"a real-time byte inside a system exclusive message goes before it",
         {{0, {0xF0, 0x41, 0xF8, 0x10, 0xF7}}},
         {{0, {0xF8}}, {0, {0xF0, 0x41, 0x10, 0xF7}}}},
        {"system common messages and the undefined real-time bytes",
         {{0, {0xF2, 0x10, 0x20, 0xF1, 0x33, 0xF3, 0x04, 0xF6, 0xF9, 0xFD, 0xFF}}},
         {{0, {0xF2, 0x10, 0x20}},
          {0, {0xF1, 0x33}},
          {0, {0xF3, 0x04}},
          {0, {0xF6}},
          {0, {0xF9}},
          {0, {0xFD}},
          {0, {0xFF}}}},
        {"messages around a system exclusive message",
         {{0, {0xC0, 0x01, 0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7, 0xB0, 0x00, 0x01}}},
         {{0, {0xC0, 0x01}}, {0, {0xF0, 0x7E, 0x7F, 0x06, 0x01, 0xF7}}, {0, {0xB0, 0x00, 0x01}}}},
        {"a system exclusive message continues into the next packet with its first timestamp",
         {{7, {0xF0, 0x41, 0x10}}, {9, {0x42, 0x12, 0xF7, 0x90, 0x3C, 0x40}}},
         {{7, {0xF0, 0x41, 0x10, 0x42, 0x12, 0xF7}}, {9, {0x90, 0x3C, 0x40}}}},
        {"each packet keeps its own timestamp",
         {{1, {0xC0, 0x01}}, {2, {0xC0, 0x02}}},
         {{1, {0xC0, 0x01}}, {2, {0xC0, 0x02}}}},
        {"empty packets give nothing", {{0, {}}, {3, {}}}, {}},
    };
    // Besides the messages, each case must leave the problem text empty, so leftover bytes cannot
    // pass unnoticed.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        EXPECT_EQ(split(c.in, &problem), c.out);
        EXPECT_EQ(problem, "");
    }
    // A long message in a single packet must come out whole, neither cut nor divided.
    const Bytes big = sysex(4000);
    EXPECT_EQ(split({{0, big}}), (std::vector<std::pair<std::uint64_t, Bytes>>{{0, big}}));
}

TEST(MidiMessages, BytesThatMakeNoCompleteMessageFailTheListAndSayWhere) {
    struct Case {
        const char* what;
        Packets in;
        // Compared word for word, so the wording, the two-digit hex and the counting from 1 are
        // part of what is tested.
        std::string problem;
    };
    // Running status ends with its packet, while an open system exclusive message may go on into
    // the next one. A system common byte ends it as well: in 90 3C 7F F6 3E 7F the F6 at byte 4
    // clears the 90, so 3E at byte 5 has no status to belong to.
    const Case cases[] = {
        {"data byte without status",
         {{0, {0x3C, 0x7F}}},
         "data byte 3C at byte 1 of packet 1 has no status byte"},
        {"running status does not cross packets",
         {{0, {0x90, 0x3C, 0x7F}}, {0, {0x3E, 0x7F}}},
         "data byte 3E at byte 1 of packet 2 has no status byte"},
        {"system common ends running status",
         {{0, {0x90, 0x3C, 0x7F, 0xF6, 0x3E, 0x7F}}},
         "data byte 3E at byte 5 of packet 1 has no status byte"},
        {"message cut by a status byte",
         {{0, {0x90, 0x3C, 0xB0, 0x07, 0x64}}},
         "message cut short by status byte B0 at byte 3 of packet 1"},
        {"message cut by the packet's end",
         {{0, {0xC0, 0x01, 0x90, 0x3C}}},
         "message 90 cut short by the end of packet 1"},
        {"status alone", {{0, {0xE0}}}, "message E0 cut short by the end of packet 1"},
        {"system exclusive cut by a status byte",
         {{0, {0xF0, 0x41, 0x90, 0x3C, 0x7F}}},
         "system exclusive message without its end (F7) before status byte 90 at byte 3 of packet 1"},
        {"system exclusive without its end",
         {{0, {0xF0, 0x41, 0x10}}},
         "system exclusive message without its end (F7)"},
        {"stray end of system exclusive",
         {{0, {0xC0, 0x01, 0xF7}}},
         "end of system exclusive (F7) without its start, F7 at byte 3 of packet 1"},
        {"undefined system common", {{0, {0xF5}}}, "undefined status byte F5 at byte 1 of packet 1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string problem;
        // The messages are dropped here; only the text matters, and split() itself checks that the
        // call reported failure.
        split(c.in, &problem);
        EXPECT_EQ(problem, c.problem);
    }
    // A list reused after a failure starts clean.
    MidiMessageList out;
    EXPECT_FALSE(splitMidiMessages(listOf({{0, {0xF0, 0x01}}}), out));
    // F8 is complete on its own, so one message of length 1 is expected. Anything kept from the
    // unfinished F0 01 would show in the problem, the size or the longest length.
    EXPECT_TRUE(splitMidiMessages(listOf({{0, {0xF8}}}), out));
    EXPECT_EQ(out.problem(), "");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out.longest(), 1u);
}

} // namespace

/*
 * Runs short texts through MIDIBlock and its record types Pmsg, Cmsg and SXmsg and compares the
 * results. A text given to setGUI or setFreeMIDI is parsed into records, which blockGui and
 * blockFreeMIDI write out again in a normal form. The parameterised tests feed that output into a
 * fresh block to show that it reads back unchanged. Others check that records are shared objects
 * while blocks compare by their text, and how a SysEx record splits around the place of the device
 * ID.
 */
#include "model/Cmsg.h"
#include "model/MIDIBlock.h"
#include "model/Pmsg.h"
#include "model/SXmsg.h"

#include <gtest/gtest.h>

namespace ondrelle {
namespace {

// Joins the bytes as two-digit upper case hex with one blank between them, so {0xF0, 0x41} gives
// "F0 41" and an empty vector gives "". Expected values in the HexBytes table must follow this
// form.
std::string bytesHex(const std::vector<std::uint8_t>& bytes) {
    std::string out;
    // Holds the longest piece: a blank, two digits and the terminating null.
    char buf[4];
    for (auto b : bytes) {
        std::snprintf(buf, sizeof buf, out.empty() ? "%02X" : " %02X", b);
        out += buf;
    }
    return out;
}

// One row of the setGUI table. The given text may be untidy; the written one must already be in
// normal form, since it is compared both after the first parse and after the second.
struct TextCase {
    const char* given;
    const char* written; ///< `blockGui` after `setGUI`
    std::size_t records;
};

class MessageTextForm : public testing::TestWithParam<TextCase> {};

TEST_P(MessageTextForm, ParsesAndWritesBack) {
    const auto& c = GetParam();
    MIDIBlock block;
    block.setGUI(c.given);
    EXPECT_EQ(block.messages().size(), c.records);
    EXPECT_EQ(block.blockGui(), c.written);
    // The written form reads back to itself.
    MIDIBlock again;
    // A fresh block is used so that nothing kept from the first parse can help the second one.
    again.setGUI(block.blockGui());
    EXPECT_EQ(again.blockGui(), c.written);
}

// For example "[1](2,3)<F0 F7>x[4]" gives four records: the x between them is dropped and the
// writer puts one blank between records. Hex digits come out in upper case, but the ID word in
// lower case with its offset kept, as in "id+05".
INSTANTIATE_TEST_SUITE_P(
    Table, MessageTextForm,
    testing::Values(TextCase{"(0,3) [12]  garbage <f0 7e 7f 09 01 f7>", "(0,3) [12] <F0 7E 7F 09 01 F7>", 3},
                    TextCase{"", "", 0}, TextCase{"no brackets at all", "", 0},
                    TextCase{"<F0 41 ID 42 F7>", "<F0 41 id 42 F7>", 1},
                    TextCase{"<F0 41 ID+05 42 F7>", "<F0 41 id+05 42 F7>", 1},
                    TextCase{"<f0 41 id+12 42 12 40 00 7f 00 41 f7>", "<F0 41 id+12 42 12 40 00 7F 00 41 F7>",
                             1},
                    TextCase{"(7,100)", "(7,100)", 1}, TextCase{"[5", "", 0},
                    // A record missing its closing part ends the scan; what came before stays.
                    TextCase{"[1] (2,3) [5", "[1] (2,3)", 2}, TextCase{"[1] <F0 41 10", "[1]", 1},
                    TextCase{"[1] (7,1", "[1]", 1},
                    // Records written without separators, and text between them.
                    TextCase{"[1](2,3)<F0 F7>x[4]", "[1] (2,3) <F0 F7> [4]", 4},
                    // A controller with leading zeros keeps its value.
                    TextCase{"(007,5)", "(7,5)", 1},
                    // Brackets without their numbers are skipped, the scan goes on.
                    TextCase{"[] (7) [3]", "[3]", 1},
                    // Blanks inside a SysEx are made single, leading ones dropped.
                    TextCase{"<  F0   41  F7>", "<F0 41 F7>", 1},
                    // The ID word at the very start, and without a blank before it.
                    TextCase{"<ID 42 F7>", "< id 42 F7>", 1},
                    TextCase{"<F0 41ID 42 F7>", "<F0 41 id 42 F7>", 1},
                    // MIDI data beyond 0-127 is kept in range where it enters.
                    TextCase{"[300] (200,999)", "[127] (127,127)", 2}));

// One row of the setFreeMIDI table: hex text without brackets goes in, and the bracketed form is
// used to check what was read.
struct FreeMIDICase {
    const char* given;
    const char* gui; ///< `blockGui` after `setFreeMIDI`
};

class FreeMIDIForm : public testing::TestWithParam<FreeMIDICase> {};

// Goes out through blockFreeMIDI and back in, then compares the blocks, so that the reader and the
// writer of the hex form must agree.
TEST_P(FreeMIDIForm, ReadsRecordsAndWritesThemBack) {
    MIDIBlock block;
    block.setFreeMIDI(GetParam().given);
    EXPECT_EQ(block.blockGui(), GetParam().gui);
    MIDIBlock again;
    again.setFreeMIDI(block.blockFreeMIDI());
    EXPECT_TRUE(again.isEqualTo(block));
}

// C0 takes one data byte, B0 takes two, and F0 runs on to F7. In "b0 07 64 c0 7f" hex 64 is 100
// and 7f is 127, hence "(7,100) [127]". Text before a known status byte is passed over, so "xyz 12
// C0 0A" still yields [10].
INSTANTIATE_TEST_SUITE_P(Table, FreeMIDIForm,
                         testing::Values(FreeMIDICase{"C0 05 B0 00 03 F0 41 id+02 42 F7",
                                                      "[5] (0,3) <F0 41 id+02 42 F7>"},
                                         FreeMIDICase{"b0 07 64 c0 7f", "(7,100) [127]"},
                                         // Cut off by the end of the text: the rest is not read.
                                         FreeMIDICase{"C0 05 B0 07", "[5]"}, FreeMIDICase{"F0 41 10", ""},
                                         FreeMIDICase{"", ""}, FreeMIDICase{"xyz 12 C0 0A", "[10]"}));

TEST(MIDIBlock, OwnTextChangesNothingAndSharesNoNewRecords) {
    MIDIBlock block;
    block.setGUI("[5] (0,3)");
    // A copy of the pointer, not a reference: it keeps the old record alive, so a rebuilt record
    // could not pass the comparison by landing at the same address.
    const auto first = block.messages().front();
    block.setGUI(block.blockGui());
    ASSERT_EQ(block.messages().size(), 2u);
    EXPECT_EQ(block.messages().front(), first);
}

// Pointers are compared for sharing and isEqualTo for content. A copy and setBlock take over the
// same record objects, while a separate parse makes new ones that still count as equal by text.
TEST(MIDIBlock, CopyAndSetBlockShareRecordsEqualityByText) {
    MIDIBlock a;
    a.setGUI("[5] <F0 41 id 42 F7>");
    const MIDIBlock b = a.copy();
    ASSERT_EQ(b.messages().size(), 2u);
    EXPECT_EQ(b.messages()[0], a.messages()[0]);
    EXPECT_EQ(b.messages()[1], a.messages()[1]);

    MIDIBlock c;
    c.setGUI("[5]   <f0 41 ID 42 f7>"); // other record objects, same text
    EXPECT_TRUE(c.isEqualTo(a));
    EXPECT_NE(c.messages()[0], a.messages()[0]);

    MIDIBlock d;
    d.setBlock(&a);
    EXPECT_EQ(d.messages()[1], a.messages()[1]);
    // A null source empties the block instead of leaving the earlier records in place.
    d.setBlock(nullptr);
    EXPECT_TRUE(d.noMsgs());
    EXPECT_FALSE(d.isEqualTo(a));
}

// The ID word divides a SysEx: sx1 is the text before it and sx2 the text after it. A bare ID has
// offset 0, "ID+05" has 5, and a message without the word has -1 with its whole text in sx1.
TEST(SXmsg, FieldsOfTheIDForm) {
    MIDIBlock block;
    block.setGUI("<F0 41 ID 42 F7> <F0 41 ID+05 42 F7> <F0 7E 7F 09 01 F7>");
    ASSERT_EQ(block.messages().size(), 3u);
    const auto* a = dynamic_cast<const SXmsg*>(block.messages()[0].get());
    const auto* b = dynamic_cast<const SXmsg*>(block.messages()[1].get());
    const auto* c = dynamic_cast<const SXmsg*>(block.messages()[2].get());
    // A failed cast gives null, so this must stop the test before the pointers are used.
    ASSERT_TRUE(a && b && c);
    EXPECT_EQ(a->sx1(), "F0 41");
    EXPECT_EQ(a->offset(), 0);
    EXPECT_EQ(a->sx2(), "42 F7");
    EXPECT_EQ(b->offset(), 5);
    EXPECT_EQ(c->sx1(), "F0 7E 7F 09 01 F7");
    EXPECT_EQ(c->offset(), -1);
    EXPECT_EQ(c->sx2(), "");
}

// Builds F0 7D, 300 data bytes and F7, which makes 2 + 300 + 1 = 303 bytes. The text is already in
// normal form, so it can be compared directly with what the block writes.
TEST(SXmsg, LongMessagesAreAcceptedWhole) {
    std::string text = "<F0 7D";
    for (int i = 0; i < 300; ++i)
        text += " 01";
    text += " F7>";
    MIDIBlock block;
    block.setGUI(text);
    ASSERT_EQ(block.messages().size(), 1u);
    const auto* sx = dynamic_cast<const SXmsg*>(block.messages()[0].get());
    ASSERT_TRUE(sx);
    EXPECT_EQ(sx->hexBytes(0).size(), 303u);
    EXPECT_EQ(block.blockGui(), text);
}

struct HexCase {
    const char* sx1;
    std::int32_t offset;
    const char* sx2;
    std::uint8_t id;
    const char* bytes;
};

class HexBytes : public testing::TestWithParam<HexCase> {};

// Uses the setters on a default message, so the byte assembly is tested apart from the parser.
TEST_P(HexBytes, PutsTheDeviceIDAtItsPosition) {
    const auto& c = GetParam();
    SXmsg sx;
    sx.setSX1(c.sx1);
    sx.setSX2(c.sx2);
    sx.setOffset(c.offset);
    EXPECT_EQ(bytesHex(sx.hexBytes(c.id)), c.bytes);
}

// With an offset other than -1 the device ID goes between the two parts: 16 is hex 10, so "F0 41"
// and "42 12 F7" become F0 41 10 42 12 F7. In the untidy row "7e7f" splits into two bytes, "9"
// becomes 09, and the 3 left over at the end is dropped.
INSTANTIATE_TEST_SUITE_P(Table, HexBytes,
                         testing::Values(HexCase{"F0 41", 0, "42 12 F7", 16, "F0 41 10 42 12 F7"},
                                         // The offset itself plays no part in the byte sent.
                                         HexCase{"F0 41", 5, "42 12 F7", 16, "F0 41 10 42 12 F7"},
                                         HexCase{"F0 43", 0, "F7", 0, "F0 43 00 F7"},
                                         HexCase{"F0 43", 0, "F7", 255, "F0 43 FF F7"},
                                         // Without an ID position the device ID is not used.
                                         HexCase{"F0 7E 7F 09 01 F7", -1, "", 16, "F0 7E 7F 09 01 F7"},
                                         // Lower case, no blanks, a lone digit, an odd last digit.
                                         HexCase{"f0 7e7f 9 1 f7 3", -1, "", 0, "F0 7E 7F 09 01 F7"},
                                         HexCase{"", -1, "", 0, ""}));

// Shows both text forms of a record side by side: the bracketed form is decimal and the other hex,
// so value 100 appears as 64. The kind numbers are 1 for SysEx, 2 for control change and 3 for
// program change.
TEST(Records, WrittenForms) {
    const Pmsg p(5);
    const Cmsg c(7, 100);
    const SXmsg plain("F0 7E 7F 09 01 F7");
    const SXmsg id0("F0 41 10", 0, "42 12 F7");
    const SXmsg id5("F0 41", 5, "42 F7");
    EXPECT_EQ(p.msgGUI(), "[5]");
    EXPECT_EQ(p.msgFreeMIDI(), "C0 05");
    EXPECT_EQ(p.msgKind(), 3);
    EXPECT_EQ(c.msgGUI(), "(7,100)");
    EXPECT_EQ(c.msgFreeMIDI(), "B0 07 64");
    EXPECT_EQ(c.msgKind(), 2);
    EXPECT_EQ(plain.msgFreeMIDI(), "F0 7E 7F 09 01 F7");
    EXPECT_EQ(plain.msgKind(), 1);
    EXPECT_EQ(id5.msgFreeMIDI(), "F0 41 id+05 42 F7");

    MIDIBlock block;
    block.setGUI("[5] (7,100) <F0 41 ID 42 F7>");
    EXPECT_EQ(block.blockFreeMIDI(), "C0 05 B0 07 64 F0 41 id 42 F7");
}

// Unset is -1, which lies outside 0-127 and so cannot be taken for controller 0 or value 0.
// getByte takes the high digit first.
TEST(Records, NewControlChangeIsUnsetAndGetByteReadsEitherCase) {
    const Cmsg c;
    EXPECT_EQ(c.num(), -1);
    EXPECT_EQ(c.val(), -1);
    EXPECT_FALSE(c.isValid());
    EXPECT_EQ(Pmsg().num(), -1);
    EXPECT_EQ(MIDIMessage::getByte('f', '7'), 0xF7);
    EXPECT_EQ(MIDIMessage::getByte('0', 'A'), 0x0A);
}

// A run of blanks or tabs becomes one blank and leading ones go, but a trailing run leaves a
// single blank behind.
TEST(SXmsg, SettersCleanTheText) {
    SXmsg sx;
    sx.setSX1("  F0\t 41   10 ");
    EXPECT_EQ(sx.sx1(), "F0 41 10 ");
}

} // namespace
} // namespace ondrelle

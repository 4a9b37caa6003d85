/*
 * Checks how ODMiddevEntry turns its records into the XML text of one device and back. Writing
 * goes from the records and their flag words to text with a chosen line break; reading goes from
 * text to the same records and reports malformed XML through an alert. The attribute helpers in
 * middevtext are tested on their own at the end.
 */
#include "devicedb/ODMiddevEntry.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

using namespace ondrelle;
using E = ODMiddevEntry;

namespace {
// Sets just the two parts of the key and leaves the other members as created, so a test shows what
// the defaults write.
E minimal(std::string mfg, std::string model) {
    E e;
    e.midiDeviceType().manufacturer = std::move(mfg);
    e.midiDeviceType().model = std::move(model);
    return e;
}
} // namespace

// The first line carries no indentation while the later ones do, because the text around an entry
// supplies the tab before it. An unset MaxChannels is written as an empty attribute, and
// PanDisruptsStereo belongs to Receives alone.
TEST(ODMiddevEntry, MinimalEntryIsFourLinesWithReceivesAndTransmitsAlwaysWritten) {
    EXPECT_EQ(minimal("Acme", "X1").xmlDescriptionWithBreak("\n"),
              "<MIDIDeviceType Manufacturer=\"Acme\" Model=\"X1\" SupportsGeneralMIDI=\"false\" "
              "SupportsMMC=\"false\" "
              "CanRoute=\"false\" IsSampler=\"false\" IsDrumMachine=\"false\" IsMixer=\"false\" "
              "IsEffectUnit=\"false\" >\n"
              "\t\t<Receives MaxChannels=\"\" MTC=\"false\" Clock=\"false\" Notes=\"false\" "
              "ProgramChanges=\"false\" "
              "BankSelectMSB=\"false\" BankSelectLSB=\"false\" PanDisruptsStereo=\"false\" />\n"
              "\t\t<Transmits MaxChannels=\"\" MTC=\"false\" Clock=\"false\" Notes=\"false\" "
              "ProgramChanges=\"false\" "
              "BankSelectMSB=\"false\" BankSelectLSB=\"false\" />\n"
              "\t</MIDIDeviceType>");
}

// One filled member is enough to write its whole line, with the other attributes empty: Base="1"
// brings Min, Max and Default along as "". The break passed in is used between the lines, here a
// carriage return and line feed.
TEST(ODMiddevEntry, OptionalLinesAppearWhenOneMemberIsFilled) {
    E e = minimal("Acme", "X1");
    e.midiDeviceType().image = "x1.tiff";
    e.midiDeviceType().set(E::MIDIDeviceType::isEffectUnit, true);
    e.midiDeviceType().set(E::MIDIDeviceType::supportsGeneralMIDI, true);
    e.enquiryResponse().family = "26 01";
    e.deviceID().baseVal = "1";
    e.receives().maxChannels = "16";
    e.receives().set(E::Receives::pan, true);
    e.transmits().maxChannels = "1";
    e.transmits().set(E::Transmits::programChanges, true);
    EXPECT_EQ(
        e.xmlDescriptionWithBreak("\r\n"),
        "<MIDIDeviceType Manufacturer=\"Acme\" Model=\"X1\" Image=\"x1.tiff\" SupportsGeneralMIDI=\"true\" "
        "SupportsMMC=\"false\" CanRoute=\"false\" IsSampler=\"false\" IsDrumMachine=\"false\" "
        "IsMixer=\"false\" "
        "IsEffectUnit=\"true\" >\r\n"
        "\t\t<InquiryResponse Manufacturer=\"\" Family=\"26 01\" Member=\"\" />\r\n"
        "\t\t<DeviceID Min=\"\" Max=\"\" Default=\"\" Base=\"1\" />\r\n"
        "\t\t<Receives MaxChannels=\"16\" MTC=\"false\" Clock=\"false\" Notes=\"false\" "
        "ProgramChanges=\"false\" "
        "BankSelectMSB=\"false\" BankSelectLSB=\"false\" PanDisruptsStereo=\"true\" />\r\n"
        "\t\t<Transmits MaxChannels=\"1\" MTC=\"false\" Clock=\"false\" Notes=\"false\" "
        "ProgramChanges=\"true\" "
        "BankSelectMSB=\"false\" BankSelectLSB=\"false\" />\r\n"
        "\t</MIDIDeviceType>");
    // Empty (present) members count as absent.
    e.enquiryResponse() = {"", "", ""};
    e.deviceID() = {"", "", "", ""};
    e.midiDeviceType().image = "";
    const std::string text = e.xmlDescriptionWithBreak("\n");
    EXPECT_EQ(text.find("InquiryResponse"), std::string::npos);
    EXPECT_EQ(text.find("DeviceID"), std::string::npos);
    EXPECT_EQ(text.find("Image"), std::string::npos);
}

// Bits follow the order in which the attributes are written. ProgramChanges, BankSelectMSB and
// BankSelectLSB are numbers 3, 4 and 5 counted from zero, so together they give 8 + 16 + 32 = 56;
// pan is number 6 and gives 64.
TEST(ODMiddevEntry, FlagWordsPutTheFirstFlagInTheLowestBit) {
    E e;
    e.transmits().set(E::Transmits::programChanges, true);
    e.transmits().set(E::Transmits::MSB, true);
    e.transmits().set(E::Transmits::LSB, true);
    EXPECT_EQ(e.transmits().flags, 56u);
    e.receives().set(E::Receives::pan, true);
    EXPECT_EQ(e.receives().flags, 64u);
    e.midiDeviceType().set(E::MIDIDeviceType::supportsGeneralMIDI, true);
    EXPECT_EQ(e.midiDeviceType().flags, 1u);
}

TEST(ODMiddevEntry, ReadsARealWorldStyleElement) {
    fakes::TestContext ctx;
    // Attributes spread over lines, hex byte texts, no CanRoute, no Image, an unknown child.
    const E e = E::initFromXMLString(
        "<MIDIDeviceType Manufacturer=\"TC Electronic\" Model=\"Fireworx\"\n"
        "        SupportsGeneralMIDI=\"false\" SupportsMMC=\"yes\" IsSampler=\"TRUE\"\n"
        "        IsDrumMachine=\"1\" IsMixer=\"True\" IsEffectUnit=\"true\">\n"
        "      <InquiryResponse Manufacturer=\"01\" Family=\"26 01\" Member=\"00 00\" />\n"
        "      <Unknown Min=\"9\"/>\n"
        "      <Receives MaxChannels=\"1\" Clock=\"true\" BankSelectMSB=\"true\"\n"
        "        PanDisruptsStereo=\"no\"></Receives>\n"
        "   </MIDIDeviceType>");
    EXPECT_TRUE(ctx.ui().alerts.empty());
    EXPECT_EQ(e.key(), "TC ElectronicFireworx");
    // An attribute missing from an element that is there reads as empty text, whereas a missing
    // element leaves its members unset, as the DeviceID and Transmits checks below show.
    EXPECT_EQ(e.midiDeviceType().image, "");
    using D = E::MIDIDeviceType;
    // "yes", "TRUE" and "true" set a flag; "1" and "True" do not, so the drum machine and mixer
    // flags are expected to be off.
    EXPECT_EQ(e.midiDeviceType().flags, D::supportsMMCock | D::isSampler | D::isEffectUnit);
    EXPECT_EQ(e.enquiryResponse().family, "26 01");
    EXPECT_EQ(e.enquiryResponse().member, "00 00");
    EXPECT_FALSE(e.deviceID().minVal); // missing element: record as created
    EXPECT_EQ(e.receives().maxChannels, "1");
    EXPECT_EQ(e.receives().flags, E::Receives::clock | E::Receives::MSB);
    EXPECT_FALSE(e.transmits().maxChannels);
    EXPECT_EQ(e.xmlDescriptionWithBreak("\n").find("Image"), std::string::npos);
    EXPECT_EQ(E::initFromXMLString(""), E());
}

// Names hold all five characters that XML reserves. 0x7F sets all seven device and receive flags,
// 0x3F the six of transmits. Fields and text are compared rather than whole entries, because an
// unset MaxChannels and an empty one are written alike and cannot be told apart after reading.
TEST(ODMiddevEntry, WrittenTextReadsBackToTheSameValues) {
    fakes::TestContext ctx;
    E e = minimal("Allen & Heath", "Q<1> \"Pro\"'s");
    e.midiDeviceType().flags = 0x7F;
    e.receives().flags = 0x7F;
    e.transmits().flags = 0x3F;
    e.receives().maxChannels = "16";
    e.transmits().maxChannels = "";
    e.enquiryResponse() = {"00 20 1F", "", ""};
    e.deviceID() = {"0", "127", "16", "1"};
    const E back = E::initFromXMLString(e.xmlDescriptionWithBreak("\n"));
    EXPECT_TRUE(ctx.ui().alerts.empty());
    EXPECT_EQ(back.key(), e.key());
    EXPECT_EQ(back.midiDeviceType().flags, 0x7Fu);
    EXPECT_EQ(back.receives().flags, 0x7Fu);
    EXPECT_EQ(back.transmits().flags, 0x3Fu);
    EXPECT_EQ(back.enquiryResponse().manufacturer, "00 20 1F");
    EXPECT_EQ(back.enquiryResponse().family, "");
    EXPECT_EQ(back.deviceID().defaultVal, "16");
    EXPECT_EQ(back.xmlDescriptionWithBreak("\n"), e.xmlDescriptionWithBreak("\n"));
}

TEST(ODMiddevEntry, KeysConcatenateWithoutSeparatorAndBrokenTextAlerts) {
    // Both pairs give the key "ABC", so a key alone does not tell where the manufacturer ends and
    // the model begins.
    EXPECT_EQ(minimal("AB", "C").key(), minimal("A", "BC").key());
    fakes::TestContext ctx;
    // Neither element is closed, so the error comes only at the end of the text, after both start
    // tags have filled their records. The name passed in opens the alert's message.
    const E e =
        E::initFromXMLString("<MIDIDeviceType Manufacturer=\"A\" Model=\"B\"><Receives MaxChannels=\"2\">",
                             "Acme.middev", &ctx.ui());
    EXPECT_EQ(e.key(), "AB"); // what was read before the error stays
    EXPECT_EQ(e.receives().maxChannels, "2");
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "Acme.middev contains XML errors");
}

TEST(MiddevText, AttributeTextEscapesAndDecodes) {
    // Tab, line feed and carriage return become numeric references because an XML parser turns the
    // raw characters in an attribute into spaces. \x01 and \x1f are dropped, as XML 1.0 allows
    // them in no form.
    EXPECT_EQ(middevtext::escapeAttribute("A&B <\"'>\n\t\x01\x1f\r"),
              "A&amp;B &lt;&quot;&apos;&gt;&#10;&#9;&#13;");
    struct Case {
        const char* raw;
        const char* decoded;
    };
    // &#65; is A, &#x42; is B, and &#xe9; becomes the two UTF-8 bytes C3 A9. Anything that is no
    // valid reference, including the one to character zero, stays as it was written.
    for (auto c : {Case{"Allen &amp; Heath", "Allen & Heath"},
                   {"&lt;&gt;&quot;&apos;", "<>\"'"},
                   {"&#65;&#x42;&#xe9;", "AB\xC3\xA9"},
                   {"&unknown; & &#; &#xZZ; &#0;", "&unknown; & &#; &#xZZ; &#0;"},
                   {"no refs", "no refs"}})
        EXPECT_EQ(middevtext::decodeAttribute(c.raw), c.decoded) << c.raw;
}

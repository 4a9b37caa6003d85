/*
 * Checks reading and writing of MIDNAM text, comparing the results with expected files, text
 * fragments, element counts and the model itself. Most tests build a small document, read it
 * through ReadDevice and then look at the device or at what XMLdescription makes of it; a few call
 * the writer or msgXML directly. The writer takes its options from the settings of the current
 * context, so a test changes them before it writes, starting from the preset that SetUp chooses.
 * Reading also depends on that context, which collects alerts and carries the note list numbers
 * from one read to the next. Tests of raw reader results pass false for postProcess, because the
 * repair step may rearrange the model.
 */
#include "MidnamTestSupport.h"
#include "midnam/MidnamWriter.h"
#include "model/Cmsg.h"
#include "model/MIDIBlock.h"
#include "model/Note.h"
#include "model/NoteGroup.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODControllerList.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/Pmsg.h"
#include "model/SXmsg.h"

#include <gtest/gtest.h>

using namespace ondrelle;
using namespace ondrelle::test;

namespace {

// The write options of the two presets (as the save formats set them) and every option on.
void setOptions(Settings& s, bool dp, bool pt) {
    auto set = [&](const char* key, bool v) { s.setBool(key, v); };
    // Neither preset means the full set: bank SysEx and the 128-patch limit come on beside what
    // the dp preset writes. The two settings that follow pt alone, OD_singleModeAllChSets and
    // OD_ptDefaults, stay off.
    const bool all = !dp && !pt;
    set("OD_singleModeAllChSets", pt);
    set("OD_writeModeName", !pt);
    set("OD_writeModeSx", !pt);
    set("OD_writeBankSx", all);
    set("OD_writePatchMidi", !pt);
    set("OD_emptyBanks", !pt);
    set("OD_128PatchLimit", pt || all);
    set("OD_writeNotelist", !pt);
    set("OD_writeControllers", !pt);
    set("OD_usesPatchlist", true);
    set("OD_ptDefaults", pt);
}

// The search resumes one character after each hit, so overlapping matches count too: "aa" is found
// twice in "aaa". A bare element name also matches its closing tag, so callers who want elements
// include the "<" and, where a longer name starts the same way, the space after it.
std::size_t count(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// Starts each test from the dp preset, with OD_writeBankSx and OD_128PatchLimit off and separate
// patch lists on. Tests that need another combination set it in their own body.
struct MidnamTest : ::testing::Test {
    fakes::TestContext ctx;
    void SetUp() override { setOptions(ctx.settings(), true, false); }
};

} // namespace

// --- whole documents against expected files ---------------------------------------------------

TEST_F(MidnamTest, FixtureIsWrittenExactlyUnderEachPreset) {
    // The dp and pt flags choose the settings, while format goes to XMLdescription on its own; the
    // pt preset is paired with format 1 and the others with format 0.
    struct Case {
        const char* expected;
        int format;
        bool dp, pt;
        bool usesPatchlist;
    };
    for (const Case c : {Case{"device_full.dp.expected.midnam", 0, true, false, true},
                         Case{"device_full.pt.expected.midnam", 1, false, true, true},
                         Case{"device_full.embedded.expected.midnam", 0, true, false, false}}) {
        SCOPED_TRACE(c.expected);
        setOptions(ctx.settings(), c.dp, c.pt);
        // Has to follow setOptions, which always turns OD_usesPatchlist on and would undo the
        // embedded case.
        ctx.settings().setBool("OD_usesPatchlist", c.usesPatchlist);
        // The embedded case is the dp preset with two changes: patch lists are written inside
        // their banks, and bank SysEx is written as well.
        if (!c.usesPatchlist) ctx.settings().setBool("OD_writeBankSx", true);
        ReadDevice d(fixtureText("device_full.midnam"));
        ASSERT_TRUE(d.ok);
        const std::string text = midnam::XMLdescription(*d, c.format, Context::current().settings());
        EXPECT_EQ(text, fixtureText(c.expected));
        // Writing is stable: what was written reads back into the same text.
        ReadDevice again(text);
        // The second write uses the same format and settings as the first, so a difference can
        // only come from something the read, its repair or the write did not carry through.
        EXPECT_EQ(midnam::XMLdescription(*again, c.format, Context::current().settings()), text);
    }
}

TEST_F(MidnamTest, HeaderAndAuthorDependOnTheSaveFormat) {
    ReadDevice d(oneSetDocument(""));
    const std::string f0 = midnam::XMLdescription(*d, 0, Context::current().settings());
    const std::string f1 = midnam::XMLdescription(*d, 1, Context::current().settings());
    // Searching backwards from position 0 can only match at the very start, so a result of 0 means
    // the text begins with this prefix. The document read names the author "t"; format 0 writes
    // its own author instead.
    EXPECT_EQ(
        f0.rfind(std::string(MidnamWriter::kHeader) + "<MIDINameDocument>\n\t<Author>Ondrelle</Author>\n", 0),
        0u);
    // Format 1 goes straight from the root element to the device, with no Author between them.
    EXPECT_EQ(f1.rfind(std::string(MidnamWriter::kHeader) + "<MIDINameDocument>\n\t<MasterDeviceNames>\n", 0),
              0u);
    EXPECT_EQ(count(f1, "<Author>"), 0u);
}

// --- the reader -------------------------------------------------------------------------------

TEST_F(MidnamTest, ReaderKeepsWhatTheFixtureHolds) {
    ReadDevice d(fixtureText("device_full.midnam"));
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(d->manufacturer(), "Acme & Sons");
    EXPECT_EQ(d->model(), "Tone \"One\"");
    EXPECT_EQ(d->midnamFlavor(), 2);
    ASSERT_EQ(d->countOfChannelSets(), 2u);
    EXPECT_EQ(d->channelSets()[0]->channelsString(), "1-2"); // channel 3 is not the mode's
    EXPECT_EQ(d->channelSets()[1]->channelsString(), "10");
    ASSERT_EQ(d->countOfAllBanks(), 4u);
    const auto& piano = d->allBanks()[0];
    EXPECT_EQ(piano->name(), "Piano <A>");
    EXPECT_TRUE(piano->rom());
    // ODBankSelect takes the value of controller 0 first and that of controller 32 second.
    EXPECT_EQ(piano->bankSelect(), ODBankSelect(5, 1));
    // blockGui shows a SysEx message between angle brackets and a control change as
    // (controller,value), separated by spaces when there are several.
    EXPECT_EQ(piano->midiInitialization().blockGui(), "<F0 43 10 4C F7>");
    // Compares the pointers, not the contents: the bank must share the list the device holds under
    // that name, so an edit through one is seen through the other.
    EXPECT_EQ(piano->patchList(), d->patchListNamed("pianos"));
    EXPECT_EQ(piano->patches().size(), 2u);
    const auto& mixed = d->allBanks()[1];
    EXPECT_TRUE(mixed->isCollection());
    EXPECT_EQ(mixed->patchListName(), std::optional<std::string>("Mixed"));
    // In a collection the patches carry bank selects of their own, so this one is checked on the
    // patch and not on the bank.
    EXPECT_EQ(mixed->patches()[1]->bankSelect(), ODBankSelect(2, 3));
    EXPECT_EQ(mixed->patches()[1]->patchNum(), 9);
    EXPECT_EQ(mixed->patches()[1]->noteList(), d->noteListWithName("Kit"));
    EXPECT_EQ(d->allBanks()[2]->patchList(), nullptr); // an empty embedded list leaves no list
    EXPECT_TRUE(d->patchListNamed("Bass")->isOrphan());
    const auto& mode = d->modes()[0];
    EXPECT_EQ(mode->midiInitialization().blockGui(), "<F0 41 10 id+05 42 12 F7> (7,100)");
    const auto kit = d->noteListWithName("Kit");
    ASSERT_TRUE(kit);
    EXPECT_EQ(kit->notesCount(), 4u);
    ASSERT_EQ(kit->groupCount(), 1u);
    EXPECT_EQ(kit->groups()[0]->notes().size(), 2u);
    const auto& controls = *d->controllerLists()[0];
    EXPECT_EQ(controls.objectInControllersAtIndex(7)->name(), "Volume");
    EXPECT_EQ(controls.objectInControllersAtIndex(7)->type(), "14bit");
    EXPECT_EQ(controls.countOfControllers(), 128u); // number 200 has no place and is ignored
}

TEST_F(MidnamTest, BanksOfOneNameAreMadeUniqueAndRomIsReadStrictly) {
    // A name already taken gets ".1" added, and the result is tried again. The third "A" therefore
    // meets "A", then "A.1", and ends as "A.1.1" instead of "A.2". The bank without a Name keeps
    // its empty name.
    ReadDevice d(oneSetDocument("<PatchBank Name=\"A\" ROM=\"true\"><PatchNameList/></PatchBank>"
                                "<PatchBank Name=\"A\" ROM=\"yes\"><PatchNameList/></PatchBank>"
                                "<PatchBank Name=\"A\" ROM=\"1\"><PatchNameList/></PatchBank>"
                                "<PatchBank><PatchNameList/></PatchBank>"));
    ASSERT_EQ(d->countOfAllBanks(), 4u);
    EXPECT_EQ(d->allBanks()[0]->name(), "A");
    EXPECT_EQ(d->allBanks()[1]->name(), "A.1");
    EXPECT_EQ(d->allBanks()[2]->name(), "A.1.1");
    EXPECT_EQ(d->allBanks()[3]->name(), "");
    // "true" and "yes" both count as ROM, but "1" does not.
    EXPECT_TRUE(d->allBanks()[0]->rom());
    EXPECT_TRUE(d->allBanks()[1]->rom());
    EXPECT_FALSE(d->allBanks()[2]->rom());
}

TEST_F(MidnamTest, BankControlChangesAndListsAreRead) {
    // The repair is skipped so that the bank's own messages stay where the reader put them.
    ReadDevice d(oneSetDocument(
                     "<PatchBank Name=\"B\"><MIDICommands><ControlChange Control=\"0\" Value=\"5\"/>"
                     "<ControlChange Control=\"32\" Value=\"1\"/><ControlChange Control=\"7\" Value=\"100\"/>"
                     "<ControlChange Control=\"0\" Value=\"300\"/></MIDICommands>"
                     "<PatchNameList><Patch Number=\"1\" Name=\"P\" ProgramChange=\"4\"><PatchMIDICommands>"
                     "<ControlChange Control=\"7\" "
                     "Value=\"1\"/></PatchMIDICommands></Patch></PatchNameList></PatchBank>"
                     "<PatchBank Name=\"U\"><UsesPatchNameList Name=\"later\"/></PatchBank>",
                     "<PatchNameList Name=\"later\"><Patch Number=\"1\" Name=\"L\" "
                     "ProgramChange=\"0\"/></PatchNameList>"),
                 false);
    // Controllers 0 and 32 are taken out of the commands and become the bank select (5, 1);
    // controller 7 has no such role and stays behind as an ordinary message.
    const auto& b = d->allBanks()[0];
    EXPECT_EQ(b->bankSelect(), ODBankSelect(5, 1)); // 300 is no bank select value and is ignored
    EXPECT_EQ(b->midiInitialization().blockGui(), "(7,100)");
    ASSERT_TRUE(b->patchList());
    // The PatchNameList inside this bank has no Name, so it takes the name of the bank.
    EXPECT_EQ(b->patchList()->name(), "B");
    EXPECT_EQ(b->patchListName(), std::optional<std::string>("B"));
    EXPECT_EQ(b->patches()[0]->patchNum(), 4);
    EXPECT_EQ(b->patches()[0]->bankSelect(), ODBankSelect(5, 1)); // from its bank, not controller 7
    // The bank names this list before the list appears in the document, so the reference can only
    // be settled once the later element has been read. Nothing but the read does that here, as the
    // repair is off.
    EXPECT_EQ(d->allBanks()[1]->patchList(), d->patchListNamed("later"));
    EXPECT_FALSE(d->patchListNamed("later")->isOrphan());
}

TEST_F(MidnamTest, SysExPartsAndDeviceIdOffset) {
    // One SysEx element with the parts it must be read into and the line it must be written as. An
    // offset of -1 means there is no SysExDeviceID element, while 0 means the element is there
    // without an Offset; the two must stay apart, because they are written differently.
    struct Case {
        const char* element;
        const char* sx1;
        int offset;
        const char* sx2;
        const char* written;
    };
    // Spaces next to the device ID element are trimmed from both parts. The writer puts the
    // element directly after the first part and one space before the second, so "10
    // <SysExDeviceID" comes back as "10<SysExDeviceID".
    for (const Case c : {
             Case{"<SysEx>F0 41 10 <SysExDeviceID Offset=\"5\"/> 42 12 F7</SysEx>", "F0 41 10", 5, "42 12 F7",
                  "<SysEx>F0 41 10<SysExDeviceID Offset=\"05\" /> 42 12 F7</SysEx>"},
             Case{"<SysEx>F0 41 <SysExDeviceID/> 42 F7</SysEx>", "F0 41", 0, "42 F7",
                  "<SysEx>F0 41<SysExDeviceID/> 42 F7</SysEx>"},
             Case{"<SysEx>F0 43 10 F7</SysEx>", "F0 43 10 F7", -1, "", "<SysEx>F0 43 10 F7</SysEx>"},
         }) {
        SCOPED_TRACE(c.element);
        // The preset leaves bank SysEx out, and the message would then be missing from the written
        // text.
        ctx.settings().setBool("OD_writeBankSx", true);
        ReadDevice d(oneSetDocument(std::string("<PatchBank Name=\"B\"><MIDICommands>") + c.element +
                                    "</MIDICommands><PatchNameList/></PatchBank>"),
                     false);
        const auto& msgs = d->allBanks().at(0)->midiInitialization().messages();
        ASSERT_EQ(msgs.size(), 1u);
        // The cast gives null for another kind of message, and the assertion below stops the test
        // before the pointer is used.
        const auto* sx = dynamic_cast<const SXmsg*>(msgs[0].get());
        ASSERT_TRUE(sx);
        EXPECT_EQ(sx->sx1(), c.sx1);
        EXPECT_EQ(sx->offset(), c.offset);
        EXPECT_EQ(sx->sx2(), c.sx2);
        // The five tabs are the depth of a message in a bank: MasterDeviceNames is at one,
        // ChannelNameSet at two, PatchBank at three, MIDICommands at four.
        EXPECT_NE(midnam::XMLdescription(*d, 0, Context::current().settings())
                      .find(std::string("\t\t\t\t\t") + c.written + "\n"),
                  std::string::npos);
    }
}

TEST_F(MidnamTest, ModelChoiceAmongSeveral) {
    const std::string two =
        "<MIDINameDocument><MasterDeviceNames><Manufacturer>M</Manufacturer>"
        "<Model>First</Model><Model>Second</Model></MasterDeviceNames></MIDINameDocument>";
    std::vector<std::string> asked;
    MidnamReader::Options choosing;
    // The callback records the models it is offered, which shows that they arrive in document
    // order, and picks the one that is not the default.
    choosing.chooseModel = [&](const std::vector<std::string>& models) {
        asked = models;
        return std::string("Second");
    };
    ReadDevice d(two, true, choosing);
    EXPECT_EQ(asked, (std::vector<std::string>{"First", "Second"}));
    EXPECT_EQ(d->model(), "Second");
    EXPECT_TRUE(d->multiModel());
    EXPECT_EQ(d->models(), (std::vector<std::string>{"First", "Second"}));

    // An answer that is not among the models falls back to the first, the same result as having no
    // callback at all.
    choosing.chooseModel = [](const std::vector<std::string>&) { return std::string("Neither"); };
    EXPECT_EQ(ReadDevice(two, true, choosing)->model(), "First");
    EXPECT_EQ(ReadDevice(two)->model(), "First"); // nobody to ask

    // A preferred model found in the document settles the choice before the callback is reached;
    // the callback here fails the test if it runs.
    MidnamReader::Options preferred;
    preferred.preferredModel = "Second";
    preferred.chooseModel = [](const std::vector<std::string>&) -> std::string {
        ADD_FAILURE() << "asked although the model was given";
        return {};
    };
    EXPECT_EQ(ReadDevice(two, true, preferred)->model(), "Second");

    ReadDevice one(masterDocument(""));
    EXPECT_EQ(one->model(), "X");
    EXPECT_FALSE(one->multiModel());
}

TEST_F(MidnamTest, FlavourFollowsTheDeviceElements) {
    // The device element decides the flavour: 3 for StandardDeviceMode, 1 for ExtendingDeviceNames
    // and 0 when there is neither. The standard mode sets the flavour but is not kept as a mode,
    // so the count stays 0 although the element has a name.
    ReadDevice standard("<MIDINameDocument><StandardDeviceMode Name=\"S\"><ChannelNameSetAssignments/>"
                        "</StandardDeviceMode></MIDINameDocument>",
                        false);
    EXPECT_EQ(standard->midnamFlavor(), 3);
    EXPECT_EQ(standard->countOfModes(), 0u);
    ReadDevice extending(
        "<MIDINameDocument><ExtendingDeviceNames><PatchNameList Name=\"L\">"
        "<Patch Number=\"1\" Name=\"P\"/></PatchNameList></ExtendingDeviceNames></MIDINameDocument>");
    EXPECT_EQ(extending->midnamFlavor(), 1);
    EXPECT_EQ(extending->countOfAllBanks(), 0u);
    ASSERT_TRUE(extending->patchListNamed("L"));
    // No bank uses the list, so it is kept as an orphan and not dropped.
    EXPECT_TRUE(extending->patchListNamed("L")->isOrphan());
    ReadDevice none("<MIDINameDocument/>");
    EXPECT_EQ(none->midnamFlavor(), 0);
}

TEST_F(MidnamTest, ValuesOutsideTheModelAreIgnored) {
    // Each group mixes values just outside the range with one that is valid: channels run from 1
    // to 16, notes and controllers from 0 to 127. The set name "(null)" counts as no assignment,
    // which leaves channel 4 unused.
    ReadDevice d(masterDocument(
        "<CustomDeviceMode Name=\"M\"><ChannelNameSetAssignments>"
        "<ChannelNameSetAssign Channel=\"17\" NameSet=\"S\"/><ChannelNameSetAssign Channel=\"0\" "
        "NameSet=\"S\"/>"
        "<ChannelNameSetAssign Channel=\"3\" NameSet=\"S\"/><ChannelNameSetAssign Channel=\"4\" "
        "NameSet=\"(null)\"/>"
        "</ChannelNameSetAssignments></CustomDeviceMode>"
        "<ChannelNameSet Name=\"S\"><AvailableForChannels><AvailableChannel Channel=\"99\" "
        "Available=\"true\"/>"
        "<AvailableChannel Channel=\"3\" Available=\"true\"/></AvailableForChannels></ChannelNameSet>"
        "<NoteNameList Name=\"N\"><Note Number=\"-1\" Name=\"neg\"/><Note Number=\"128\" Name=\"high\"/>"
        "<Note Number=\"127\" Name=\"top\"/></NoteNameList>"
        "<ControlNameList Name=\"C\"><Control Number=\"-3\" Name=\"x\"/><Control Number=\"128\" Name=\"y\"/>"
        "<Control Number=\"127\" Name=\"z\"/></ControlNameList>"));
    EXPECT_EQ(d->channelSets()[0]->channelsString(), "3");
    EXPECT_EQ(d->modes()[0]->usedChannels().onChannelString(), "3");
    ASSERT_EQ(d->noteLists()[0]->notesCount(), 1u);
    EXPECT_EQ(d->noteLists()[0]->notes()[0]->name(), "top");
    const auto& c = *d->controllerLists()[0];
    EXPECT_EQ(c.objectInControllersAtIndex(127)->name(), "z");
    EXPECT_EQ(c.objectInControllersAtIndex(127)->type(), "7bit"); // no Type given
    // The slot at 0 stays unnamed, which shows that the control numbered -3 was ignored and not
    // moved to the nearest valid number.
    EXPECT_EQ(c.objectInControllersAtIndex(0)->name(), "");
}

TEST_F(MidnamTest, NoteListsAreNumberedAcrossFiles) {
    const std::string doc =
        masterDocument("<NoteNameList Name=\"A\"><Note Number=\"1\" Name=\"n\"/></NoteNameList>"
                       "<NoteNameList Name=\"B\"><Note Number=\"1\" Name=\"n\"/></NoteNameList>");
    // Both devices stay alive and read through the same context. If the first list gets number n,
    // the four lists get n to n+3. The checks compare neighbours only, so they do not depend on
    // the starting number.
    ReadDevice first(doc);
    ReadDevice second(doc);
    EXPECT_EQ(first->noteLists()[1]->index(), first->noteLists()[0]->index() + 1);
    EXPECT_EQ(second->noteLists()[0]->index(), first->noteLists()[1]->index() + 1);
}

TEST_F(MidnamTest, MalformedXmlAlertsAndKeepsWhatWasRead) {
    // The closing tag that matches nothing stops the parser, and what came before it stays in the
    // device. The percent signs in the model and the mode name must come through as plain text,
    // not act as format directives, in the model and in the alert alike.
    ReadDevice d("<MIDINameDocument><MasterDeviceNames><Manufacturer>Kept</Manufacturer>"
                 "<Model>A%dB</Model><CustomDeviceMode Name=\"50%\"></Oops></MIDINameDocument>",
                 false);
    EXPECT_FALSE(d.ok);
    EXPECT_TRUE(d->reading()); // a failed read leaves the flag set
    EXPECT_EQ(d->manufacturer(), "Kept");
    EXPECT_EQ(d->model(), "A%dB");
    ASSERT_EQ(ctx.ui().alerts.size(), 1u);
    EXPECT_EQ(ctx.ui().alerts[0].message, "test.midnam contains XML errors");
    // The alert names the last element that was opened, with its attributes in parentheses, so
    // that a user can find the place in the file.
    EXPECT_EQ(ctx.ui().alerts[0].info,
              "Last element parsed before error: CustomDeviceMode: (Name=\"50%\")\r\rUse a "
              "text editor to fix this file");
}

// --- the writer on models ---------------------------------------------------------------------

TEST_F(MidnamTest, OtherFlavoursWriteStandardModesWithoutMasterDeviceNames) {
    for (int flavour : {0, 1, 3}) {
        ReadDevice d(oneSetDocument("<PatchBank Name=\"B\"><PatchNameList/></PatchBank>"));
        // The document was read from MasterDeviceNames; only the flavour is changed, so the same
        // model is written in the other shape. The manufacturer goes together with the element
        // that held it.
        d->setMidnamFlavor(flavour);
        const std::string text = midnam::XMLdescription(*d, 0, Context::current().settings());
        EXPECT_EQ(count(text, "MasterDeviceNames"), 0u);
        EXPECT_EQ(count(text, "<Manufacturer>"), 0u);
        EXPECT_NE(text.find("\t<StandardDeviceMode Name=\"M1\">\n"), std::string::npos);
        EXPECT_NE(text.find("\t<ChannelNameSet Name=\"S\">\n"), std::string::npos);
    }
}

TEST_F(MidnamTest, OnlyTheFirstModeWithSingleModeSet) {
    ReadDevice d(oneSetDocument("<PatchBank Name=\"B\"><PatchNameList/></PatchBank>"));
    d->insertObjectInModesAtIndex(std::make_shared<ODMode>(), 0); // a first mode without sets
    ctx.settings().setBool("OD_singleModeAllChSets", true);
    // Only the first mode is considered with this option, and as it has no sets nothing is written
    // for it. The bare "DeviceMode" covers custom and standard modes, opening and closing tags.
    EXPECT_EQ(count(midnam::XMLdescription(*d, 0, Context::current().settings()), "DeviceMode"), 0u);
    ctx.settings().setBool("OD_singleModeAllChSets", false);
    // Both modes are considered now, but the empty one is still left out: two modes in the model,
    // one in the text.
    EXPECT_EQ(count(midnam::XMLdescription(*d, 0, Context::current().settings()), "<CustomDeviceMode"), 1u);
}

TEST_F(MidnamTest, AssignmentsOnlyWhereTheSetIsAvailable) {
    ReadDevice d(oneSetDocument("<PatchBank Name=\"B\"><PatchNameList/></PatchBank>"));
    d->channelSets()[0]->setAvailableForChannel(false, 5);
    const std::string text = midnam::XMLdescription(*d, 0, Context::current().settings());
    // The trailing space keeps the enclosing "<ChannelNameSetAssignments>" out of the count. The
    // mode still names the set on 16 channels; one is unavailable, which leaves 15. The set itself
    // goes on listing all 16, with channel 5 marked false.
    EXPECT_EQ(count(text, "<ChannelNameSetAssign "), 15u);
    EXPECT_EQ(count(text, "Channel=\"5\" NameSet"), 0u);
    EXPECT_EQ(count(text, "<AvailableChannel "), 16u);
    EXPECT_NE(text.find("<AvailableChannel Channel=\"5\" Available=\"false\" />"), std::string::npos);
}

TEST_F(MidnamTest, LargeBanksAreSplitIntoSubBanksOf128) {
    std::string patches;
    // The program number wraps, so patch 128 shares program 0 with patch 0, while the Number
    // attribute runs on to 128.
    for (int i = 0; i < 129; ++i)
        patches += "<Patch Number=\"" + std::to_string(i) + "\" Name=\"p" + std::to_string(i) +
                   "\" ProgramChange=\"" + std::to_string(i % 128) + "\"/>";
    ReadDevice d(oneSetDocument("<PatchBank Name=\"Piano\"><MIDICommands><ControlChange Control=\"0\" "
                                "Value=\"2\"/></MIDICommands><PatchNameList>" +
                                patches + "</PatchNameList></PatchBank>"));
    ASSERT_EQ(d->allBanks()[0]->patches().size(), 129u); // patches sharing a key are all kept
    ctx.settings().setBool("OD_128PatchLimit", true);
    const std::string text = midnam::XMLdescription(*d, 0, Context::current().settings());
    // The sub-bank repeats the bank select of the bank it came from and refers to a list of its
    // own. With 129 patches the first 128 go to "Piano-1" and the last one to "Piano-2".
    EXPECT_EQ(count(text, "<PatchBank Name=\"Piano-1\">\n\t\t\t\t<MIDICommands>\n\t\t\t\t\t<ControlChange "
                          "Control=\"0\" Value=\"2\" />\n\t\t\t\t</MIDICommands>\n\t\t\t\t<UsesPatchNameList "
                          "Name=\"Piano-1\" />"),
              1u);
    EXPECT_EQ(count(text, "<UsesPatchNameList Name=\"Piano-2\" />"), 1u);
    EXPECT_EQ(count(text, "<PatchNameList Name=\"Piano\">"), 0u);
    // The patch keeps its Number of 128 in the second list; numbering does not start again with
    // the sub-bank.
    const auto second =
        text.find("<PatchNameList Name=\"Piano-2\">\n\t\t\t<Patch Number=\"128\" Name=\"p128\" "
                  "ProgramChange=\"0\" />\n\t\t</PatchNameList>");
    EXPECT_NE(second, std::string::npos);
    EXPECT_LT(text.find("<PatchNameList Name=\"Piano-1\">"), second);
    // The lists made for the split live only during the write, so writing leaves the model as it
    // was.
    EXPECT_TRUE(d->tempPatchLists().empty());
    EXPECT_EQ(d->countOfAllBanks(), 1u); // the sub-banks were never part of the model

    ctx.settings().setBool("OD_128PatchLimit", false);
    EXPECT_EQ(count(midnam::XMLdescription(*d, 0, Context::current().settings()), "<PatchBank "), 1u);
}

TEST_F(MidnamTest, BanksWithoutListsAndBankSelectOnly) {
    ReadDevice d(oneSetDocument("<PatchBank Name=\"B\"><MIDICommands><ControlChange Control=\"0\" "
                                "Value=\"2\"/></MIDICommands><PatchNameList/></PatchBank>"));
    // The bank has no list here, since an empty embedded one leaves none, and the writer puts an
    // empty PatchNameList in its place.
    const std::string text = midnam::XMLdescription(*d, 0, Context::current().settings());
    EXPECT_NE(
        text.find(
            "\t\t\t<PatchBank Name=\"B\">\n\t\t\t\t<MIDICommands>\n\t\t\t\t\t<ControlChange Control=\"0\" "
            "Value=\"2\" />\n\t\t\t\t</MIDICommands>\n\t\t\t\t<PatchNameList/>\n\t\t\t</PatchBank>\n"),
        std::string::npos);
    // A bank whose own list is empty has no list element at all when embedding.
    auto bank = d->allBanks()[0];
    bank->setPatchList(ODPatchList::create());
    ctx.settings().setBool("OD_usesPatchlist", false);
    EXPECT_NE(midnam::XMLdescription(*d, 0, Context::current().settings())
                  .find("</MIDICommands>\n\t\t\t</PatchBank>"),
              std::string::npos);
    // Without OD_emptyBanks the whole bank is left out, even though it has a bank select to send.
    ctx.settings().setBool("OD_emptyBanks", false);
    EXPECT_EQ(count(midnam::XMLdescription(*d, 0, Context::current().settings()), "<PatchBank"), 0u);
}

TEST_F(MidnamTest, SeparateListsAreSortedWithoutRegardToCase) {
    ReadDevice d(
        oneSetDocument("<PatchBank Name=\"1\"><UsesPatchNameList Name=\"piano\"/></PatchBank>"
                       "<PatchBank Name=\"2\"><UsesPatchNameList Name=\"bass\"/></PatchBank>"
                       "<PatchBank Name=\"3\"><UsesPatchNameList Name=\"Drums\"/></PatchBank>",
                       "<PatchNameList Name=\"piano\"><Patch Number=\"1\" Name=\"a\"/></PatchNameList>"
                       "<PatchNameList Name=\"Drums\"><Patch Number=\"1\" Name=\"a\"/></PatchNameList>"
                       "<PatchNameList Name=\"bass\"><Patch Number=\"1\" Name=\"a\"/></PatchNameList>"));
    // Plain byte order would put "Drums" first, as capitals sort before small letters; the order
    // wanted is bass, Drums, piano.
    const std::string text = midnam::XMLdescription(*d, 0, Context::current().settings());
    const auto bass = text.find("<PatchNameList Name=\"bass\">");
    const auto drums = text.find("<PatchNameList Name=\"Drums\">");
    const auto piano = text.find("<PatchNameList Name=\"piano\">");
    // Checking the last name is enough: npos is the largest value, so a missing "bass" or "Drums"
    // would fail one of the comparisons below.
    ASSERT_NE(piano, std::string::npos);
    EXPECT_LT(bass, drums);
    EXPECT_LT(drums, piano);
}

TEST(MidnamMessages, EachRecordIsWrittenAsItsElement) {
    EXPECT_EQ(midnam::msgXML(Pmsg(5)), "<ProgramChange Number=\"5\" />");
    EXPECT_EQ(midnam::msgXML(Cmsg(7, 100)), "<ControlChange Control=\"7\" Value=\"100\" />");
    EXPECT_EQ(midnam::msgXML(SXmsg("F0 7E 7F 09 01 F7")), "<SysEx>F0 7E 7F 09 01 F7</SysEx>");
    // Offset 0 is written as the bare element, and other offsets get two digits, as in "05". The
    // text is the element alone, without indentation or line end.
    EXPECT_EQ(midnam::msgXML(SXmsg("F0 41 10", 0, "42 12 F7")),
              "<SysEx>F0 41 10<SysExDeviceID/> 42 12 F7</SysEx>");
    EXPECT_EQ(midnam::msgXML(SXmsg("F0 41", 5, "42 F7")),
              "<SysEx>F0 41<SysExDeviceID Offset=\"05\" /> 42 F7</SysEx>");
}

TEST_F(MidnamTest, WriterIndentsAtMostSixteenTabs) {
    MidnamWriter w;
    w.initWriting();
    for (int i = 0; i < 20; ++i)
        w.openBlock(midnam::kMIDICommands);
    w.write("x");
    for (int i = 0; i < 20; ++i)
        w.closeBlock();
    w.closeBlock(); // nothing left to close
    const std::string& text = w.contents();
    // The blocks are 20 deep, but the indentation stops at 16 tabs. Depth goes on being counted
    // past that point, which is why 20 closings bring it back to 0, and one closing too many has
    // no effect.
    EXPECT_NE(text.find("\n" + std::string(16, '\t') + "x\n"), std::string::npos);
    EXPECT_EQ(text.find(std::string(17, '\t')), std::string::npos);
    // The closing tag has 15 characters and the line end is the sixteenth, so this compares
    // exactly the last line without its indentation.
    EXPECT_EQ(text.substr(text.size() - 16), "</MIDICommands>\n");
    EXPECT_EQ(w.depth(), 0u);
}

TEST_F(MidnamTest, TextPiecesKeepTheirUtf8Characters) {
    ReadDevice d("<MIDINameDocument><MasterDeviceNames><Manufacturer>  Caf\xC3\xA9 \xE6\xA5\xBD\xE5\x99\xA8  "
                 "</Manufacturer><Model>A &amp; B</Model></MasterDeviceNames></MIDINameDocument>");
    // Leading spaces are dropped and the two trailing ones come out as one.
    EXPECT_EQ(d->manufacturer(), "Caf\xC3\xA9 \xE6\xA5\xBD\xE5\x99\xA8 ");
    // The spaces on both sides of the entity must survive, although text next to an entity is
    // trimmed like any other.
    EXPECT_EQ(d->model(), "A & B");
}

TEST_F(MidnamTest, EmbeddedListsOfOneNameAreAllKept) {
    // Each list holds one patch with a name of its own, so the patch tells which list a bank ended
    // up with even when the lists share a name.
    const auto list = [](const char* name, const char* patch) {
        return std::string("<PatchNameList Name=\"") + name + "\"><Patch Number=\"1\" Name=\"" + patch +
               "\" ProgramChange=\"0\"/></PatchNameList>";
    };
    ReadDevice d(
        oneSetDocument("<PatchBank Name=\"A\">" + list("Same", "a") + "</PatchBank><PatchBank Name=\"B\">" +
                           list("Same", "b") + "</PatchBank><PatchBank Name=\"C\">" + list("Dev", "c") +
                           "</PatchBank><PatchBank Name=\"D\"><UsesPatchNameList Name=\"Dev\"/></PatchBank>",
                       list("Dev", "d")));
    ASSERT_EQ(d->countOfAllBanks(), 4u);
    EXPECT_EQ(d->allBanks()[0]->patches()[0]->name(), "a");
    EXPECT_EQ(d->allBanks()[1]->patches()[0]->name(), "b");
    EXPECT_EQ(d->allBanks()[2]->patches()[0]->name(), "c");
    EXPECT_EQ(d->allBanks()[3]->patches()[0]->name(), "d"); // the list listed under that name
    // The second list of a name is renamed with the same kind of suffix that banks get, and the
    // banks follow their list to its new name.
    EXPECT_EQ(d->patchListNames(), (std::vector<std::string>{"Dev", "Dev.1", "Same", "Same.1"}));
    for (const auto& [name, l] : d->patchLists())
        EXPECT_FALSE(l->isOrphan()) << name;
    // Written and read again, every bank keeps its patches.
    ReadDevice again(midnam::XMLdescription(*d, 0, Context::current().settings()));
    // The lists are written separately under their unique names, so the references from the banks
    // are no longer ambiguous on the second read.
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(again->allBanks()[i]->patches()[0]->name(), d->allBanks()[i]->patches()[0]->name());
}

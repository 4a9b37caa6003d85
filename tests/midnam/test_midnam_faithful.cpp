// What a MIDNAM file holds comes back from a write and a read unchanged: texts the writer must
// escape or leave out, the declared encoding, elements that belong to a bank or a channel name
// set, documents that only extend other devices, and hostile sizes.
#include "MidnamTestSupport.h"
#include "midnam/MidnamWriter.h"
#include "model/MIDIBlock.h"
#include "model/ODBank.h"
#include "model/ODChannelSet.h"
#include "model/ODControllerList.h"
#include "model/ODMode.h"
#include "model/ODNoteList.h"
#include "model/ODPatch.h"
#include "model/ODPatchList.h"
#include "model/SXmsg.h"

#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <set>

using namespace ondrelle;
using namespace ondrelle::test;

namespace {

struct FaithfulTest : ::testing::Test {
    fakes::TestContext ctx;
    void SetUp() override {
        ctx.settings().setBool("OD_writeBankSx", true);
        ctx.settings().setBool("OD_usesPatchlist", true);
    }
};

// Every list of the device by name, each patch as "name program bank-select-key note-list".
std::map<std::string, std::vector<std::string>> listsOf(const ODSynth& synth) {
    std::map<std::string, std::vector<std::string>> out;
    for (const auto& [name, list] : synth.patchLists()) {
        auto& patches = out[name];
        for (const auto& p : list->patches())
            patches.push_back(std::string(p->name()) + " " + std::to_string(p->patchNum()) + " " +
                              std::to_string(p->bankSelect().bankSelectKey()) + " " +
                              (p->noteList() ? p->noteList()->name() : std::string("-")));
    }
    return out;
}

// How much slower the sanitizer build (address sanitizer, no optimisation) runs: its time bounds
// are that much wider.
#if defined(__SANITIZE_ADDRESS__)
constexpr double kSlowdown = 5.0;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr double kSlowdown = 5.0;
#else
constexpr double kSlowdown = 1.0;
#endif
#else
constexpr double kSlowdown = 1.0;
#endif

const char* kOnePatchBank = "<PatchBank Name=\"B\"><PatchNameList><Patch Number=\"1\" Name=\"P\" "
                            "ProgramChange=\"0\"/></PatchNameList></PatchBank>";

} // namespace

TEST_F(FaithfulTest, WrittenTextIsAlwaysXmlThatReadsBack) {
    ReadDevice d(oneSetDocument(kOnePatchBank));
    ASSERT_TRUE(d.ok);
    const auto& bank = d->allBanks().at(0);
    bank->midiInitialization().addMsg(std::make_shared<SXmsg>("F0 41 & 42 <F7>"));
    bank->midiInitialization().addMsg(std::make_shared<SXmsg>("F0 43 \"", 3, "' F7"));
    // Control characters from other formats or pasted text, and bytes that are not UTF-8.
    bank->patches().at(0)->setName(std::string("Pi\x01"
                                               "ano\x1b[0m\x7f",
                                               12));
    d->setManufacturer("Caf\xe9\x0c Co");
    const std::string text = midnam::XMLdescription(*d, 0, Context::current().settings());
    for (char c : text) {
        const auto u = static_cast<unsigned char>(c);
        EXPECT_TRUE(u >= 0x20 || c == '\n' || c == '\t' || c == '\r') << "byte " << int(u);
    }
    EXPECT_NE(text.find("<SysEx>F0 41 &amp; 42 &lt;F7&gt;</SysEx>"), std::string::npos) << text;

    ReadDevice back(text, false); // the repair would move the bank's messages into the mode
    ASSERT_TRUE(back.ok) << text;
    const auto& msgs = back->allBanks().at(0)->midiInitialization().messages();
    ASSERT_EQ(msgs.size(), 2u);
    EXPECT_EQ(dynamic_cast<const SXmsg&>(*msgs[0]).sx1(), "F0 41 & 42 <F7>");
    EXPECT_EQ(dynamic_cast<const SXmsg&>(*msgs[1]).sx1(), "F0 43 \"");
    EXPECT_EQ(dynamic_cast<const SXmsg&>(*msgs[1]).sx2(), "' F7");
    EXPECT_EQ(back->allBanks().at(0)->patches().at(0)->name(), "Piano[0m\x7f");
    EXPECT_EQ(back->manufacturer(), "Caf\xEF\xBF\xBD Co");
}

TEST_F(FaithfulTest, TheDeclaredEncodingIsHonoured) {
    const auto doc = [](const std::string& declaration, const std::string& manufacturer) {
        return declaration + "<MIDINameDocument><MasterDeviceNames><Manufacturer>" + manufacturer +
               "</Manufacturer><Model>X</Model></MasterDeviceNames></MIDINameDocument>";
    };
    const auto utf16le = [](const std::string& ascii) {
        std::string out = "\xFF\xFE";
        for (char c : ascii) {
            out.push_back(c);
            out.push_back('\0');
        }
        return out;
    };
    struct Case {
        std::string text;
        std::string manufacturer; // empty: the read fails
    };
    const std::vector<Case> cases = {
        {doc("<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>", "Caf\xE9"), "Caf\xC3\xA9"},
        {doc("<?xml version=\"1.0\" encoding=\"windows-1252\"?>", "\x80 \x92x\x81"),
         "\xE2\x82\xAC \xE2\x80\x99x\xC2\x81"},
        {doc("<?xml version='1.0' encoding='CP1252'?>", "\xE9"), "\xC3\xA9"},
        {doc("<?xml version=\"1.0\" encoding=\"US-ASCII\"?>", "Plain"), "Plain"},
        {doc("<?xml version=\"1.0\"?>", "Caf\xC3\xA9"), "Caf\xC3\xA9"},
        {utf16le(doc("<?xml version=\"1.0\" encoding=\"UTF-16\"?>", "Wide")), "Wide"},
        // An encoding nobody here knows: read as UTF-8, as before declarations counted.
        {doc("<?xml version=\"1.0\" encoding=\"x-unheard-of\"?>", "Caf\xC3\xA9"), "Caf\xC3\xA9"},
        {doc("<?xml version=\"1.0\" encoding=\"x-unheard-of\"?>", "Caf\xE9"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.substr(0, 60));
        ctx.ui().alerts.clear();
        ReadDevice d(c.text);
        EXPECT_EQ(d.ok, !c.manufacturer.empty());
        if (d.ok)
            EXPECT_EQ(d->manufacturer(), c.manufacturer);
        else
            EXPECT_EQ(ctx.ui().alerts.size(), 1u); // "contains XML errors", as for any bad file
    }
}

TEST_F(FaithfulTest, AProgramChangeInABanksCommandsBelongsToTheBank) {
    const std::string text = oneSetDocument(
        "<PatchBank Name=\"Int\"><PatchNameList><Patch Number=\"1\" Name=\"A\" ProgramChange=\"3\"/>"
        "<Patch Number=\"2\" Name=\"B\"><PatchMIDICommands><ProgramChange Number=\"9\"/></PatchMIDICommands>"
        "</Patch></PatchNameList></PatchBank>"
        "<PatchBank Name=\"Card\"><MIDICommands><ControlChange Control=\"0\" Value=\"2\"/>"
        "<ProgramChange Number=\"124\"/><ProgramChange Number=\"200\"/></MIDICommands>"
        "<PatchNameList><Patch Number=\"1\" Name=\"C\" ProgramChange=\"5\"/></PatchNameList>"
        "<MIDICommands><ProgramChange Number=\"126\"/></MIDICommands></PatchBank>");
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ReadDevice d(round == 0
                         ? text
                         : midnam::XMLdescription(*ReadDevice(text, false), 0, Context::current().settings()),
                     false);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d->countOfAllBanks(), 2u);
        const auto& internal = d->allBanks()[0];
        const auto& card = d->allBanks()[1];
        EXPECT_EQ(internal->patches().at(0)->patchNum(), 3);
        EXPECT_EQ(internal->patches().at(1)->patchNum(), 9);
        EXPECT_TRUE(internal->midiInitialization().messages().empty());
        EXPECT_EQ(card->patches().at(0)->patchNum(), 5);
        EXPECT_EQ(card->bankSelect(), ODBankSelect(2, ODBankSelect::kUnset));
        // 200 is no program number and is left out.
        EXPECT_EQ(card->midiInitialization().blockGui(), "[124] [126]");
    }
}

TEST_F(FaithfulTest, ANoteListOfAWholeChannelSetStaysWithTheSet) {
    // Set S names "Kit" before its banks; the patch of a set read earlier must not take it.
    const std::string text = masterDocument(
        "<CustomDeviceMode Name=\"M\"><ChannelNameSetAssignments>"
        "<ChannelNameSetAssign Channel=\"1\" NameSet=\"First\"/><ChannelNameSetAssign Channel=\"10\" "
        "NameSet=\"Drums\"/></ChannelNameSetAssignments></CustomDeviceMode>"
        "<ChannelNameSet Name=\"First\"><AvailableForChannels><AvailableChannel Channel=\"1\" "
        "Available=\"true\"/></AvailableForChannels>"
        "<PatchBank Name=\"Synths\"><PatchNameList><Patch Number=\"1\" Name=\"Lead\" ProgramChange=\"0\"/>"
        "</PatchNameList></PatchBank></ChannelNameSet>"
        "<ChannelNameSet Name=\"Drums\"><AvailableForChannels><AvailableChannel Channel=\"10\" "
        "Available=\"true\"/></AvailableForChannels><UsesNoteNameList Name=\"Kit\"/>"
        "<PatchBank Name=\"Kits\"><PatchNameList><Patch Number=\"1\" Name=\"Std\" ProgramChange=\"0\"/>"
        "<Patch Number=\"2\" Name=\"Own\" ProgramChange=\"1\"><UsesNoteNameList Name=\"Other\"/></Patch>"
        "</PatchNameList></PatchBank></ChannelNameSet>"
        "<ChannelNameSet Name=\"Late\"><AvailableForChannels/><PatchBank Name=\"L\"><PatchNameList/>"
        "</PatchBank><UsesNoteNameList Name=\"Other\"/><UsesNoteNameList Name=\"Missing\"/></ChannelNameSet>"
        "<NoteNameList Name=\"Kit\"><Note Number=\"36\" Name=\"Kick\"/></NoteNameList>"
        "<NoteNameList Name=\"Other\"><Note Number=\"38\" Name=\"Snare\"/></NoteNameList>");
    std::string written;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ReadDevice d(round == 0 ? text : written, false);
        ASSERT_TRUE(d.ok);
        ASSERT_EQ(d->countOfChannelSets(), 3u);
        EXPECT_EQ(d->channelSets()[0]->noteList(), nullptr);
        EXPECT_EQ(d->channelSets()[1]->noteList(), d->noteListWithName("Kit"));
        EXPECT_EQ(d->allBanks()[0]->patches()[0]->noteList(), nullptr); // Lead
        EXPECT_EQ(d->allBanks()[1]->patches()[0]->noteList(), nullptr); // Std: the set's list applies
        EXPECT_EQ(d->allBanks()[1]->patches()[1]->noteList(), d->noteListWithName("Other"));
        // The last UsesNoteNameList read wins, a missing list is no list: as for patches.
        if (round == 0) {
            EXPECT_EQ(d->channelSets()[2]->noteList(), d->noteListWithName("Other"));
        }
        written = midnam::XMLdescription(*d, 0, Context::current().settings());
    }
    EXPECT_NE(written.find("</AvailableForChannels>\n\t\t\t<UsesNoteNameList Name=\"Kit\" />\n"),
              std::string::npos)
        << written;
}

// A hostile file of thousands of banks, lists, modes and sets of one name reads in time linear in
// its size. The bound is far above what a linear read takes (a tenth of a second) and far below a
// quadratic one (a minute and more at these sizes).
TEST_F(FaithfulTest, ManyObjectsOfOneNameReadInLinearTime) {
    constexpr int kBanks = 10000;
    constexpr int kLists = 2000;
    constexpr int kModes = 2000;
    std::string modes, sets;
    for (int i = 0; i < kModes; ++i) {
        const std::string n = std::to_string(i);
        modes += "<CustomDeviceMode Name=\"M" + n + "\"><ChannelNameSetAssignments>";
        for (int c = 1; c <= 16; ++c)
            modes +=
                "<ChannelNameSetAssign Channel=\"" + std::to_string(c) + "\" NameSet=\"Set " + n + "\"/>";
        modes += "</ChannelNameSetAssignments></CustomDeviceMode>";
        sets += "<ChannelNameSet Name=\"Set " + n +
                "\"><AvailableForChannels><AvailableChannel Channel=\"1\" "
                "Available=\"true\"/></AvailableForChannels></ChannelNameSet>";
    }
    std::string banks;
    for (int i = 0; i < kBanks; ++i)
        banks += "<PatchBank Name=\"A\"><PatchNameList/></PatchBank>";
    for (int i = 0; i < kLists; ++i)
        banks += "<PatchBank Name=\"B\"><PatchNameList Name=\"L\"><Patch Number=\"1\" Name=\"p\" "
                 "ProgramChange=\"0\"/></PatchNameList></PatchBank>";
    const std::string text =
        masterDocument(modes + sets + "<ChannelNameSet Name=\"Big\">" + banks + "</ChannelNameSet>");

    const auto start = std::chrono::steady_clock::now();
    ReadDevice d(text);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    ASSERT_TRUE(d.ok);
    EXPECT_LT(seconds, 3.0 * kSlowdown) << text.size() << " bytes";
    ASSERT_EQ(d->countOfAllBanks(), std::size_t(kBanks + kLists));
    std::set<std::string> names, lists;
    for (const auto& b : d->allBanks()) {
        names.insert(b->name());
        if (b->patchList()) lists.insert(b->patchList()->name());
    }
    EXPECT_EQ(names.size(), std::size_t(kBanks + kLists)); // every name unique
    EXPECT_EQ(lists.size(), std::size_t(kLists));
    EXPECT_EQ(d->allBanks()[1]->name(), "A.1");
    EXPECT_EQ(d->allBanks()[2]->name(), "A.1.1");
    EXPECT_EQ(d->allBanks()[8]->name(), "A.1.1.1.1.1.1.1.1");
    EXPECT_EQ(d->allBanks()[9]->name(), "A.2"); // past eight links, a counted suffix
    EXPECT_EQ(d->allBanks()[10]->name(), "A.3");
    EXPECT_EQ(d->channelSets()[7]->mode(), d->modes()[7]);
}

// Connecting modes to the sets they name looks each name up once: 10,000 modes naming 10,000
// sets on all channels take seconds with a scan of the sets per slot, milliseconds without.
TEST_F(FaithfulTest, ConnectingModesToSetsIsLinear) {
    constexpr int kCount = 10000;
    ODSynth synth;
    for (int i = 0; i < kCount; ++i) {
        const std::string name = "Channel Name Set " + std::to_string(i);
        auto mode = std::make_shared<ODMode>();
        for (std::size_t c = 1; c <= 16; ++c)
            mode->replaceObjectInChNameSetAssignsAtIndexWithObject(c, name);
        synth.addObjectToModes(mode);
        auto set = std::make_shared<ODChannelSet>();
        set->setName(name);
        synth.addChannelNameSet(set);
    }
    const auto start = std::chrono::steady_clock::now();
    synth.connectModesToChSets();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_LT(seconds, 1.0 * kSlowdown);
    EXPECT_EQ(synth.countOfModes(), std::size_t(kCount));
    EXPECT_EQ(synth.channelSets()[123]->mode(), synth.modes()[123]);
    EXPECT_EQ(synth.channelSets()[123]->channelsString(), "1-16");
    EXPECT_TRUE(ctx.ui().alerts.empty());
}

TEST_F(FaithfulTest, ADocumentExtendingOtherDevicesKeepsItsListsAndModels) {
    MidnamReader::Options asking;
    int asked = 0;
    asking.chooseModel = [&](const std::vector<std::string>& models) {
        ++asked;
        return models.back();
    };
    ReadDevice d(fixtureText("extending.midnam"), true, asking);
    ASSERT_TRUE(d.ok);
    EXPECT_EQ(asked, 0); // the lists are for every model named: nothing to choose
    EXPECT_EQ(d->model(), "Tonewheel X1");
    EXPECT_TRUE(d->extendsOtherDevices());
    EXPECT_TRUE(d->channelSets().empty());
    const auto lists = listsOf(*d);
    const std::map<std::string, std::vector<std::string>> expected = {
        {"Card A", {"Glass Pad 0 65535 -", "Reed & Brass 1 65535 -"}},
        {"Card B Drums", {"Room Kit 0 65535 Room", "Mixed 9 515 -"}}};
    EXPECT_EQ(lists, expected);

    const std::string text = midnam::XMLdescription(*d, 0, Context::current().settings());
    EXPECT_NE(
        text.find(
            "<Author>Ondrelle</Author>\n\t<ExtendingDeviceNames>\n\t\t<Manufacturer>Acme</Manufacturer>\n"
            "\t\t<Model>Tonewheel X1</Model>\n\t\t<Model>Tonewheel X2</Model>\n"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find("StandardDeviceMode"), std::string::npos);
    EXPECT_EQ(text.find("MasterDeviceNames"), std::string::npos);
    ReadDevice back(text);
    ASSERT_TRUE(back.ok);
    EXPECT_TRUE(back->extendsOtherDevices());
    EXPECT_EQ(back->models(), (std::vector<std::string>{"Tonewheel X1", "Tonewheel X2"}));
    EXPECT_EQ(back->manufacturer(), "Acme");
    EXPECT_EQ(listsOf(*back), expected);
    ASSERT_EQ(back->noteLists().size(), 1u);
    EXPECT_EQ(back->noteLists()[0]->notesCount(), 2u);
    ASSERT_EQ(back->controllerLists().size(), 1u);
    EXPECT_EQ(back->controllerLists()[0]->objectInControllersAtIndex(74)->name(), "Brightness");
    EXPECT_EQ(midnam::XMLdescription(*back, 0, Context::current().settings()), text);

    // With the 128-patch limit a long list is split, as a bank would be, instead of left out.
    ctx.settings().setBool("OD_128PatchLimit", true);
    ODPatchArray many;
    for (int i = 0; i < 130; ++i) {
        auto p = ODPatch::create();
        p->setName("P" + std::to_string(i));
        p->setPatchNum(i % 128);
        many.push_back(p);
    }
    d->patchListNamed("Card A")->setPatches(many);
    ReadDevice split(midnam::XMLdescription(*d, 0, Context::current().settings()));
    EXPECT_EQ(split->patchListNames(), (std::vector<std::string>{"Card A-1", "Card A-2", "Card B Drums"}));
    EXPECT_EQ(split->patchListNamed("Card A-2")->count(), 2u);
}

TEST_F(FaithfulTest, AnExtendingDocumentThatGainsAChannelSetIsWrittenAsADevice) {
    ReadDevice d(fixtureText("extending.midnam"));
    d->addChannelNameSet(); // the user made a set of its own
    EXPECT_FALSE(d->extendsOtherDevices());
    const std::string text = midnam::XMLdescription(*d, 0, Context::current().settings());
    EXPECT_EQ(text.find("ExtendingDeviceNames"), std::string::npos);
    // Its lists are still written: they are what the document holds.
    EXPECT_NE(text.find("<PatchNameList Name=\"Card A\">"), std::string::npos);
}

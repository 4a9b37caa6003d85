/*
 * Checks the Cubase script writer and reader against small devices and literal script texts, and
 * against real scripts when a corpus folder exists. Most tests feed text to readTextForSynth,
 * rebuild the bank list with updateAllBanks and then look at the banks, patches and channel sets
 * that resulted. Others compare written text exactly, or call the pattern matcher and the file
 * entry point directly. Where several inputs are tried in a loop, each gets a new device, so banks
 * and modes from one cannot affect the next.
 */
#include "FormatsTestSupport.h"
#include "formats/ReaderEntries.h"
#include "formats/TextDecoding.h"
#include "formats/cubase/ODCubaseModule.h"
#include "util/StringExtensions.h"

#include <gmock/gmock.h>

namespace ondrelle::test {
namespace {

using ::testing::ElementsAre;

// Only the two tests that start from a device rather than from text call buildDevice.
// WritesTheScript spells out the whole script for it, so a changed name, number or order here must
// be changed there too.
class CubaseTest : public FormatsTest {
protected:
    // Pianos (two patches, the second without LSB) on 1-16, and a drum bank on channel 10 whose
    // last patch uses a note list.
    void buildDevice(ODSynth& s) {
        s.setManufacturer("Acme");
        s.setModel("X1");
        addModeAndSet(s, "Mode 1", "Main", "1-16");
        auto pianos = s.newUserBankNamed("Pianos");
        // makePatch takes program, MSB, LSB in that order, so Upright is program 5 with MSB 2. Its
        // LSB of 255 means not set and is written as -1.
        pianos->setPatches({makePatch("Grand", 0, 0, 1), makePatch("Upright", 5, 2, 255)});
        auto drumSet = std::make_shared<ODChannelSet>();
        drumSet->setName("Drums");
        drumSet->setChannels("10");
        // The drum set joins the existing mode, since addModeAndSet would make a second one.
        // Reading gives the same shape, because a [mode 10] line joins the current mode.
        drumSet->setMode(s.objectInModesAtIndex(0));
        s.addChannelNameSet(drumSet);
        s.objectInModesAtIndex(0)->addChannelsFromSet(drumSet);
        auto kits = s.newUserBankNamed("Kits");
        auto kit = makePatch("Std Kit", 0, 120, 0);
        auto list = s.newNoteNameList();
        // The script carries no list name. The reader names a list after its patch plus " Notes",
        // and summary prints that name, so any other name here would break the round trip.
        list->setName("Std Kit Notes");
        // Given out of order on purpose of the check: the expected script has key 36 before key
        // 38.
        list->setNotes({std::make_shared<Note>(38, "Snare"), std::make_shared<Note>(36, "Kick")});
        kit->setNoteList(list);
        // Room Kit (program 8) stands before Std Kit (program 0), and the script keeps that bank
        // order instead of sorting by program. The patch with the notes comes last, so its key
        // lines directly follow its own patch line.
        kits->setPatches({makePatch("Room Kit", 8, 120, 0), kit});
        s.updateAllBanks();
    }
};

TEST_F(CubaseTest, WritesTheScript) {
    buildDevice(*synth);
    // The set on 1-16 is written as a plain [mode] and the one on a single channel as [mode 10].
    // Both lines carry the set's name, so "Mode 1" appears nowhere in the text.
    EXPECT_EQ(
        ODCubaseModule::cubaseFileString(*synth),
        "[cubase parse file]\r\r[parser version 0001]\r[creators first name] Ondrelle\r[creators last name] "
        "Ondrelle\r\r[device manufacturer] Acme\r[device name] X1\r[script name] Acme X1\r[script version] "
        "1.00\r\r[define patchnames]\r"
        "\r[mode] Main\r\r[g1] Pianos\r\r[p2, 0, 0, 1] Grand\r[p2, 5, 2, -1] Upright\r"
        "\r[mode 10] Drums\r\r[g1] Kits\r\r[p2, 8, 120, 0] Room Kit\r[p2, 0, 120, 0] Std Kit\r"
        "\r[k 36] Kick\r[k 38] Snare\r\r"
        "\r[end]");
}

TEST_F(CubaseTest, RoundTripKeepsBanksPatchesBankSelectsAndDrumNotes) {
    buildDevice(*synth);
    const std::string text = ODCubaseModule::cubaseFileString(*synth);
    // newSynth also makes the new device the active one; *synth stays alive for the comparisons
    // below.
    auto back = newSynth();
    ASSERT_TRUE(ODCubaseModule::readTextForSynth(text, *back));
    back->updateAllBanks();
    EXPECT_EQ(back->manufacturer(), "Acme");
    EXPECT_EQ(back->model(), "X1");
    // Modes are left out because "Mode 1" comes back under its set's name, "Main".
    EXPECT_EQ(summary(*back, false), summary(*synth, false));
    // [mode] Main becomes a mode of its own; [mode 10] joins the current one.
    ASSERT_EQ(back->countOfModes(), 1u);
    EXPECT_EQ(back->objectInModesAtIndex(0)->name(), "Main");
    ASSERT_EQ(back->countOfChannelSets(), 2u);
    EXPECT_EQ(back->objectInChannelSetsAtIndex(1)->channelsString(), "10");
    // Display numbers count from 1.
    EXPECT_EQ(back->allBanks()[0]->patches()[1]->displayID(), "6");
    EXPECT_EQ(ODCubaseModule::cubaseFileString(*back), text);
}

TEST_F(CubaseTest, PatchTagsNeedThreeOrFourNumbers) {
    // "Two" has too few numbers, and the space before the comma in "Stops" ends the match after
    // one, so neither becomes a patch. The last line also begins with "[p" but must not be taken
    // for one.
    const std::string text = "[cubase parse file]\n[mode] M\n[g1] B\n"
                             "[p1, 5] Two\n[p2, 5, 300] Three\n[p2 ,12] Stops\n[p2, 12, -1, -1] Four\n"
                             "[parser version 0001]\n";
    ASSERT_TRUE(ODCubaseModule::readTextForSynth(text, *synth));
    synth->updateAllBanks();
    ASSERT_EQ(synth->countOfAllBanks(), 1u);
    const auto& patches = synth->allBanks()[0]->patches();
    ASSERT_EQ(patches.size(), 2u);
    EXPECT_EQ(patches[0]->name(), "Three");
    // A single bank number is split into 7-bit halves: 300 = 2 * 128 + 44.
    EXPECT_EQ(patches[0]->bankSelect(), ODBankSelect(2, 44));
    EXPECT_EQ(patches[1]->patchNum(), 12);
    EXPECT_FALSE(patches[1]->bankSelect().assigned());
}

// With four numbers, MSB and LSB are judged separately: 200 is dropped while the 3 beside it
// stays. With three, the one number is judged whole: 130 gives 1/2, 16383 gives 127/127, and 16384
// no longer fits in 14 bits, so nothing is set.
TEST_F(CubaseTest, OutOfRangeChannelsAndBankSelectBytesAreIgnored) {
    struct Case {
        const char* patchTag;
        ODBankSelect want;
    } cases[] = {
        {"[p2, 0, 200, 3]", ODBankSelect(255, 3)},
        {"[p2, 0, 3, 128]", ODBankSelect(3, 255)},
        {"[p2, 0, -5, -1]", ODBankSelect(255, 255)},
        {"[p2, 0, 127, 0]", ODBankSelect(127, 0)},
        {"[p2, 0, 16383]", ODBankSelect(127, 127)},
        {"[p2, 0, 16384]", ODBankSelect()},
        {"[p2, 0, -1]", ODBankSelect()},
        {"[p2, 0, 130]", ODBankSelect(1, 2)},
    };
    for (const auto& c : cases) {
        auto s = newSynth();
        ASSERT_TRUE(
            ODCubaseModule::readTextForSynth(std::string("[mode] M\n[g1] B\n") + c.patchTag + " P\n", *s));
        s->updateAllBanks();
        ASSERT_EQ(s->allBanks().size(), 1u) << c.patchTag;
        ASSERT_EQ(s->allBanks()[0]->patches().size(), 1u) << c.patchTag;
        EXPECT_EQ(s->allBanks()[0]->patches()[0]->bankSelect(), c.want) << c.patchTag;
    }

    // A channel outside 1-16 reads as a mode line without a number: a set on 1-16 in a mode of
    // its own.
    for (const char* mode : {"[mode 99] Drums", "[mode -3] Drums", "[mode 0] Drums", "[mode 17] Drums"}) {
        auto s = newSynth();
        ASSERT_TRUE(
            ODCubaseModule::readTextForSynth(std::string("[mode 10] Kit\n") + mode + "\n[g1] B\n", *s))
            << mode;
        ASSERT_EQ(s->countOfChannelSets(), 2u) << mode;
        const auto set = s->objectInChannelSetsAtIndex(1);
        EXPECT_EQ(set->name(), "Drums");
        EXPECT_EQ(set->channelsString(), "1-16") << mode;
        // A valid channel would have joined the mode that the Kit line started, leaving one mode;
        // the second mode shows that the number was disregarded.
        EXPECT_EQ(s->countOfModes(), 2u) << mode;
    }
    auto s = newSynth();
    ASSERT_TRUE(ODCubaseModule::readTextForSynth("[mode 16] Last\n[g1] B\n[p2, 0, 0, 0] P\n", *s));
    EXPECT_EQ(s->objectInChannelSetsAtIndex(0)->channelsString(), "16");
}

// The count is of numbers read before the mismatch. Blanks before a number are skipped, as in
// "[mode 10]", but a blank where the pattern has a comma stops it: "[p2 ,12]" yields 1. Matching
// starts at the first character, so "x[g1]" yields 0.
TEST_F(CubaseTest, PatternMatchingStopsAtTheFirstMismatch) {
    struct Case {
        const char* line;
        const char* pattern;
        int count;
    } cases[] = {{"[p2, 12, -1, -1] x", "[p%d,%d,%d,%d]", 4},
                 {"[p2 ,12] x", "[p%d,%d,%d,%d]", 1},
                 {"[p3,  32, 121,   0] x", "[p%d,%d,%d,%d]", 4},
                 {"[mode 10] Drums", "[mode%d]", 1},
                 {"[mode] Synth", "[mode%d]", 0},
                 {"[g1]\tName", "[g%d]", 1},
                 {"x[g1]", "[g%d]", 0}};
    for (const auto& c : cases) {
        // Four slots, as many as the longest pattern here has numbers.
        int n[4] = {};
        EXPECT_EQ(ODCubaseModule::matchPattern(c.line, c.pattern, n), c.count) << c.line;
    }
}

TEST_F(CubaseTest, PatchesBeforeAnyGroupGoToAUserBankNamedAfterTheMode) {
    ASSERT_TRUE(
        ODCubaseModule::readTextForSynth("[cubase parse file]\r[mode] Voices\r[p2, 1, 0, 0] A\r", *synth));
    synth->updateAllBanks();
    ASSERT_EQ(synth->countOfAllBanks(), 1u);
    EXPECT_EQ(synth->allBanks()[0]->name(), "Voices");
    EXPECT_TRUE(synth->allBanks()[0]->user());
}

TEST_F(CubaseTest, RepeatedGroupNamesGetTheModeNameAndThenANumber) {
    ASSERT_TRUE(ODCubaseModule::readTextForSynth("[mode] M\n[g1] GM2\n[p2,0,0,0] a\n[g2] GM2\n[p2,1,0,0] b\n"
                                                 "[g2] GM2\n[p2,2,0,0] c\n[g1] GM2\n[p2,3,0,0] d\n",
                                                 *synth));
    synth->updateAllBanks();
    std::vector<std::string> names;
    for (const auto& b : synth->allBanks())
        names.push_back(b->name());
    // The name alone decides, not the number in the tag: [g1] and [g2] clash alike. The second GM2
    // gets the mode as prefix, and counting starts at 2 with the third.
    EXPECT_THAT(names, ElementsAre("GM2", "M: GM2", "M: GM2 2", "M: GM2 3"));
    // Every bank keeps its own registered list.
    for (const auto& b : synth->allBanks())
        EXPECT_EQ(synth->patchListNamed(b->name()), b->patchList());
}

TEST_F(CubaseTest, BanksReadIntoManyModesAreListedAsARebuildWouldListThem) {
    // Each mode line starts a set of its own; a group before any patch, an empty group and a
    // set on one channel of the current mode are among them.
    ASSERT_TRUE(
        ODCubaseModule::readTextForSynth("[mode] A\n[g1] A1\n[p2,0,0,0] a\n[g1] A2\n[p2,1,0,0] b\n"
                                         "[mode 10] Kits\n[g1] K\n[p2,0,120,0] k\n[mode] B\n[g1] Empty\n"
                                         "[g1] B1\n[p2,0,0,0] c\n[mode] C\n[p2,0,0,0] d\n",
                                         *synth));
    // Ranges and banks are copied before updateAllBanks runs; taken afterwards, the rebuilt list
    // would be compared with itself.
    std::vector<std::pair<std::string, IndexRange>> asRead;
    for (const auto& set : synth->channelSets())
        asRead.emplace_back(set->name(), set->range());
    const ODBankArray banksAsRead = synth->allBanks();
    synth->updateAllBanks();
    EXPECT_EQ(banksAsRead, synth->allBanks());
    ASSERT_EQ(asRead.size(), synth->countOfChannelSets());
    for (std::size_t i = 0; i < asRead.size(); ++i)
        EXPECT_EQ(asRead[i].second, synth->channelSets()[i]->range()) << asRead[i].first;
    // A1, A2, K, Empty and B1, plus the bank named after mode C for its patch without a group.
    EXPECT_EQ(synth->countOfAllBanks(), 6u);
}

TEST_F(CubaseTest, KeyLinesBelongToThePatchBeforeThem) {
    // Keys before the first patch of a bank go to that patch; the others to the patch before them.
    ASSERT_TRUE(ODCubaseModule::readTextForSynth(
        "[mode] M\n[g1] Kits\n[k 35] Early\n[p2,0,0,0] First\n[p2,1,0,0] Second\n[k 36] Kick\n[k37]\n"
        "[k x] ignored\n[g1] Next\n",
        *synth));
    synth->updateAllBanks();
    const auto& patches = synth->allBanks()[0]->patches();
    ASSERT_EQ(patches.size(), 2u);
    ASSERT_TRUE(patches[0]->noteList());
    EXPECT_EQ(patches[0]->noteList()->name(), "First Notes");
    ASSERT_EQ(patches[0]->noteList()->notesCount(), 1u);
    EXPECT_EQ(patches[0]->noteList()->notes()[0]->name(), "Early");
    ASSERT_TRUE(patches[1]->noteList());
    EXPECT_EQ(patches[1]->noteList()->name(), "Second Notes");
    // Kick and the nameless [k37], which needs no blank before its number; "[k x]" has no number
    // and adds nothing.
    ASSERT_EQ(patches[1]->noteList()->notesCount(), 2u);
    EXPECT_EQ(patches[1]->noteList()->notes()[1]->midiNote(), 37);
    EXPECT_EQ(patches[1]->noteList()->notes()[1]->name(), "");
}

TEST_F(CubaseTest, LineEndsAndShortFiles) {
    const std::string body = "[cubase parse file]|[mode] M|[g1] B|[p2,0,0,0] A";
    std::string previous;
    for (const char* sep : {"\r", "\n", "\r\n"}) {
        std::string text = body;
        // Each '|' stands for a line end. The loop finishes because no separator contains that
        // character.
        for (std::size_t p; (p = text.find('|')) != std::string::npos;)
            text.replace(p, 1, sep);
        auto s = newSynth();
        ASSERT_TRUE(ODCubaseModule::readTextForSynth(text, *s));
        s->updateAllBanks();
        const auto got = summary(*s);
        // The first pass has nothing to compare with; later ones must match the pass before.
        if (!previous.empty()) {
            EXPECT_EQ(got, previous) << "line end " << int(sep[0]);
        }
        previous = got;
    }
    auto s = newSynth();
    // Two lines are refused, and so is a text whose tags all stand on one line. Neither attempt
    // may leave a mode in the device.
    EXPECT_FALSE(ODCubaseModule::readTextForSynth("[cubase parse file]\r[mode] M", *s));
    EXPECT_FALSE(ODCubaseModule::readTextForSynth("[cubase parse file] [mode] M [g1] B", *s));
    EXPECT_EQ(s->countOfModes(), 0u);
}

TEST_F(CubaseTest, FileBytesThatAreNotUtf8AreReadAsWindows1252) {
    // E9 before a carriage return and a lone 93 or 94 are not valid UTF-8. Read as Windows-1252
    // they are an e with acute accent and curly double quotes, expected below in UTF-8.
    const auto path = writeFile("Pianos.txt", "[cubase parse file]\r[device manufacturer] Caf\xE9\r[mode] M\r"
                                              "[g1] B\r[p2,0,0,0] \x93Quoted\x94\r");
    ASSERT_TRUE(formats::parseCubase(*synth, path));
    EXPECT_EQ(synth->manufacturer(), "Caf\xC3\xA9");
    EXPECT_EQ(synth->allBanks()[0]->patches()[0]->name(), "\xE2\x80\x9CQuoted\xE2\x80\x9D");
    EXPECT_FALSE(formats::parseCubase(*synth, ctx.home() / "missing.txt"));
}

// The real scripts of the shared corpus, when it is there: script -> device -> script -> device.
TEST_F(CubaseTest, RealScriptsSurviveTwoPasses) {
    const auto dir = corpusDir("cubase");
    if (!std::filesystem::is_directory(dir)) GTEST_SKIP() << "no corpus at " << dir;
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".txt") continue;
        ++files;
        SCOPED_TRACE(entry.path().filename().string());
        auto first = newSynth();
        ASSERT_TRUE(formats::parseCubase(*first, entry.path()));
        ASSERT_GT(first->countOfAllBanks(), 0u);
        const std::string text1 = ODCubaseModule::cubaseFileString(*first);
        auto second = newSynth();
        ASSERT_TRUE(ODCubaseModule::readTextForSynth(text1, *second));
        second->updateAllBanks();
        // Compared with the writer's own first output, not with the file, whose layout may differ.
        EXPECT_EQ(ODCubaseModule::cubaseFileString(*second), text1);
        // Modes can be compared here, since the first device was itself read from a script and its
        // mode names already come from mode lines.
        EXPECT_EQ(summary(*second), summary(*first));
        std::size_t patches = 0;
        for (const auto& b : first->allBanks())
            patches += b->patches().size();
        const auto bytes = readFileBytes(entry.path());
        // Every patch line of the script became a patch.
        std::size_t lines = 0;
        // Counts raw lines, so a corpus script with a patch tag the reader drops, such as one with
        // two numbers, would fail the comparison below.
        for (const auto& line : formats::splitLines(*bytes))
            if (line.rfind("[p", 0) == 0 && line.rfind("[parser", 0) != 0) ++lines;
        EXPECT_EQ(patches, lines);
    }
    // Adding or removing a .txt file in the corpus folder means changing this number.
    EXPECT_EQ(files, 4);
}

} // namespace
} // namespace ondrelle::test

/*
 * Checks the OMS reader at three depths: single calls on OMSParser, OMSPatch, decodeName and
 * repairChannelMap, byte streams put together by OMSBuilder, and files on disk read through
 * parseOMS. The stream tests go through readBytes, which parses into a fresh device and refreshes
 * its banks before the test looks at them. Expected names are UTF-8, while the input bytes are Mac
 * Roman. The last two tests check properties instead of fixed results: names found again in the
 * raw file, and a patch count that does not fall as more bytes are supplied.
 */
#include "FormatsTestSupport.h"
#include "OMSBuilder.h"
#include "formats/ReaderEntries.h"
#include "formats/oms/OMSImport.h"
#include "formats/oms/OMSParser.h"
#include "formats/oms/OMSRecords.h"
#include "util/Unicode.h"

#include <gmock/gmock.h>

#include <iconv.h>
#include <optional>

namespace ondrelle::test {
namespace {

using ::testing::ElementsAre;
using S = OMSBuilder;
namespace fs = std::filesystem;

fs::path omsFixture(const std::string& name) {
    return fs::path(OD_FIXTURES_DIR) / "oms" / name;
}

// UTF-8 text back in Mac Roman, nothing when a character has no Mac Roman byte.
std::optional<std::string> toMacRoman(const std::string& utf8) {
    // iconv_open takes the target encoding first and the source second.
    iconv_t cd = iconv_open("MACINTOSH", "UTF-8");
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // iconv wants a pointer to writable input, hence the copy of the const argument.
    std::string in = utf8;
    // Mac Roman uses one byte a character and UTF-8 at least one, so the output cannot outgrow the
    // input.
    std::string out(in.size() + 1, '\0');
    char* inPtr = in.data();
    char* outPtr = out.data();
    std::size_t inLeft = in.size();
    std::size_t outLeft = out.size();
    const bool ok = iconv(cd, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<std::size_t>(-1);
    // Closed before the result is looked at, so the descriptor is released on the failure path
    // too.
    iconv_close(cd);
    if (!ok) return std::nullopt;
    // outLeft counts the unused bytes: "Élan" is 5 bytes in UTF-8, so the buffer has 6, 4 are
    // written, 2 are left and the result is 4 long.
    out.resize(out.size() - outLeft);
    return out;
}

class OMSTest : public FormatsTest {
protected:
    std::unique_ptr<ODSynth> readBytes(const std::string& bytes, const std::string& fileName = "Acme X1") {
        auto s = newSynth();
        OMSParser parser(bytes);
        // EXPECT and not ASSERT, because the ASSERT macros return without a value and this method
        // has to return the device.
        EXPECT_TRUE(formats::oms::readOMSData(*s, parser, fileName));
        // Needed after a direct call of readOMSData; the tests that go through parseOMS read
        // allBanks() without it.
        s->updateAllBanks();
        return s;
    }
    static std::vector<std::string> bankNames(ODSynth& s) {
        std::vector<std::string> out;
        for (const auto& b : s.allBanks())
            out.push_back(b->name());
        return out;
    }
};

TEST_F(OMSTest, ModesBecomeChannelSetsOfOneDeviceMode) {
    // The arguments of simplePatch are MSB, LSB, program, name and number text; 255 stands for a
    // bank select byte that is not there.
    const std::string piano =
        S::simplePatch(0, 0, 0, "Grand", "A01") + S::simplePatch(0, 0, 1, "Bright", "A02");
    const std::string drums = S::simplePatch(255, 255, 0, "Kit", "1");
    OMSBuilder b;
    // Sixteen zeros in the channel map give every channel to mode 0, which leaves nothing for the
    // second mode until the map is repaired.
    b.header(std::vector<int>(16, 0), 2).mode("Piano", 1, 2, piano).mode("Drums", 1, 1, drums);
    const auto path = writeFile("Acme X1", b.bytes);
    ASSERT_TRUE(formats::parseOMS(*synth, path));
    EXPECT_EQ(synth->manufacturer(), "Acme");
    EXPECT_EQ(synth->model(), "X1");
    ASSERT_EQ(synth->countOfModes(), 1u);
    EXPECT_EQ(synth->objectInModesAtIndex(0)->name(), "Mode 1");
    ASSERT_EQ(synth->countOfChannelSets(), 2u);
    // The channel map gave every channel to the first mode: the second takes channel 16.
    EXPECT_EQ(synth->objectInChannelSetsAtIndex(0)->channelsString(), "1-15");
    EXPECT_EQ(synth->objectInChannelSetsAtIndex(1)->channelsString(), "16");
    EXPECT_EQ(synth->objectInChannelSetsAtIndex(1)->name(), "Drums");
    EXPECT_EQ(synth->objectInChannelSetsAtIndex(1)->mode(), synth->objectInModesAtIndex(0));
    EXPECT_THAT(bankNames(*synth), ElementsAre("Piano 1", "Drums 1"));
    const auto grand = synth->allBanks()[0]->patches()[0];
    EXPECT_EQ(grand->name(), "Grand");
    EXPECT_EQ(grand->displayID(), "A01");
    EXPECT_EQ(synth->allBanks()[0]->patches()[1]->patchNum(), 1);
    EXPECT_EQ(synth->allBanks()[0]->bankSelect(), ODBankSelect(0, 0));
    // Both bank select bytes of the drum patch are 255, so its bank has no bank select at all.
    EXPECT_FALSE(synth->allBanks()[1]->bankSelect().assigned());
}

TEST_F(OMSTest, BanksBeginWhereTheKeyChanges) {
    const std::string patches = S::simplePatch(0, 0, 0, "a", "1") + S::simplePatch(0, 0, 1, "b", "2") +
                                S::simplePatch(0, 1, 0, "c", "3") + S::simplePatch(0, 0, 2, "d", "4");
    OMSBuilder b;
    b.header({0}, 1).mode("Piano", 1, 4, patches);
    auto s = readBytes(b.bytes);
    // The keys run 0/0, 0/0, 0/1, 0/0. Patch "d" returns to the first key but does not rejoin the
    // first bank: neighbours are compared, so it opens a third bank and file order is kept.
    EXPECT_THAT(bankNames(*s), ElementsAre("Piano 1", "Piano 2", "Piano 3"));
    EXPECT_EQ(s->allBanks()[1]->bankSelect(), ODBankSelect(0, 1));
    EXPECT_EQ(s->allBanks()[2]->patches().size(), 1u);
}

TEST_F(OMSTest, PatchRecordForms) {
    // An absent bank select byte reads as 0xFFFF and adds nothing to the key: 255 and 3 give "03",
    // while 2 and 5 give "0205". In the command form a delay byte follows a command, and 255 ends
    // the list.
    struct Case {
        std::string bytes;
        int program;
        int bs0;
        int bs32;
        std::string key;
    } cases[] = {
        {S::simplePatch(255, 3, 9, "n", "1"), 9, 0xFFFF, 3, "03"},
        {S::commandPatch({0xB0, 0, 2, 0, 0xB0, 32, 5, 0, 0xC0, 7, 255}, "n", "1"), 7, 2, 5, "0205"},
        // A program change, a delay, a second program change: the second counts and keys the bank.
        {S::commandPatch({0xC0, 4, 10, 0xC1, 6, 255}, "n", "1"), 6, 0xFFFF, 0xFFFF, "C1"},
    };
    for (const auto& c : cases) {
        OMSParser parser(c.bytes);
        const auto p = OMSPatch::read(parser);
        EXPECT_EQ(p.num, c.program) << c.key;
        EXPECT_EQ(p.bs0, c.bs0) << c.key;
        EXPECT_EQ(p.bs32, c.bs32) << c.key;
        EXPECT_EQ(p.keyStr(), c.key);
        EXPECT_EQ(p.name, "n");
        EXPECT_FALSE(parser.exhausted());
    }
}

TEST_F(OMSTest, SizedPatchAreaIsReadByItsByteSize) {
    const std::string patches = S::simplePatch(0, 0, 0, "a", "1") + S::simplePatch(0, 0, 1, "b", "2");
    OMSBuilder b;
    // The count says 9, but format 256 goes by the area's size.
    b.header({0}, 1).mode("Piano", 256, 9, patches);
    auto s = readBytes(b.bytes);
    ASSERT_EQ(s->countOfAllBanks(), 1u);
    EXPECT_EQ(s->allBanks()[0]->patches().size(), 2u);
}

TEST_F(OMSTest, NamesAndMapsFromTheEdges) {
    // The length is passed to std::string, and the literal is cut into pieces because a hex escape
    // would swallow a following letter such as b or c.
    OMSParser parser(std::string("\x05"
                                 "a\x01"
                                 "b\xC3"
                                 "c",
                                 6));
    EXPECT_EQ(parser.pString(), "ab\xE2\x88\x9A"
                                "c");
    // Standing at the end is not yet exhausted. The flag goes up when a read wants more than there
    // is, and that read gives 0.
    EXPECT_FALSE(parser.exhausted());
    EXPECT_EQ(parser.read2(), 0);
    EXPECT_TRUE(parser.exhausted());

    std::array<std::uint8_t, 16> map{};
    map.fill(1);
    formats::oms::repairChannelMap(map, 3);
    // Mode 1 owns all; modes 0 and 2 each take its highest channel still held.
    EXPECT_EQ(map[15], 0);
    EXPECT_EQ(map[14], 2);
    EXPECT_EQ(map[13], 1);

    // A file name without a blank cannot be split into manufacturer and model, so both stay empty.
    // A header with no modes still counts as read.
    auto s = readBytes(OMSBuilder().header({0}, 0).bytes, "NoBlank");
    EXPECT_EQ(s->manufacturer(), "");
    EXPECT_EQ(s->model(), "");
    EXPECT_EQ(s->countOfModes(), 0u);
}

TEST_F(OMSTest, NamesAreMacRomanWithoutControlCharacters) {
    // Control characters inside a word vanish, a tab between words becomes a blank, and a line end
    // after the text leaves nothing behind. The "Bells" case passes its length of 8 so that the
    // zero byte is part of the input.
    const struct {
        std::string bytes;
        std::string name;
    } cases[] = {
        {"Piano \x83lan", "Piano Élan"},
        {"Cr\x8Fme Br\x9El\x8E"
         "e",
         "Crème Brûlée"},
        // The bytes of UTF-8 "é" are Mac Roman "√©".
        {"\xC3\xA9", "√©"},
        {"\xDB 5 \xDE", "€ 5 ﬁ"},
        {std::string("Bell\x01s\x7F\0", 8), "Bells"},
        {"A\tB\r\n", "A B"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formats::oms::decodeName(c.bytes), c.name) << ::testing::PrintToString(c.bytes);

    // The mode name's field, the patch name and the number text all go through it.
    const std::string patchBytes =
        S::simplePatch(0, 0, 0, std::string("\x83") + "cho\x01", "\xA5" + std::string("1"));
    OMSBuilder b;
    // 0xCF is œ and 0x88 is à in Mac Roman. The bank name is made from the decoded mode name, so
    // it shows the same characters.
    b.header({0}, 1).mode("Ch\xCFurs\t\x88", 1, 1, patchBytes);
    auto s = readBytes(b.bytes);
    EXPECT_EQ(s->objectInChannelSetsAtIndex(0)->name(), "Chœurs à");
    EXPECT_THAT(bankNames(*s), ElementsAre("Chœurs à 1"));
    const auto patch = s->allBanks()[0]->patches()[0];
    EXPECT_EQ(patch->name(), "Écho");
    EXPECT_EQ(patch->displayID(), "•1");
}

TEST_F(OMSTest, AccentedNamesOfAClassicFileReachTheDevice) {
    ASSERT_TRUE(formats::parseOMS(*synth, omsFixture("Acme Chanson")));
    ASSERT_EQ(synth->countOfChannelSets(), 2u);
    EXPECT_EQ(synth->objectInChannelSetsAtIndex(0)->name(), "Pianos à queue");
    EXPECT_EQ(synth->objectInChannelSetsAtIndex(1)->name(), "Orgues & Chœurs");
    std::vector<std::string> names;
    for (const auto& bank : synth->allBanks())
        for (const auto& p : bank->patches())
            names.push_back(std::string(p->name()) + " " + p->displayID());
    EXPECT_THAT(names, ElementsAre("Piano Élan A01", "Crème Brûlée A02", "Señor Rhodes A03",
                                   "Flûte Straße •1", "Øresund Ωmega •2", "ﬁne Ångström •3"));
}

// The fixtures and the real files of the shared corpus, when there are any: every name read
// (channel name sets from the modes, patch names, number texts) written back in Mac Roman is a
// Pascal string of the file, so no character was dropped or changed.
TEST_F(OMSTest, EveryNameReadIsAPascalStringOfTheFile) {
    std::vector<fs::path> files;
    for (const auto& dir : {fs::path(OD_FIXTURES_DIR) / "oms", corpusDir("oms")}) {
        if (!fs::is_directory(dir)) continue;
        for (const auto& e : fs::directory_iterator(dir)) {
            // Files are chosen by what they are not, since a classic Mac file name such as "Acme
            // Chanson" has no extension to go by.
            const auto ext = e.path().extension();
            if (e.is_regular_file() && ext != ".md" && ext != ".tsv") files.push_back(e.path());
        }
    }
    // Keeps the test from passing on an empty folder.
    ASSERT_GE(files.size(), 2u);
    std::size_t accented = 0;
    for (const auto& path : files) {
        SCOPED_TRACE(path.string());
        const auto bytes = readFileBytes(path);
        ASSERT_TRUE(bytes);
        auto s = newSynth();
        ASSERT_TRUE(formats::parseOMS(*s, path));
        std::vector<std::string> names;
        for (std::size_t i = 0; i < s->countOfChannelSets(); ++i)
            names.push_back(s->objectInChannelSetsAtIndex(i)->name());
        for (const auto& bank : s->allBanks())
            for (const auto& p : bank->patches()) {
                names.emplace_back(p->name());
                names.push_back(p->displayID());
            }
        EXPECT_FALSE(names.empty());
        for (const auto& name : names) {
            EXPECT_TRUE(isValidUtf8(name)) << name;
            const auto raw = toMacRoman(name);
            ASSERT_TRUE(raw) << name;
            // The length byte is part of the search: "Grand" is looked for as 5 followed by its
            // letters, so a name that lost a character would not match by being a piece of the
            // longer one.
            EXPECT_NE(bytes->find(char(raw->size()) + *raw), std::string::npos) << name;
            // The sizes differ when a name has a character outside ASCII. The check after the loop
            // then proves that the conversion was really exercised.
            if (raw->size() != name.size()) ++accented;
        }
    }
    EXPECT_GT(accented, 0u);
}

TEST_F(OMSTest, EveryTruncationKeepsWhatWasReadAndStopsAtTheEnd) {
    const std::string patches = S::simplePatch(0, 0, 0, "Grand", "1") + S::simplePatch(0, 1, 1, "Pad", "2");
    OMSBuilder b;
    b.header({0, 1}, 2)
        .mode("Piano", 1, 2, patches)
        .mode("Synth", 1, 1, S::simplePatch(1, 0, 0, "Lead", "1"));
    std::size_t lastPatches = 0;
    // Starts at 0 bytes and ends with the whole stream. readBytes expects success for every cut,
    // so a short file is not an error.
    for (std::size_t n = 0; n <= b.bytes.size(); ++n) {
        auto s = readBytes(b.bytes.substr(0, n));
        std::size_t count = 0;
        for (const auto& bank : s->allBanks())
            count += bank->patches().size();
        EXPECT_GE(count, lastPatches) << n;
        lastPatches = count;
    }
    // The last pass had the full stream: two patches of "Piano" and one of "Synth".
    EXPECT_EQ(lastPatches, 3u);
}

} // namespace
} // namespace ondrelle::test

/*
 * Builds OMS data byte by byte with OMSBuilder, reads it into an ODSynth and checks the modes,
 * channel sets, banks and patches that come out. One test goes through a file on disk and
 * parseOMS; the others work on bytes in memory, through readOMSData or straight on the parser and
 * its helpers. Input that breaks off counts as readable: the read succeeds and keeps what was
 * complete.
 */
#include "FormatsTestSupport.h"
#include "OMSBuilder.h"
#include "formats/ReaderEntries.h"
#include "formats/oms/OMSImport.h"
#include "formats/oms/OMSParser.h"
#include "formats/oms/OMSRecords.h"

#include <gmock/gmock.h>

namespace ondrelle::test {
namespace {

using ::testing::ElementsAre;
using S = OMSBuilder;

class OMSTest : public FormatsTest {
protected:
    // The file name matters because maker and model come from it, split at the blank: "Acme X1"
    // gives "Acme" and "X1", while "NoBlank" leaves both empty. updateAllBanks runs before the
    // device is handed out, since the tests go straight to allBanks().
    std::unique_ptr<ODSynth> readBytes(const std::string& bytes, const std::string& fileName = "Acme X1") {
        auto s = newSynth();
        OMSParser parser(bytes);
        EXPECT_TRUE(formats::oms::readOMSData(*s, parser, fileName));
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
    const std::string piano =
        S::simplePatch(0, 0, 0, "Grand", "A01") + S::simplePatch(0, 0, 1, "Bright", "A02");
    // 255 in both bank select places means that none is set, which the last check of this test
    // relies on.
    const std::string drums = S::simplePatch(255, 255, 0, "Kit", "1");
    OMSBuilder b;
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
    EXPECT_FALSE(synth->allBanks()[1]->bankSelect().assigned());
}

// The keys run 0/0, 0/0, 0/1, 0/0, which makes banks of two, one and one patches. Going back to
// 0/0 opens a new bank instead of adding to the first.
TEST_F(OMSTest, BanksBeginWhereTheKeyChanges) {
    const std::string patches = S::simplePatch(0, 0, 0, "a", "1") + S::simplePatch(0, 0, 1, "b", "2") +
                                S::simplePatch(0, 1, 0, "c", "3") + S::simplePatch(0, 0, 2, "d", "4");
    OMSBuilder b;
    b.header({0}, 1).mode("Piano", 1, 4, patches);
    auto s = readBytes(b.bytes);
    EXPECT_THAT(bankNames(*s), ElementsAre("Piano 1", "Piano 2", "Piano 3"));
    EXPECT_EQ(s->allBanks()[1]->bankSelect(), ODBankSelect(0, 1));
    EXPECT_EQ(s->allBanks()[2]->patches().size(), 1u);
}

TEST_F(OMSTest, PatchRecordForms) {
    // 0xFFFF stands for a bank select byte that was not given. With bank selects the key holds
    // just those given, two digits each: 2 and 5 make "0205", a lone 3 makes "03".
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
    OMSParser parser(std::string("\x05"
                                 "a\x01"
                                 "b\xC3"
                                 "c",
                                 6));
    EXPECT_EQ(parser.pString(), "abc");
    // The data is exactly 6 bytes, a length and 5 characters, so the string ends at the last byte
    // without exhausting the parser. The flag turns when a read wants more than is left, and that
    // read returns 0.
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

    auto s = readBytes(OMSBuilder().header({0}, 0).bytes, "NoBlank");
    EXPECT_EQ(s->manufacturer(), "");
    EXPECT_EQ(s->model(), "");
    EXPECT_EQ(s->countOfModes(), 0u);
}

TEST_F(OMSTest, EveryTruncationKeepsWhatWasReadAndStopsAtTheEnd) {
    const std::string patches = S::simplePatch(0, 0, 0, "Grand", "1") + S::simplePatch(0, 1, 1, "Pad", "2");
    OMSBuilder b;
    b.header({0, 1}, 2)
        .mode("Piano", 1, 2, patches)
        .mode("Synth", 1, 1, S::simplePatch(1, 0, 0, "Lead", "1"));
    std::size_t lastPatches = 0;
    // The upper bound is included, so the last round reads the whole file and must find all 3
    // patches. A further byte may complete a patch but must not lose one, hence the comparison
    // with the round before.
    for (std::size_t n = 0; n <= b.bytes.size(); ++n) {
        auto s = readBytes(b.bytes.substr(0, n));
        std::size_t count = 0;
        for (const auto& bank : s->allBanks())
            count += bank->patches().size();
        EXPECT_GE(count, lastPatches) << n;
        lastPatches = count;
    }
    EXPECT_EQ(lastPatches, 3u);
}

} // namespace
} // namespace ondrelle::test

/*
 * Checks a Sibelius sound set exporter against one small device that the fixture builds in memory.
 * Each test hands the synth and its banks to a new presenter, then looks at the exported text, at
 * the groups and programs derived from the banks, or at the file written through a fake save
 * panel. The expected text lies in a fixture file, so a change to the device made here must be
 * matched there.
 */
#include "FormatsTestSupport.h"
#include "formats/sibelius/SibeliusExporterPresenter.h"

#include <gmock/gmock.h>

namespace ondrelle::test {
namespace {

using ::testing::HasSubstr;

class SibeliusTest : public FormatsTest {
protected:
    // Organs (3 patches) on channels 1 and 10, Kits (2 patches, the first with notes, the second
    // with an empty note list) on 10.
    ODBankArray buildDevice() {
        // Manufacturer and model also form the suggested file name, "Acme X1.set", that the panel
        // test expects.
        synth->setManufacturer("Acme");
        synth->setModel("X1");
        addModeAndSet(*synth, "Mode 1", "Main", "1, 10");
        auto organs = synth->newUserBankNamed("Organs");
        organs->setPatches(
            {makePatch("Jazz", 0, 0, 1), makePatch("Gospel", 1, 255, 255), makePatch("Full", 5, 2, 255)});
        auto drums = std::make_shared<ODChannelSet>();
        drums->setChannels("10");
        drums->setMode(synth->objectInModesAtIndex(0));
        synth->addChannelNameSet(drums);
        auto kits = synth->newUserBankNamed("Kits");
        auto rock = makePatch("Rock", 0, 120, 0);
        auto notes = synth->newNoteNameList();
        notes->setNotes({std::make_shared<Note>(38, "Snare"), std::make_shared<Note>(36, "Kick")});
        rock->setNoteList(notes);
        auto empty = makePatch("Empty", 1, 120, 0);
        empty->setNoteList(synth->newNoteNameList());
        kits->setPatches({rock, empty});
        synth->updateAllBanks();
        return {organs, kits};
    }
};

TEST_F(SibeliusTest, ExportsTheSoundSetText) {
    // buildDevice() runs while the arguments are evaluated, so the synth is already filled when
    // the presenter is constructed.
    SibeliusExporterPresenter exporter(*synth, buildDevice(), ctx.ui());
    ODSibeliusHeader header;
    header.velocityCurve = 2;
    const auto expected = readFileBytes(std::filesystem::path(OD_FIXTURES_DIR) / "sibelius" / "Acme X1.set");
    ASSERT_TRUE(expected);
    EXPECT_EQ(exporter.exportText(header), *expected);
}

TEST_F(SibeliusTest, ProgramsGroupsMasksAndNumbering) {
    SibeliusExporterPresenter exporter(*synth, buildDevice(), ctx.ui());
    ASSERT_EQ(exporter.sibGroups().size(), 2u);
    EXPECT_EQ(exporter.sibGroups()[0].indexes, (IndexRange{0, 3}));
    // Start and length: the second group begins at 3, after the three organ patches, and covers 2.
    EXPECT_EQ(exporter.sibGroups()[1].indexes, (IndexRange{3, 2}));
    const auto& p = exporter.sibPrograms();
    ASSERT_EQ(p.size(), 5u);
    // The numbers given to makePatch come out as second/third/first, and 255 leaves its place
    // empty: (0, 0, 1) gives "0/1/0" and (5, 2, 255) gives "2//5".
    EXPECT_EQ(p[0].selectString, "0/1/0");
    EXPECT_EQ(p[1].selectString, "//1");
    EXPECT_EQ(p[2].selectString, "2//5");
    // One bit per channel, channel 1 being bit 0: channels 1 and 10 give 1 + 512 = 513, channel 10
    // alone gives 512.
    EXPECT_EQ(p[0].chMask, 513);
    EXPECT_EQ(p[3].chMask, 512);
    EXPECT_EQ(p[3].notes.size(), 2u);
    EXPECT_TRUE(p[4].notes.empty());

    ODSibeliusHeader header;
    header.programsCountFrom0 = false;
    EXPECT_THAT(exporter.exportText(header), HasSubstr("\t\tProgramsCountFrom0 \"False\"\n"));
    EXPECT_FALSE(exporter.sibInstruments().empty());

    // A bank outside every channel name set: mask 0, and no alert.
    auto loose = ODBank::create();
    loose->setName("Loose");
    loose->setPatches({makePatch("P", 0, 255, 255)});
    SibeliusExporterPresenter other(*synth, {loose}, ctx.ui());
    EXPECT_EQ(other.sibPrograms()[0].chMask, 0);
    EXPECT_TRUE(ctx.ui().alerts.empty());
}

TEST_F(SibeliusTest, SavesThroughThePanel) {
    SibeliusExporterPresenter exporter(*synth, buildDevice(), ctx.ui());
    const auto target = ctx.home() / "out.set";
    ctx.ui().panelAnswers.push_back(PanelResult{{target.string()}, 0});
    ASSERT_TRUE(exporter.exportSet({}));
    EXPECT_EQ(ctx.ui().panels[0].fileName, "Acme X1.set");
    EXPECT_EQ(ctx.ui().panels[0].directory, (ctx.home() / "Desktop").string());
    EXPECT_EQ(*readFileBytes(target), exporter.exportText({}));
    // Only one panel answer was queued, so this second save gets none and must report false.
    EXPECT_FALSE(exporter.exportSet({}));
}

} // namespace
} // namespace ondrelle::test

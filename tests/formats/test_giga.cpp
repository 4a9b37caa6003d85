/*
 * Feeds tab-separated program listings to the reader as string literals and checks the banks,
 * patches and bank selects that end up on the fixture's synth. After a successful read each test
 * calls updateAllBanks before it looks at allBanks. The cases cover block splitting, line endings,
 * repeated bank names and input that is refused.
 */
#include "FormatsTestSupport.h"
#include "formats/ReaderEntries.h"
#include "formats/giga/ODGigastudio.h"
#include "util/Log.h"

#include <gmock/gmock.h>

namespace ondrelle::test {
namespace {

class GigaTest : public FormatsTest {};

TEST_F(GigaTest, BlocksBecomeBanksWithTheirLsb) {
    LogCapture log;
    const std::string text =
        "Bank 5\r\n  Grand Piano \t0\r\nBright Piano \t1\r\nNo Tab Here\r\n\r\n============\r\n"
        "Strings\r\nViolin \t40\r\n\r\nBank 200\r\nOdd \t3\r\n";
    ASSERT_TRUE(ODGigastudio::readTextForSynth(text, *synth));
    synth->updateAllBanks();
    ASSERT_EQ(synth->countOfAllBanks(), 3u);
    const auto& first = synth->allBanks()[0];
    EXPECT_EQ(first->name(), "Bank 5");
    EXPECT_EQ(first->bankSelect(), ODBankSelect(255, 5));
    ASSERT_EQ(first->patches().size(), 3u);
    EXPECT_EQ(first->patches()[0]->name(), "Grand Piano");
    EXPECT_EQ(first->patches()[0]->patchNum(), 0);
    EXPECT_EQ(first->patches()[1]->name(), "Bright Piano");
    EXPECT_EQ(first->patches()[1]->bankSelect(), ODBankSelect(255, 5));
    // A line without a tab keeps the program number of the line before it.
    EXPECT_EQ(first->patches()[2]->patchNum(), 1);
    // Strings has no number and 200 lies above the 127 a MIDI data byte can hold, so neither
    // heading yields a bank select.
    EXPECT_FALSE(synth->allBanks()[1]->bankSelect().assigned());
    EXPECT_FALSE(synth->allBanks()[2]->bankSelect().assigned());
    EXPECT_EQ(synth->allBanks()[2]->patches()[0]->name(), "Odd");
    // Nothing in the listing mentions modes or channels, so both of these are defaults.
    EXPECT_EQ(synth->objectInModesAtIndex(0)->name(), "Default");
    EXPECT_EQ(synth->objectInChannelSetsAtIndex(0)->channelsString(), "1-16");
    EXPECT_TRUE(log.contains("about to start new bank..."));
}

TEST_F(GigaTest, CarriageReturnsAloneGiveTheSameBanks) {
    const std::string crlf = "Bank 1\r\nA \t0\r\nB \t1\r\n\r\nBank 2\r\nC \t5\r\n";
    std::string cr = crlf;
    // Strips every line feed, which turns the blank line between the two blocks into two carriage
    // returns in a row.
    for (std::size_t p; (p = cr.find('\n')) != std::string::npos;)
        cr.erase(p, 1);
    auto a = newSynth();
    ASSERT_TRUE(ODGigastudio::readTextForSynth(crlf, *a));
    a->updateAllBanks();
    auto b = newSynth();
    ASSERT_TRUE(ODGigastudio::readTextForSynth(cr, *b));
    b->updateAllBanks();
    EXPECT_EQ(summary(*a), summary(*b));
    EXPECT_EQ(a->countOfAllBanks(), 2u);
}

TEST_F(GigaTest, BlocksOfOneBankLineEachKeepTheirPatches) {
    // A list named "Bank 1 2" from elsewhere is not taken either.
    auto taken = ODPatchList::create();
    taken->setName("Bank 1 2");
    synth->addPatchList(taken);
    ASSERT_TRUE(ODGigastudio::readTextForSynth(
        "Bank 1\r\nA \t0\r\n\r\nBank 1\r\nB \t1\r\n\r\nBank 1\r\nC \t2\r\n", *synth));
    synth->updateAllBanks();
    std::vector<std::string> banks;
    for (const auto& b : synth->allBanks()) {
        // A bank that lost its patch shows up as a name with nothing after the colon, not as an
        // index into an empty vector.
        banks.push_back(b->name() + ":" +
                        (b->patches().empty() ? std::string() : std::string(b->patches()[0]->name())));
        EXPECT_EQ(synth->patchListNamed(b->name()), b->patchList()) << b->name();
        EXPECT_EQ(b->bankSelect(), ODBankSelect(255, 1)) << b->name();
    }
    // The second block would become Bank 1 2, which is taken, so it moves on to 3 and the third
    // block to 4.
    EXPECT_THAT(banks, ::testing::ElementsAre("Bank 1:A", "Bank 1 3:B", "Bank 1 4:C"));
    EXPECT_TRUE(taken->patches().empty());
}

TEST_F(GigaTest, RefusesTextsWithoutEnoughLines) {
    EXPECT_FALSE(ODGigastudio::readTextForSynth("Bank 1 A 0", *synth));
    EXPECT_FALSE(ODGigastudio::readTextForSynth("Bank 1\nA\t0", *synth));
    // Both refusals leave the synth without a mode, whereas a successful read gives it Default.
    EXPECT_EQ(synth->countOfModes(), 0u);
    EXPECT_FALSE(formats::parseGiga(*synth, ctx.home() / "missing.txt"));
}

} // namespace
} // namespace ondrelle::test

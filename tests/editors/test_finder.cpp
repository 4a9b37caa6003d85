/*
 * Exercises the patch finder on a device with two banks: a search text fills its list, and
 * sorting, duplicate removal, pruning, audition and merging then work on that list. The list holds
 * the device's own patch objects, so the tests compare pointers as well as names and check that
 * the banks keep their patches. Tests of the list set the search text first, because the later
 * steps act on its matches. Sheets are answered by functions queued before the call that opens
 * them.
 */
#include "test_patchlist_fixture.h"

#include "editors/NewBankSheetPresenter.h"
#include "editors/PatchFinderPresenter.h"

namespace ondrelle::test {
namespace {

/// Device X1 with Bank A (P0-P6 renamed below) and a second bank, and a finder on it.
class FinderTest : public PatchListTest {
protected:
    // Searching "piano" hits one patch here and two in the second bank, in mixed case. The numbers
    // after a name are bank select 0, bank select 32 and the program; 255 stands for no bank
    // select, as in Piano Pad.
    FinderTest() {
        list->patchAtIndex(1)->setName("Grand Piano");
        list->patchAtIndex(4)->setName("Organ");
        second = dev.addBank(
            "Bank B", {patch("PIANO 2", 0, 9, 3), patch("Bass", 0, 10, 1), patch("Piano Pad", 255, 255, 2)});
        finder = std::make_unique<PatchFinderPresenter>(ctx.context(), *dev.synth);
        finder->setView({[this] { ++reloads; }, [this] { ++states; }, {}});
        finder->windowDidLoad();
    }
    std::vector<std::string> found() const { return namesOf(finder->ourPatches()); }

    ODBankPtr second;
    std::unique_ptr<PatchFinderPresenter> finder;
    int reloads = 0;
    int states = 0;
};

TEST_F(FinderTest, SearchListsMatchesInBankOrderAndNamesTheSearchInTheTitle) {
    EXPECT_EQ(finder->title(), "Find Patches");
    finder->setFindTarget("piano");
    EXPECT_EQ(found(), (std::vector<std::string>{"Grand Piano", "PIANO 2", "Piano Pad"}));
    EXPECT_EQ(finder->ourPatches()[0], list->patchAtIndex(1)) << "the device's own patch objects";
    EXPECT_EQ(finder->title(), "Patches with \"piano\" \u2014 X1");
    EXPECT_EQ(finder->counter(), "3");
    EXPECT_TRUE(finder->splitEnabled());
    // Row 1 is PIANO 2, made with 0, 9, 3; row 2 is Piano Pad, whose 255 shows as a dash.
    EXPECT_EQ(finder->cellText(1, "bs32"), "9");
    EXPECT_EQ(finder->cellText(2, "bs0"), "-");
    EXPECT_EQ(finder->cellText(1, "patchNum"), "3");
    // The bank each match is in.
    EXPECT_EQ(finder->cellText(0, "bank"), "Bank A");
    EXPECT_EQ(finder->cellText(1, "bank"), "Bank B");
    EXPECT_GT(reloads, 0);

    finder->setFindTarget("");
    EXPECT_TRUE(finder->ourPatches().empty());
    EXPECT_EQ(finder->title(), "Patches with \"\" \u2014 X1");
    EXPECT_FALSE(finder->splitEnabled());
}

TEST_F(FinderTest, HeaderSortsUseTheFindersKeys) {
    finder->setFindTarget(
        "a"); // Grand Piano (65535), Organ (65535), PIANO 2 (9), Bass (10), Piano Pad (65535)
    // With true the bank key goes before the name as text, so 10 and 65535 sort ahead of 9.
    finder->headerClicked("name", true);
    // "10bass" < "65535grand piano" < "65535organ" < "65535piano pad" < "9piano 2"
    EXPECT_EQ(found(), (std::vector<std::string>{"Bass", "Grand Piano", "Organ", "Piano Pad", "PIANO 2"}));
    // With false the name alone counts, without regard to case: "piano 2" precedes "piano pad"
    // because 2 sorts before p.
    finder->headerClicked("name", false);
    EXPECT_EQ(found(), (std::vector<std::string>{"Bass", "Grand Piano", "Organ", "PIANO 2", "Piano Pad"}));
    // PIANO 2 gives 9 * 128 + 3 = 1155 and Bass 10 * 128 + 1 = 1281. The other three start from
    // 65535 * 128 = 8388480 and follow in program order 1, 2, 4.
    finder->headerClicked("patchNum", true); // key * 128 + program
    EXPECT_EQ(found(), (std::vector<std::string>{"PIANO 2", "Bass", "Grand Piano", "Piano Pad", "Organ"}));
    finder->headerClicked("displayID", false); // the program number; equal ones in no defined order
    std::vector<int> programs;
    for (const auto& p : finder->ourPatches())
        programs.push_back(p->patchNum());
    EXPECT_EQ(programs, (std::vector<int>{1, 1, 2, 3, 4}));
}

TEST_F(FinderTest, CreateBanksKeepsOnePatchOfEachExactName) {
    auto third = dev.addBank("Bank C", {patch("Piano", 255, 255, 0), patch("Bass", 255, 255, 1),
                                        patch("Piano", 255, 255, 2), patch("piano", 255, 255, 3)});
    finder->setFindTarget("");
    finder->setFindTarget("a");
    // Nine matches become seven: the second Bass and the second Piano go. Since a name is compared
    // with the last kept one only, equal names must stay in their earlier order; Piano, piano,
    // Piano would keep both exact copies.
    finder->createBanks();
    // Sorted without regard to case, then a patch goes when its name equals the last kept one exactly.
    EXPECT_EQ(found(), (std::vector<std::string>{"Bass", "Grand Piano", "Organ", "Piano", "piano", "PIANO 2",
                                                 "Piano Pad"}));
    EXPECT_EQ(finder->ourPatches()[0], second->patchList()->patchAtIndex(1))
        << "the first of equal names stays";
    EXPECT_EQ(finder->ourPatches()[3], third->patchList()->patchAtIndex(0));
    EXPECT_EQ(finder->counter(), "7");
    EXPECT_EQ(third->patchList()->count(), 4u);
}

TEST_F(FinderTest, DeletingRowsPrunesTheListOnly) {
    finder->setFindTarget("piano");
    // Rows 0 and 2 are Grand Piano and Piano Pad. Both go by their old positions, which leaves
    // PIANO 2 and no selection.
    finder->selectionDidChange({0, 2});
    EXPECT_TRUE(finder->deleteEnabled());
    EXPECT_TRUE(finder->keyDown(EditorKey::Delete));
    EXPECT_EQ(found(), std::vector<std::string>{"PIANO 2"});
    EXPECT_EQ(finder->currentIndex(), -1);
    EXPECT_FALSE(finder->deleteEnabled());
    EXPECT_EQ(list->count(), 7u);
    EXPECT_EQ(second->patchList()->count(), 3u);
    EXPECT_FALSE(finder->keyDown(EditorKey::Other));
}

TEST_F(FinderTest, OneSelectedMatchIsAuditionedTwoAreNot) {
    finder->setFindTarget("piano");
    ctx.context().instance<RMIDIThreadState>().setChannel(1);
    finder->selectionDidChange({1});
    // Channel 1 is the low nibble of the status bytes. The two bank select controllers must
    // precede the program change, which is what makes a device apply them.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xB1, 0, 0}, {0xB1, 32, 9}, {0xC1, 3}}));
    EXPECT_EQ(finder->currentPatch(), second->patchList()->patchAtIndex(0));
    finder->selectionDidChange({0, 1});
    // sent() gives what came since its last call, so empty means that selecting two rows sent
    // nothing.
    EXPECT_TRUE(sent().empty());
    EXPECT_EQ(finder->currentIndex(), 1);

    int plays = 0;
    auto sub = ctx.notifications().addObserver("PlayMIDIFile", [&](const Notification& n) {
        EXPECT_EQ(n.object, finder.get());
        ++plays;
    });
    Context::current().instance<GlobalPrefs>().setAuditionSwitch(1);
    finder->selectionDidChange({2});
    // Piano Pad has no bank select, so its program change goes out alone.
    EXPECT_EQ(sent(), (std::vector<Bytes>{{0xC1, 2}}));
    EXPECT_EQ(plays, 1);
    finder->audition().setTempo(0);
    EXPECT_EQ(plays, 1) << "a tempo slider at 0 changes nothing";
}

TEST_F(FinderTest, MergeMakesABankOfTheListedPatchObjects) {
    finder->setFindTarget("piano");
    // The queued function plays the user: it runs when merge opens the sheet, and its result says
    // whether the sheet was accepted.
    ctx.ui().sheetAnswers.push_back([](SheetPresenter& s) {
        auto& sheet = dynamic_cast<NewBankSheetPresenter&>(s);
        EXPECT_TRUE(sheet.setNameText("Pianos").accepted);
        return sheet.ok();
    });
    finder->merge();
    const auto banks = dev.synth->allBanks();
    auto it =
        std::find_if(banks.begin(), banks.end(), [](const ODBankPtr& b) { return b->name() == "Pianos"; });
    ASSERT_NE(it, banks.end());
    ASSERT_EQ((*it)->patches().size(), 3u);
    EXPECT_EQ((*it)->patches()[0], list->patchAtIndex(1));
    EXPECT_EQ((*it)->patches()[1], second->patchList()->patchAtIndex(0));
    EXPECT_GT(dev.takeEdits(), 0u);

    const auto count = dev.synth->countOfAllBanks();
    ctx.ui().sheetAnswers.push_back([](SheetPresenter&) { return false; });
    finder->merge();
    EXPECT_EQ(dev.synth->countOfAllBanks(), count);

    // A device without a channel set has nothing a new bank could belong to, so merge ends with a
    // message.
    TestDevice bare("Z");
    PatchFinderPresenter lonely(ctx.context(), *bare.synth);
    bare.synth->removeChannelNameSet(bare.set);
    lonely.merge();
    EXPECT_EQ(ctx.ui().messages().back(), "Banks must belong to a Channel Set");
}

TEST_F(FinderTest, ClosingTheFinderKeepsTheDocumentAndItsDeviceBecomesActiveWhenMain) {
    TestDevice other("Y");
    Context::current().instance<GlobalPrefs>().setActiveSynth(other.synth.get());
    finder->windowDidBecomeMain();
    EXPECT_EQ(Context::current().instance<GlobalPrefs>().activeSynth(), dev.synth.get());
    dev.synth->setOpenWindow(true);
    // The close request is refused for the document, yet it clears the device's open-window mark.
    EXPECT_FALSE(finder->shouldCloseDocument());
    EXPECT_FALSE(dev.synth->openWindow());
}

} // namespace
} // namespace ondrelle::test
